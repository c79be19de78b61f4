"""What the host does with a seed or a state file that it cannot use."""

import contextlib
import hashlib
import os
import pathlib
import pwd
import re
import shutil
import signal
import socket
import sqlite3
import subprocess
import tempfile

from harness import (SOURCE_DIR, TIMEOUT, Host, HostTestCase, acls_of, run_host,
                     share_what_is_made_in, wait_until)
from story import DEPLOYMENT, example_policy

PASSWORD = {"password": "Correct-horse-battery-9"}


def snapshot(folder):
    """Every file below the folder with a digest of its bytes, and every folder."""
    return {path.relative_to(folder): path.is_dir() or hashlib.sha256(path.read_bytes()).hexdigest()
            for path in sorted(folder.rglob("*"))}


def entries_as_they_are(folder):
    """Every entry from the folder down with its kind and mode, owner, size, inode, times of change
    and bytes, and the times of the folder above, which making or removing anything beside it
    changes."""
    def seen(path):
        status = path.lstat()
        content = (path.is_file() and not path.is_symlink()
                   and hashlib.sha256(path.read_bytes()).hexdigest())
        return (status.st_mode, status.st_uid, status.st_gid, status.st_size, status.st_ino,
                status.st_mtime_ns, status.st_ctime_ns, content)
    return {folder.parent: folder.parent.lstat().st_mtime_ns} | {
        path: seen(path) for path in [folder, *sorted(folder.rglob("*"))]}


def read_back(text):
    """The words of the text as bash reads them, as bytes; fails where bash cannot read it."""
    words = subprocess.run(["bash", "-c", f"printf '%s\\0' {text}"], capture_output=True,
                           check=False, timeout=TIMEOUT)
    if (words.returncode, words.stderr) != (0, b""):
        raise AssertionError(f"bash does not read back {text!r}: {words.stderr!r}")
    return words.stdout.split(b"\0")[:-1]


