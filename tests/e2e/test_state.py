"""What the host does with a seed or a state file that it cannot use."""

import contextlib
import sqlite3

from harness import HostTestCase, run_host


def snapshot(folder):
    """Every file below the folder with its bytes, and every folder."""
    return {path.relative_to(folder): path.is_dir() or path.read_bytes()
            for path in sorted(folder.rglob("*"))}


class State(HostTestCase):
    def refused(self, host, *options):
        result = run_host("--state", host.state, "--listen", "127.0.0.1:0", *options)
        self.assertNotEqual(result.returncode, 0)
        self.assertEqual(len(result.stderr.splitlines()), 1, result.stderr)
        return result.stderr

    def refused_untouched(self, host, *options):
        """The refusal's one line; the folder is byte for byte as it was."""
        before = snapshot(host.state)
        line = self.refused(host, *options)
        self.assertEqual(snapshot(host.state), before)
        return line

    def test_a_used_folder_without_its_state_file_is_refused_and_left_alone(self):
        host = self.start_host()
        database = host.state / "state.db"
        wal = host.state / "state.db-wal"
        host.kill()  # Leaves the log of its writes beside the state file.
        self.assertTrue(wal.stat().st_size > 0)
        cases = {"with its log, missing": lambda: database.unlink(),
                 "with its log, empty": lambda: database.write_bytes(b""),
                 "missing": lambda: wal.unlink() or database.unlink(),
                 "empty": lambda: database.write_bytes(b"")}
        for case, spoil in cases.items():
            with self.subTest(case):
                spoil()
                word = "empty" if case.endswith("empty") else "missing"
                line = self.refused_untouched(host)
                self.assertRegex(line, rf"state\.db is {word}.*remove that folder to start afresh")

    def test_a_lost_key_of_stored_secrets_is_refused_and_left_alone(self):
        host = self.start_host()
        self.assertIsNone(self.ok(host.post("/api/zqm/local_encryption",
                                            {"password": "Correct-horse-battery-9"})))
        host.stop()
        (host.state / "secrets.key").unlink()
        self.assertIn("secrets.key", self.refused_untouched(host))

    def test_a_seed_or_an_unknown_setting_is_refused_for_a_used_folder(self):
        host = self.start_host()
        host.stop()
        seed = host.folder / "seed.json"
        seed.write_text('[{"ID": 1}]')
        self.assertIn("--seed fills a new state folder only",
                      self.refused_untouched(host, "--seed", seed))
        line = self.refused_untouched(host, "--set", "tenant/enhanced_securty=1")
        self.assertRegex(line, r"--set: 'tenant/enhanced_securty' is not a setting; "
                               r"the settings are .*tenant/enhanced_security, ")

    def test_a_lost_token_key_is_made_anew_and_said(self):
        host = self.start_host()
        old = host.token("protection:readonly")
        host.stop()
        (host.state / "token.key").unlink()
        host.start()
        self.assertIn("made a new token key", host.log)
        self.assertEqual(host.get("/api/zqm/scheduler/state", token=old).status, 401)
        self.ok(host.get("/api/zqm/scheduler/state"))

    def test_bad_seed_stops_the_host_and_leaves_the_folder_new(self):
        host = self.start_host()
        host.stop()
        host.state = host.folder / "new"
        seed = host.folder / "seed.json"
        self.assertIn(str(seed), self.refused(host, "--seed", seed))
        for text in ["[", "{}", "[1]", '[{"ID": 1}, {"A": {"__tp": 6, "__vl": "x"}}]']:
            seed.write_text(text)
            self.assertIn(str(seed), self.refused(host, "--seed", seed))

        seed.write_text('[{"ID": 1}, {"ID": 2}, {"ID": 3}]')
        host.start("--seed", seed)
        host.restart()
        host.stop()
        with contextlib.closing(sqlite3.connect(next(host.state.glob("*.db")))) as database:
            self.assertEqual(database.execute("SELECT count(*) FROM objects").fetchone(), (3,))

    def test_damaged_state_file_stops_the_host_and_is_not_overwritten(self):
        host = self.start_host()
        host.stop()
        file = next(host.state.glob("*.db"))
        with contextlib.closing(sqlite3.connect(file)) as database, database:
            database.execute("UPDATE objects SET unit = x'55'")
        for content in [file.read_bytes(), b"not a database" * 100]:
            file.write_bytes(content)
            self.assertRegex(self.refused(host), "damaged|not a database")
            self.assertEqual(file.read_bytes(), content)
