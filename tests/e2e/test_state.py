"""What the host does with a seed or a state file that it cannot use."""

import contextlib
import sqlite3

from harness import HostTestCase, run_host


class State(HostTestCase):
    def refused(self, host, *options):
        result = run_host("--state", host.state, "--listen", "127.0.0.1:0", *options)
        self.assertNotEqual(result.returncode, 0)
        self.assertEqual(len(result.stderr.splitlines()), 1, result.stderr)
        return result.stderr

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