def foreign_key(state):
    """Puts a key of the right size that opens nothing in place of secrets.key."""
    key = state / "secrets.key"
    kept = key.read_bytes()
    key.write_bytes(bytes(len(kept)))
    return lambda: key.write_bytes(kept)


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

    def test_every_refusal_leaves_the_folder_byte_for_byte_after_a_stop_or_a_crash(self):
        def hide(name):
            def spoil(state):
                (state / name).rename(state.parent / name)
                return lambda: (state.parent / name).rename(state / name)
            return spoil

        def chmod(name, mode):
            def spoil(state):
                (state / name).chmod(mode)
                return lambda: (state / name).chmod(0o600)
            return spoil

        def nothing(state):
            return lambda: None

        for ending in ("stop", "kill"):
            host = self.start_host()
            self.assertIsNone(self.ok(host.post("/api/zqm/local_encryption",
                                                {"password": "Correct-horse-battery-9"})))
            getattr(host, ending)()
            seed = host.folder / "seed.json"
            seed.write_text('[{"ID": 1}]')
            cases = [("secrets.key, the key of the secrets in the state file, is missing",
                      hide("secrets.key"), ()),
                     ("do not open with", foreign_key, ()),
                     ("--seed fills a new state folder only", nothing, ("--seed", seed)),
                     ("'x' is not a setting", nothing, ("--set", "x=1")),
                     ("which takes a flag, 0 or 1", nothing, ("--set", "jvr=yes")),
                     ("token.key may be read or written by its group or by others; run: chmod 600",
                      chmod("token.key", 0o644), ()),
                     ("secrets.key may be read or written", chmod("secrets.key", 0o640), ()),
                     ("state.db may be read or written by its group or by others; run: chmod 600",
                      chmod("state.db", 0o604), ())]
            self.assertEqual((host.state / "state.db-wal").exists(), ending == "kill")
            for hint, spoil, options in cases:
                with self.subTest(ending=ending, refusal=hint):
                    restore = spoil(host.state)
                    try:
                        self.assertIn(hint, self.refused_untouched(host, *options))
                    finally:
                        restore()
            host.start()
            self.assertTrue(self.ok(host.get("/api/zqm/local_encryption"))["is_password_set"])

    def test_a_failed_first_start_leaves_the_folder_as_it_found_it(self):
        host = self.new_host()
        token = host.token("protection:readonly")
        bad_seed = host.folder / "seed.json"
        bad_seed.write_text("[1]")
        busy = self.enterContext(socket.create_server(("127.0.0.1", 0)))
        free = ("--listen", "127.0.0.1:0")
        failures = [(*free, "--seed", bad_seed), (*free, "--seed", host.folder),
                    ("--listen", "127.0.0.1:%d" % busy.getsockname()[1])]
        if os.geteuid() != 0:  # Only root may listen on a port below 1024.
            failures.append(("--listen", "127.0.0.1:80"))
        for state in host.state, host.folder / "none" / "state":
            before = snapshot(host.folder)
            for options in failures:
                with self.subTest(state=state, options=options):
                    result = run_host("--state", state, *options)
                    self.assertNotEqual(result.returncode, 0)
                    self.assertEqual(len(result.stderr.splitlines()), 1, result.stderr)
                    self.assertEqual(snapshot(host.folder), before)
        host.start()
        self.assertNotIn("token key", host.log)
        self.ok(host.get("/api/zqm/scheduler/state", token=token))

    def test_a_folder_with_any_file_that_only_a_host_writes_counts_as_used(self):
        host = self.start_host()
        self.assertIsNone(self.ok(host.post("/api/zqm/local_encryption",
                                            {"password": "Correct-horse-battery-9"})))
        host.kill()
        used = host.state
        for sign in "secrets.key", "state.db-wal", "root":
            with self.subTest(sign):
                host.state = host.folder / sign
                host.state.mkdir(mode=0o700)
                copy = shutil.copytree if sign == "root" else shutil.copy2
                copy(used / sign, host.state / sign)
                self.assertIn("state.db is missing", self.refused_untouched(host))

    def test_the_sample_is_seeded_back_from_its_folder(self):
        sample = self.start_host()
        host = self.start_host("--seed", SOURCE_DIR / "host/store/sample")
        for path in "/api/zqm/resources/disks", "/api/zqm/resources":
            self.assertEqual(self.ok(host.get(path)), self.ok(sample.get(path)))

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

    def start_host_in_a_folder_that_bash_reads_quoted(self):
        """A host whose folder has a name that bash splits and whose quote it must be told."""
        folder = pathlib.Path(self.enterContext(tempfile.TemporaryDirectory())) / "a b'c"
        folder.mkdir()
        host = Host(folder)
        self.addCleanup(host.stop)
        host.start()
        return host

    def test_a_token_for_a_served_folder_is_signed_with_the_key_of_its_host_or_refused(self):
        host = self.start_host_in_a_folder_that_bash_reads_quoted()
        old = host.token("protection:readonly")
        (host.state / "token.key").unlink()
        result = run_host("token", "--state", host.state, "--scope", "protection:readonly")
        self.assertEqual((result.returncode, result.stdout), (1, ""))
        missing = re.fullmatch(r"zqm-host: (.+) is missing, and the host that serves its folder "
                               r"still signs with the key it started with; restart that host, then "
                               r"make the token\n", result.stderr, re.DOTALL)
        self.assertIsNotNone(missing, result.stderr)
        self.assertEqual(read_back(missing.group(1)), [os.fsencode(host.state / "token.key")])
        self.assertFalse((host.state / "token.key").exists())
        self.ok(host.get("/api/zqm/scheduler/state", token=old))
        host.restart()
        self.assertIn("made a new token key", host.log)
        self.ok(host.get("/api/zqm/scheduler/state", token=host.token("protection:readonly")))

    def test_the_token_command_refuses_a_key_that_the_serving_host_does_not_sign_with(self):
        host, other = self.start_host_in_a_folder_that_bash_reads_quoted(), self.start_host()
        old = host.token("protection:readonly")
        key, mark = host.state / "token.key", host.state / "token.key.served"

        def take_the_mark_and_key_of_another_served_folder():
            mark.unlink()
            os.link(other.state / mark.name, mark)
            key.unlink()
            shutil.copy2(other.state / key.name, key)

        # Each path that the line names is the file's as bash reads it back.
        another_key = (r"(.+) holds another key than the one that the host that serves its folder "
                       r"started with and still signs with", [key])
        cases = [("another served folder's mark, linked in, and its key",
                  take_the_mark_and_key_of_another_served_folder, another_key),
                 ("another key", lambda: key.write_bytes(os.urandom(32)), another_key),
                 ("no mark", lambda: mark.unlink(),
                  (r"(.+) may not hold the key that the host that serves its folder signs with: "
                   r"that host holds no mark of its key in (.+)", [key, mark]))]
        for case, spoil, (line, named) in cases:
            with self.subTest(case):
                spoil()
                self.assertEqual(key.stat().st_mode & 0o777, 0o600)
                result = run_host("token", "--state", host.state, "--scope", "protection:readonly")
                self.assertEqual((result.returncode, result.stdout), (1, ""))
                refusal = re.fullmatch(rf"zqm-host: {line}; restart that host, then make the "
                                       r"token\n", result.stderr, re.DOTALL)
                self.assertIsNotNone(refusal, result.stderr)
                self.assertEqual([read_back(path) for path in refusal.groups()],
                                 [[os.fsencode(path)] for path in named])
                self.ok(host.get("/api/zqm/scheduler/state", token=old))
        for _ in range(2):  # The mark of the key before is replaced at each start.
            host.restart()
            token = host.token("protection:readonly")
            self.ok(host.get("/api/zqm/scheduler/state", token=token))
            self.assertEqual(host.get("/api/zqm/scheduler/state", token=old).status, 401)
            old = token
            key.write_bytes(os.urandom(32))

    def test_the_token_command_trusts_no_mark_that_the_serving_host_does_not_hold(self):
        host = self.start_host()
        key, mark = host.state / "token.key", host.state / "token.key.served"
        before = [key.read_bytes(), mark.read_bytes()]
        host.stop()
        key.unlink()
        host.start()
        old = host.token("protection:readonly")
        for file, content in zip([key, mark], before):  # Put back from a copy of the folder.
            file.unlink()
            file.write_bytes(content)
            file.chmod(0o600)
        result = run_host("token", "--state", host.state, "--scope", "protection:readonly")
        self.assertEqual((result.returncode, result.stdout), (1, ""))
        self.assertRegex(result.stderr,
                         rf"\Azqm-host: {re.escape(str(key))} may not hold the key that the host "
                         r"that serves its folder signs with: that host holds no mark of its key "
                         r"in .*token\.key\.served; restart that host, then make the token\n\Z")
        self.ok(host.get("/api/zqm/scheduler/state", token=old))
        host.restart()
        self.ok(host.get("/api/zqm/scheduler/state", token=host.token("protection:readonly")))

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

    def test_everything_in_a_new_folder_is_its_owners_alone_whatever_the_umask_or_the_acl_above(self):
        for above in "no ACL", "a default ACL that shares what is made in it":
            with self.subTest(above):
                host = self.new_host()
                if above != "no ACL" and not share_what_is_made_in(host.folder):
                    self.skipTest("the file system of the temporary folder keeps no ACL")
                umask = os.umask(0)
                try:
                    host.token("protection:readonly")
                    host.start()
                    self.assertIsNone(self.ok(host.post("/api/zqm/local_encryption", PASSWORD)))
                finally:
                    os.umask(umask)
                host.stop()
                entries = [host.state, *host.state.rglob("*")]
                self.assertGreater(len(entries), 5)
                self.assertEqual({str(path): oct(path.stat().st_mode & 0o777) for path in entries
                                  if path.stat().st_mode & 0o077}, {})
                self.assertEqual({str(path): acls_of(path) for path in entries if acls_of(path)},
                                 {})

    def test_what_the_plug_in_makes_below_root_takes_no_acl_from_the_folder_above(self):
        cases = (("etc/Brenvik", lambda folder: (folder / "Ormindel.config").unlink()),
                 ("etc", lambda folder: shutil.rmtree(folder / "Brenvik")))
        for shared, remove in cases:
            with self.subTest(shared):
                host = self.start_host()
                host.stop()
                folder = host.root / shared
                remove(folder)  # So that the plug-in makes it anew.
                if not share_what_is_made_in(folder):
                    self.skipTest("the file system of the temporary folder keeps no ACL")
                host.start()
                host.stop()
                entries = [*folder.rglob("*")]
                self.assertIn(host.root / "etc/Brenvik/Ormindel.config", entries)
                self.assertEqual({str(path): oct(path.stat().st_mode & 0o777) for path in entries
                                  if path.stat().st_mode & 0o077}, {})
                self.assertEqual({str(path): acls_of(path) for path in entries if acls_of(path)},
                                 {})

    def test_a_key_file_taken_from_under_the_host_is_written_back_from_the_key_it_holds(self):
        host = self.start_host()
        key = host.state / "secrets.key"
        self.assertIsNone(self.ok(host.post("/api/zqm/local_encryption", PASSWORD)))
        kept = key.read_bytes()
        key.unlink()
        self.assertIsNone(self.ok(host.post("/api/zqm/local_encryption", PASSWORD)))
        self.assertEqual((key.read_bytes(), key.stat().st_mode & 0o777), (kept, 0o600))
        self.assertIn(f"{key}, the key of the secrets, was missing; the host wrote back", host.log)

        key.write_bytes(bytes(len(kept)))  # Another key in its place.
        refused = host.post("/api/zqm/local_encryption", PASSWORD)
        self.assertEqual(refused.status, 500)
        other = f"{key} holds another key than the one that the secrets in the state file are " \
                "sealed with"
        self.assertIn(other, refused.text)
        self.assertIn(other, host.log)
        key.unlink()
        self.assertIsNone(self.ok(host.post("/api/zqm/local_encryption", PASSWORD)))
        host.restart()
        self.assertTrue(self.ok(host.get("/api/zqm/local_encryption"))["is_password_set"])

    def test_a_secrets_key_taken_from_under_the_host_comes_back_whatever_is_written_next(self):
        def plans(host):
            return [plan["id"] for plan in self.ok(host.get("/api/zqm/backup/plans")).get("data", [])]

        def deploy_a_plan(host):
            response = host.put(DEPLOYMENT, example_policy())
            self.assertEqual(response.status, 204, response.text)

        for case, write in (("a plan deployed", deploy_a_plan), ("the host stopped at once", None)):
            with self.subTest(case):
                host = self.start_host()
                key = host.state / "secrets.key"
                self.assertIsNone(self.ok(host.post("/api/zqm/local_encryption", PASSWORD)))
                kept = key.read_bytes()
                key.unlink()
                if write:
                    write(host)
                    self.assertEqual(key.read_bytes(), kept)
                else:
                    self.assertFalse(key.exists())
                before = plans(host) if write else []
                host.stop(signal.SIGINT)
                self.assertEqual((key.read_bytes(), key.stat().st_mode & 0o777), (kept, 0o600))
                self.assertIn(f"{key}, the key of the secrets, was missing; the host wrote back",
                              host.log)
                host.start()
                self.assertTrue(self.ok(host.get("/api/zqm/local_encryption"))["is_password_set"])
                self.assertEqual(plans(host), before)
                self.assertEqual(bool(before), bool(write))

    def test_a_secrets_key_found_wrong_under_the_host_is_kept_in_a_copy_that_brings_it_back(self):
        def holding(content):
            def spoil(key):
                key.unlink()
                with open(os.open(key, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o600), "wb") as file:
                    file.write(content)
            return spoil

        cases = {"another key": holding(bytes(32)), "an empty file": holding(b""),
                 "16 bytes": holding(bytes(16)),
                 "a folder": lambda key: key.unlink() or key.mkdir()}
        for case, spoil in cases.items():
            with self.subTest(case):
                host = self.start_host()
                key = host.state / "secrets.key"
                self.assertIsNone(self.ok(host.post("/api/zqm/local_encryption", PASSWORD)))
                kept_key = key.read_bytes()
                spoil(key)
                found = snapshot(host.state)[key.relative_to(host.state)]
                refused = host.post("/api/zqm/local_encryption", PASSWORD)
                self.assertEqual(refused.status, 500)
                put_back = re.search(rf"; the host keeps the key of the secrets in (\S+): move "
                                     rf"{re.escape(str(key))} aside, then run: mv (\S+) "
                                     rf"{re.escape(str(key))}\b", refused.text)
                self.assertIsNotNone(put_back, refused.text)
                kept = pathlib.Path(put_back[1])
                self.assertEqual(put_back[1], put_back[2])
                self.assertEqual((kept.parent, kept.read_bytes(), kept.stat().st_mode & 0o777),
                                 (host.state, kept_key, 0o600))
                host.stop()  # The stop finds it too, and keeps the same copy.
                keeps = f"the host keeps the key of the secrets in {kept}:"
                self.assertEqual(host.log.count(keeps), 2)
                self.assertEqual(snapshot(host.state)[key.relative_to(host.state)], found)

                line = self.refused_untouched(host)
                self.assertIn(f"; a host kept the key that they are sealed with in {kept}: move "
                              f"{key} aside, then run: mv {kept} {key}\n", line)
                key.rename(host.folder / "aside")
                kept.rename(key)
                host.start()
                self.assertTrue(self.ok(host.get("/api/zqm/local_encryption"))["is_password_set"])
                self.assertEqual(snapshot(host.folder)[pathlib.Path("aside")], found)

    def test_what_a_refusal_says_to_run_runs_in_a_shell_as_it_stands(self):
        # Folders whose names a shell would split, expand and refuse to parse unquoted, and one that
        # holds an ESC, which a terminal obeys, a backslash and a line feed.
        for name in "a b'c $(exit 7);(d)*", "a\x1b[31m \\b'\nc":
            with self.subTest(name=name):
                folder = pathlib.Path(self.enterContext(tempfile.TemporaryDirectory())) / name
                folder.mkdir(0o700)
                self.refusals_run_as_they_stand(Host(folder))
        if os.geteuid() != 0:
            self.skipTest("the row of another user's key needs root, to give it away")

    def test_a_folder_whose_path_is_not_utf8_is_refused_by_its_very_bytes(self):
        """The plug-in could not name its files there: they would land in another folder. No
        command mends that, so it is refused before what a command would mend, as a folder open
        to others; every path that a refusal names is its bytes as bash reads them back, and a
        start that it refuses makes nothing, in the folder or beside it."""
        above = pathlib.Path(self.enterContext(tempfile.TemporaryDirectory()))
        strange = os.fsdecode(b"a\xff\x1b \\b'\nc")
        state = above / strange
        state.mkdir()
        state.chmod(0o777)
        open_folder = above / "open"
        open_folder.mkdir()
        open_folder.chmod(0o777)
        (state / "link").symlink_to(open_folder)

        def refused(given):
            """The line of both commands' refusal, which is the same."""
            before = snapshot(above), [os.stat(folder).st_mtime_ns for folder in (above, state)]
            lines = set()
            for command in (("--listen", "127.0.0.1:0"), ("token", "--scope", ":agent")):
                result = run_host(*command, "--state", given)
                self.assertEqual((result.returncode, result.stdout), (1, ""), result.stderr)
                self.assertEqual(result.stderr.count("\n"), 1, result.stderr)
                lines.add(result.stderr.removeprefix("zqm-host: ").removesuffix("\n"))
            self.assertEqual(
                (snapshot(above), [os.stat(folder).st_mtime_ns for folder in (above, state)]),
                before)
            self.assertEqual(len(lines), 1, lines)
            return lines.pop()

        not_utf8 = ("the state folder (.+) has a path that is not UTF-8, in which the plug-in "
                    "cannot name the files that it keeps there; give a folder whose path is UTF-8 "
                    "with --state DIR")
        # (what is wrong, the folder given, the one named)
        rows = [("the state folder, open to others", state, state),
                ("a folder on the way, open to others", state / "state", state / "state")]
        for case, given, named in rows:
            with self.subTest(case):
                line = refused(given)
                match = re.fullmatch(not_utf8, line, re.DOTALL)
                self.assertIsNotNone(match, line)
                self.assertEqual(read_back(match.group(1)), [os.fsencode(named)])

        # The state folder's own path is UTF-8; the path given, which leads to it, is not.
        given = state / "link" / "state"
        line = refused(given)
        match = re.fullmatch(r"the state folder (.+), to which (.+) leads, lies in (.+), which "
                             r"another user may change \(others may write it\); give a folder of "
                             r"your own with --state DIR, or run: (.+)", line, re.DOTALL)
        self.assertIsNotNone(match, line)
        self.assertEqual([read_back(named) for named in match.groups()],
                         [[os.fsencode(open_folder / "state")], [os.fsencode(given)],
                          [os.fsencode(open_folder)], [b"chmod", b"go-w", os.fsencode(open_folder)]])
        subprocess.run(["bash", "-c", match.group(4)], cwd="/", check=True, timeout=TIMEOUT)
        self.assertEqual(open_folder.stat().st_mode & 0o777, 0o755)
        made = run_host("token", "--state", given, "--scope", ":agent")
        self.assertEqual(made.returncode, 0, made.stderr)

    def refusals_run_as_they_stand(self, host):
        self.addCleanup(host.stop)
        host.start()
        self.assertIsNone(self.ok(host.post("/api/zqm/local_encryption", PASSWORD)))
        host.stop()
        state = host.state
        key, spare, token_key = state / "secrets.key", state / "secrets.key.spare", state / "token.key"

        def other_key():
            key.unlink(missing_ok=True)
            with open(os.open(key, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o600), "wb") as file:
                file.write(bytes(32))

        def owned_by_another():
            os.chown(token_key, os.geteuid() + 1, -1)

        rows = [
            # (what is wrong, how it comes about, the command that the refusal gives)
            ("a key open to others", lambda: token_key.chmod(0o644), ["chmod", "600", token_key]),
            ("a state file open to its group", lambda: (state / "state.db").chmod(0o640),
             ["chmod", "600", state / "state.db"]),
            ("a folder that others may write", lambda: state.chmod(0o777), ["chmod", "700", state]),
            ("a missing key beside its spare", key.unlink, ["mv", spare, key]),
            ("another key beside the spare", other_key, ["mv", spare, key]),
            # Its own command gives way to the one that puts the spare in its place.
            ("a key open to its group beside the spare", lambda: key.chmod(0o640),
             ["mv", spare, key]),
        ]
        if os.geteuid() == 0:
            rows.append(("a key of another user", owned_by_another,
                         ["chown", pwd.getpwuid(0).pw_name, token_key]))
        # Last, as no other row could pass where its ACL stays.
        rows.append(("a default ACL that shares what is made", lambda: share_what_is_made_in(state),
                     ["setfacl", "-R", "-k", state]))
        for case, spoil, command in rows:
            with self.subTest(case):
                if spoil() is False:
                    continue  # The file system keeps no ACL.
                result = run_host("--state", state, "--listen", "127.0.0.1:0")
                self.assertEqual(result.returncode, 1)
                line = result.stderr.removeprefix("zqm-host: ").removesuffix("\n")
                # Whatever else the line says comes before "run:", and it names the key to move
                # aside before the spare takes its place, where that key is there, as bash reads
                # it back.
                self.assertEqual(line.count("run: "), 1, line)
                moved = re.findall(r"move (.+?) aside", line, re.DOTALL)
                self.assertEqual([read_back(path) for path in moved],
                                 [[os.fsencode(key)]] if command[0] == "mv" and
                                 os.path.lexists(key) else [], line)
                given = line.split("run: ")[1]
                self.assertEqual(read_back(given), [os.fsencode(word) for word in command])
                if shutil.which(command[0]) is None:
                    os.removexattr(state, "system.posix_acl_default")  # What it would do.
                else:
                    if moved:
                        key.rename(f"{key}.aside")
                    subprocess.run(["bash", "-c", given], cwd="/", check=True, timeout=TIMEOUT)
                host.start()
                self.assertTrue(self.ok(host.get("/api/zqm/local_encryption"))["is_password_set"])
                host.stop()

    def test_a_folder_that_lost_its_secrets_key_but_holds_no_secret_starts_with_a_new_one(self):
        host = self.start_host()
        key = host.state / "secrets.key"
        kept = key.read_bytes()
        host.stop()
        key.unlink()
        host.start()
        self.assertIn(f"zqm-host: made a new key of the secrets, {key}, in place of the missing one; "
                      "the state held no secret, so none is lost\n", host.log)
        self.assertNotEqual(key.read_bytes(), kept)
        self.assertIsNone(self.ok(host.post("/api/zqm/local_encryption", PASSWORD)))
        host.restart()
        self.assertTrue(self.ok(host.get("/api/zqm/local_encryption"))["is_password_set"])
        self.assertEqual(host.log.count("made a new key of the secrets"), 1)

    def test_a_refused_start_below_a_folder_that_others_may_change_makes_nothing(self):
        def place_as_it_is(folder):
            """Every entry with its mode, owner and bytes."""
            return {path: (path.lstat().st_mode, path.lstat().st_uid,
                           path.is_file() and path.read_bytes())
                    for path in [folder, *folder.rglob("*")]}

        host = self.new_host()
        place = host.folder / "place"
        place.mkdir()
        (place / "kept").write_text("as it was")
        for mode in 0o777, 0o770 | 0o002:
            place.chmod(mode)
            for state in place / "state", place / "new" / "state":
                with self.subTest(mode=oct(mode), state=state):
                    before = place_as_it_is(place)
                    for command in ((), ("token", "--scope", "protection:readonly")):
                        result = run_host(*command, "--state", state, *(() if command else
                                                                        ("--listen", "127.0.0.1:0")))
                        self.assertEqual(result.returncode, 1)
                        self.assertIn(f"lies in {place}, which another user may change (others may "
                                      "write it)", result.stderr)
                        self.assertEqual(place_as_it_is(place), before)

    def test_a_refused_start_says_what_to_run_and_leaves_every_entry_and_time_as_it_was(self):
        host = self.start_host()
        self.assertIsNone(self.ok(host.post("/api/zqm/local_encryption", PASSWORD)))
        host.stop()
        names = ("state.db", "state.db-wal", "state.db-shm", "secrets.key", "secrets.key.spare",
                 "token.key")
        me = pwd.getpwuid(os.geteuid()).pw_name

        def spoiled(owner, mode):
            """Gives the file, made empty where it is missing, that owner and mode."""
            def spoil(file):
                made = not file.exists()
                if made:
                    file.touch(0o600)
                kept = file.stat().st_uid
                os.chown(file, owner, -1)
                file.chmod(mode)

                def restore():
                    if made:
                        file.unlink()
                    else:
                        os.chown(file, kept, -1)
                        file.chmod(0o600)
                return restore
            return spoil

        def said(file, why, runner):
            """The refusal of the file, which ends with what to run for the user who runs the
            host: for the key of the secrets, the command that puts the spare, which opens them,
            in its place."""
            if file.name == "secrets.key":
                spare = file.with_name("secrets.key.spare")
                return (f"the key file {file} {why.split('; ')[0]}; a host kept the key that they "
                        f"are sealed with in {spare}: move {file} aside, then run: mv {spare} "
                        f"{file}")
            kind = "state file" if file.name.startswith("state.db") else "key file"
            command = (f"chown {runner} {file}" if "is owned by" in why else
                       f"chmod 600 {file}")
            return f"the {kind} {file} {why}run: {command}"

        def owned_by(name):
            return (f"is owned by the user {name}, not by the running user; if what it holds is "
                    "yours, as root, ")

        opened = "may be read or written by its group or by others; "
        shut = "may not be read or written by its owner, the running user; "
        # (what it is, the state folder, who starts it, how a file is spoiled, why it is refused)
        rows = [(f"{name} {oct(mode)}", host.state, run_host, name, spoiled(os.geteuid(), mode),
                 opened) for name in names for mode in (0o640, 0o604, 0o620, 0o602)]
        # A folder that only the token command has used, which a start would fill.
        fresh = host.folder / "fresh"
        run_host("token", "--state", fresh, "--scope", "protection:readonly")
        rows += [(f"{name} {oct(mode)} of a folder that a host never used", fresh, run_host, name,
                  spoiled(os.geteuid(), mode), opened)
                 for name, mode in (("token.key", 0o640), ("token.key", 0o602),
                                    ("secrets.key.spare", 0o640))]
        place = host.folder / "place"
        place.mkdir(mode=0o700)
        place.chmod(0o777)

        def opened_to_others(folder):
            folder.chmod(0o777)
            return lambda: folder.chmod(0o700)
        rows += [("the state folder open to others", host.state, run_host, "", opened_to_others,
                  f"the state folder {host.state} may be changed by another user (others may "
                  f"write it); run: chmod 700 {host.state}"),
                 ("its system root open to others", host.state, run_host, "root",
                  opened_to_others,
                  f"the system root {host.root} may be changed by another user (others may "
                  f"write it); run: chmod 700 {host.root}"),
                 ("a new folder in one open to others", place / "new" / "state", run_host, "",
                  lambda state: lambda: None,
                  f"the state folder {place / 'new' / 'state'} lies in {place}, which another "
                  "user may change (others may write it); give a folder of your own with --state "
                  f"DIR, or run: chmod go-w {place}")]
        if os.geteuid() == 0:
            nobody = pwd.getpwnam("nobody")
            as_nobody = self.as_nobody(host)
            theirs = host.folder / "theirs"
            shutil.copytree(host.state, theirs, symlinks=True)
            for path in theirs, *theirs.rglob("*"):
                os.chown(path, nobody.pw_uid, nobody.pw_gid, follow_symlinks=False)
            given = host.folder / "given"
            given.mkdir(mode=0o755)
            os.chown(given, nobody.pw_uid, -1)
            rows += [(f"{name} of nobody", host.state, run_host, name,
                      spoiled(nobody.pw_uid, 0o600), owned_by("nobody")) for name in names]
            # Root's files, which nobody cannot open, and nobody's own that its mode shuts.
            rows += [(f"{name} of root 0o600 to nobody", theirs, as_nobody, name,
                      spoiled(0, 0o600), owned_by("root")) for name in names]
            rows += [("state.db of root 0o644 to nobody", theirs, as_nobody, "state.db",
                      spoiled(0, 0o644), owned_by("root")),
                     ("token.key of root 0o644 to nobody", theirs, as_nobody, "token.key",
                      spoiled(0, 0o644), owned_by("root")),
                     ("state.db 0o400 to nobody", theirs, as_nobody, "state.db",
                      spoiled(nobody.pw_uid, 0o400), shut),
                     ("secrets.key 0o200 to nobody", theirs, as_nobody, "secrets.key",
                      spoiled(nobody.pw_uid, 0o200), shut),
                     ("token.key 0o200 to nobody", theirs, as_nobody, "token.key",
                      spoiled(nobody.pw_uid, 0o200), shut),
                     ("a new folder in another user's", given / "state", run_host, "",
                      lambda state: lambda: None,
                      f"the state folder {given / 'state'} lies in {given}, which another user "
                      "may change (another user owns it); give a folder of your own with --state "
                      "DIR")]
        for case, state, start, name, spoil, why in rows:
            with self.subTest(case):
                restore = spoil(state / name)
                try:
                    existing = next(folder for folder in (state, *state.parents)
                                    if folder.exists())
                    before = entries_as_they_are(existing)
                    result = start("--state", state, "--listen", "127.0.0.1:0")
                    runner = "nobody" if start is not run_host else me
                    line = said(state / name, why, runner) if name in names else why
                    self.assertEqual((result.returncode, result.stdout, result.stderr),
                                     (1, "", f"zqm-host: {line}\n"))
                    self.assertEqual(entries_as_they_are(existing), before)
                finally:
                    restore()
        host.start()
        self.assertTrue(self.ok(host.get("/api/zqm/local_encryption"))["is_password_set"])
        if os.geteuid() != 0:
            self.skipTest("the rows of another user's files need root, to give them away and to "
                          "run as another user")

    def test_a_named_pipe_in_place_of_a_file_is_refused_without_waiting_for_a_writer(self):
        host = self.start_host()
        self.assertIsNone(self.ok(host.post("/api/zqm/local_encryption", PASSWORD)))
        host.stop()
        serve = ("--listen", "127.0.0.1:0")
        token = ("token", "--scope", "protection:readonly")
        # A token command without its key asks whether a host serves the state file.
        cases = [("state.db", serve, ()), ("secrets.key", serve, ()), ("token.key", serve, ()),
                 ("token.key", token, ()), ("state.db", token, ("token.key",))]
        for name, command, hidden in cases:
            with self.subTest(name=name, command=command[0]):
                file = host.state / name
                for moved in name, *hidden:
                    (host.state / moved).rename(host.folder / moved)
                os.mkfifo(file, 0o600)
                try:
                    result = run_host(*command, "--state", host.state)
                    kind = "state" if name == "state.db" else "key"
                    spare = file.with_name("secrets.key.spare")
                    # The spare that the host kept of the key of the secrets opens them.
                    put_back = (f"; a host kept the key that they are sealed with in {spare}: move "
                                f"{file} aside, then run: mv {spare} {file}"
                                if name == "secrets.key" else "")
                    self.assertEqual((result.returncode, result.stderr),
                                     (1, f"zqm-host: the {kind} file {file} is not a regular file; "
                                         f"put the file itself in its place{put_back}\n"))
                finally:
                    file.unlink()
                    for moved in name, *hidden:
                        (host.folder / moved).rename(host.state / moved)
        host.start()
        self.assertTrue(self.ok(host.get("/api/zqm/local_encryption"))["is_password_set"])

    def test_a_write_after_the_state_file_was_taken_fails_and_says_so(self):
        host = self.start_host()
        (host.state / "state.db").rename(host.folder / "state.db")
        gone = f"the state file {host.state / 'state.db'} was removed while the host ran, so no " \
               "change can be kept; stop the host, then put the file back"
        for write in (lambda: host.put(DEPLOYMENT, example_policy()),
                      lambda: host.post("/api/zqm/local_encryption", PASSWORD)):
            response = write()
            self.assertEqual(response.status, 500)
            self.assertIn(gone, response.text)
        self.assertIn(gone, host.log)
        host.stop()
        self.assertIn("state.db is missing", self.refused(host))
        (host.folder / "state.db").rename(host.state / "state.db")
        host.start()
        self.assertFalse(self.ok(host.get("/api/zqm/local_encryption"))["is_password_set"])

    def test_a_stop_that_would_leave_the_key_of_the_secrets_in_no_file_waits_for_a_second(self):
        no_file = "no file holds the key of the secrets, so a stop now would lose them: free space " \
                  "on the file system of "
        for case in "the folder mended", "the folder as it was":
            with self.subTest(case):
                host = self.new_host()
                host.start(held_to_modes=True)
                key = host.state / "secrets.key"
                self.assertIsNone(self.ok(host.post("/api/zqm/local_encryption", PASSWORD)))
                kept_key = key.read_bytes()
                (host.state / "secrets.key.spare").unlink()
                with open(key, "r+b") as file:  # Written over in place, as by a slip of dd.
                    file.write(bytes(len(kept_key)))
                host.state.chmod(0o500)  # Nothing more can be made in it, as on a full disk.
                self.addCleanup(host.state.chmod, 0o700)
                host.process.send_signal(signal.SIGTERM)
                wait_until(lambda: re.search(r" E [0-9]+ zqm-host: .*and the next SIGINT or "
                                             r"SIGTERM stops it", host.log))
                self.assertIn(f"Permission denied; {no_file}{host.state}, or mend", host.log)
                self.assertIsNone(host.process.poll())
                self.assertTrue(self.ok(host.get("/api/zqm/local_encryption"))["is_password_set"])
                if case == "the folder mended":
                    host.state.chmod(0o700)
                    host.stop()
                    line = self.refused_untouched(host)
                    kept = re.search(r"a host kept the key that they are sealed with in (\S+): "
                                     r"move \S+ aside, then run: mv", line)
                    self.assertIsNotNone(kept, line)
                    self.assertEqual(pathlib.Path(kept[1]).read_bytes(), kept_key)
                    key.rename(host.folder / "aside")
                    pathlib.Path(kept[1]).rename(key)
                    host.start()
                    self.assertTrue(
                        self.ok(host.get("/api/zqm/local_encryption"))["is_password_set"])
                else:
                    process, host.process = host.process, None
                    process.send_signal(signal.SIGTERM)
                    self.assertEqual(process.wait(TIMEOUT), 1)
                    process.stdout.close()
                    # The last line, and a line of the log as the others are.
                    self.assertRegex(host.log, rf"\n[0-9T:.-]+ E [0-9]+ zqm-host: .*"
                                               rf"{re.escape(no_file)}.*; the host stopped as "
                                               r"asked again\n\Z")
                    host.state.chmod(0o700)
                    self.assertNotIn("a host kept the key", self.refused_untouched(host))
