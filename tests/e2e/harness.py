"""Runs the built zqm-host and talks to it over sockets.

    class Example(HostTestCase):
        def test_something(self):
            host = self.start_host("--set", "key=value")
            self.assertEqual(self.ok(host.get("/api/zqm/...")), {"some": "document"})

To run one file by hand, from this folder:

    ZQM_BUILD_DIR=../../build/asan python3 -m unittest test_routes
"""

import ctypes
import dataclasses
import errno
import http.client
import json
import os
import pathlib
import pwd
import re
import resource
import select
import shutil
import signal
import socket
import struct
import subprocess
import tempfile
import time
import unittest

import api_description

SOURCE_DIR = pathlib.Path(__file__).resolve().parents[2]
BUILD_DIR = pathlib.Path(os.environ.get("ZQM_BUILD_DIR", SOURCE_DIR / "build/release")).resolve()
HOST_PROGRAM = BUILD_DIR / "bin/zqm-host"
PLUGIN = BUILD_DIR / "lib/libzqm_rest_api.so"

# Only ends a wait that has gone wrong; no test depends on how fast anything is.
TIMEOUT = 60

_FAULT_REPORT = re.compile(r"\w+Sanitizer|runtime error:|Assertion failed|Unexpected error:")
_OWN_TOKEN = object()


def run_host(*arguments):
    """Runs zqm-host to its end."""
    result = subprocess.run([HOST_PROGRAM, *arguments], capture_output=True, text=True,
                            timeout=TIMEOUT, check=False)
    _check_log(result.stderr)
    return result


def share_what_is_made_in(folder):
    """Gives the folder the default ACL that `setfacl -d -m u:UID:rwx,o::rx` would give it, for
    another user's UID: all that is made in it is then theirs and others' to read, whatever the
    umask. False where its file system keeps no ACL."""
    unnamed = 0xFFFFFFFF
    entries = [(0x01, 0o7, unnamed), (0x02, 0o7, os.geteuid() + 1), (0x04, 0o5, unnamed),
               (0x10, 0o7, unnamed), (0x20, 0o5, unnamed)]
    acl = struct.pack("<I", 2) + b"".join(struct.pack("<HHI", *entry) for entry in entries)
    try:
        os.setxattr(folder, "system.posix_acl_default", acl)
    except OSError as error:
        if error.errno == errno.EOPNOTSUPP:
            return False
        raise
    return True


def acls_of(path):
    """The names of the ACLs that the file or folder has, such as "system.posix_acl_default"."""
    return [name for name in os.listxattr(path, follow_symlinks=False)
            if name.startswith("system.posix_acl")]


def _drop_capabilities_over_modes():
    """Takes from the bounding set, and so from the program that this process runs next, the
    capabilities with which root passes over the modes of files and folders."""
    pr_capbset_drop = 24
    cap_dac_override, cap_dac_read_search, cap_fowner = 1, 2, 3
    libc = ctypes.CDLL(None, use_errno=True)
    for capability in cap_dac_override, cap_dac_read_search, cap_fowner:
        if libc.prctl(pr_capbset_drop, capability, 0, 0, 0) != 0:
            raise OSError(ctypes.get_errno(), "cannot drop a capability")


def wait_until(condition):
    """Polls until the condition gives a true value, and returns that."""
    deadline = time.monotonic() + TIMEOUT
    while not (value := condition()):
        if time.monotonic() > deadline:
            raise AssertionError("the condition did not come true")
        time.sleep(0.02)
    return value


def read_answers(stream):
    """Every answer on a connection up to its end, the interim ones too; none may answer HEAD."""
    answers = []
    while line := stream.readline():
        status = int(line.split()[1])
        headers = http.client.parse_headers(stream)
        answers.append(Response(status, headers,
                                stream.read(int(headers.get("Content-Length", 0))).decode()))
    return answers


def _check_log(log):
    if _FAULT_REPORT.search(log):
        raise AssertionError(f"the host reported a fault:\n{log}")


@dataclasses.dataclass
class Response:
    status: int
    headers: http.client.HTTPMessage
    text: str

    @classmethod
    def read(cls, response):
        return cls(response.status, response.headers, response.read().decode())

    @property
    def json(self):
        return json.loads(self.text)


class Host:
    """One zqm-host on a free port. Its state folder and its log outlive a restart."""

    def __init__(self, folder):
        self.folder = folder  # For any other files that the test needs.
        self.state = folder / "state"
        self.root = self.state / "root"  # Where the plug-in's system paths lie.
        self.address = None
        self.process = None
        self._log = folder / "host.log"
        self._own_token = None

    def start(self, *options, env=None, listen="127.0.0.1:0", discard_log=False, descriptors=None,
              held_to_modes=False, pass_fds=(), tasks=None, user=None, program=HOST_PROGRAM):
        """`env` adds to the environment, which holds none of the plug-in's own variables.
        `descriptors` limits the open descriptors of the host, and `pass_fds` are left open to it.
        `held_to_modes` holds a host of root to the modes of files and folders, as any other user's
        is. `tasks` limits the tasks of its user, whom `user` names, as a pwd entry, to run a copy
        of the host that `program` names (see HostTestCase.nobody_copy)."""
        inherited = {name: value for name, value in os.environ.items()
                     if not name.startswith(("OSL_", "BRENVIK_"))}

        def prepare():
            if descriptors:
                resource.setrlimit(resource.RLIMIT_NOFILE, (descriptors, descriptors))
            if tasks:
                resource.setrlimit(resource.RLIMIT_NPROC, (tasks, tasks))
            if held_to_modes and os.geteuid() == 0:
                _drop_capabilities_over_modes()

        as_user = {"user": user.pw_uid, "group": user.pw_gid, "extra_groups": []} if user else {}
        with open(os.devnull if discard_log else self._log, "ab") as log:
            self.process = subprocess.Popen(
                [program, "--state", self.state, "--listen", listen, *options],
                stdout=subprocess.PIPE, stderr=log, text=True, env=inherited | (env or {}),
                preexec_fn=prepare if descriptors or tasks or held_to_modes else None,
                pass_fds=pass_fds, **as_user)
        ready = select.select([self.process.stdout], [], [], TIMEOUT)[0]
        line = self.process.stdout.readline() if ready else ""
        match = re.fullmatch(r"listening on http://\[?(.+?)\]?:(\d+)\n", line)
        if not match:
            self.kill()
            raise AssertionError(f"the host did not start: {line}\n{self.log}")
        self.address = (match[1], int(match[2]))

    def stop(self, how=signal.SIGTERM):
        """Fails unless the host exits with 0 and its log holds no report of a fault."""
        if self.process:
            status = self._end(how)
            if status != 0:
                raise AssertionError(f"the host exited with {status}:\n{self.log}")

    def kill(self):
        """Ends the host as a crash would."""
        self._end(signal.SIGKILL)

    def restart(self, *options, **keywords):
        self.stop()
        self.start(*options, **keywords)

    def _end(self, how):
        process, self.process = self.process, None
        with process:
            process.send_signal(how)
            try:
                process.wait(TIMEOUT)
            finally:
                process.kill()
        _check_log(self.log)
        return process.returncode

    @property
    def log(self):
        return self._log.read_text(errors="replace")

    def token(self, *scopes, options=()):
        scope_options = [f"--scope={scope}" for scope in scopes]
        result = run_host("token", "--state", self.state, *scope_options, *options)
        assert result.returncode == 0, result.stderr
        return result.stdout.strip()

    def request(self, method, path, body=None, *, token=_OWN_TOKEN, headers=None, source=None):
        """Sends one request, from the address `source` if one is given.

        A body that is neither text nor bytes goes as JSON. The default token may read and write;
        None sends none.
        """
        if token is _OWN_TOKEN:
            token = self._own_token = self._own_token or self.token("protection:readwrite")
        sent = body
        if isinstance(body, str):
            body = body.encode()
        elif body is not None and not isinstance(body, bytes):
            body = json.dumps(body)
        authorization = {"Authorization": f"Bearer {token}"} if token else {}
        connection = http.client.HTTPConnection(*self.address, timeout=TIMEOUT,
                                                source_address=source and (source, 0))
        try:
            connection.request(method, path, body, authorization | (headers or {}))
            response = Response.read(connection.getresponse())
        finally:
            connection.close()
        api_description.check(method, path, response.status, response.headers["Content-Type"],
                              response.text)
        api_description.check_accepted(method, path, sent, response.status)
        return response

    def get(self, path, **keywords):
        return self.request("GET", path, **keywords)

    def post(self, path, body=None, **keywords):
        return self.request("POST", path, body, **keywords)

    def put(self, path, body=None, **keywords):
        return self.request("PUT", path, body, **keywords)

    def delete(self, path, **keywords):
        return self.request("DELETE", path, **keywords)

    def connect(self):
        return socket.create_connection(self.address, TIMEOUT)


class HostTestCase(unittest.TestCase):
    maxDiff = None

    def new_host(self):
        """A host with a new state folder, not yet started. It is stopped when the test ends."""
        host = Host(pathlib.Path(self.enterContext(tempfile.TemporaryDirectory())))
        self.addCleanup(host.stop)
        return host

    def nobody_copy(self, host):
        """A copy of zqm-host in host.folder that the user nobody may run, and that user's pwd
        entry. Skips the test where it cannot run as nobody."""
        try:
            nobody = pwd.getpwnam("nobody")
        except KeyError:
            self.skipTest("no user nobody to run as")
        if os.geteuid() != 0:
            self.skipTest("needs root, to run as another user")
        host.folder.chmod(0o755)  # Others may pass, to find a folder that they may not enter.
        # The build may lie below a folder that only its owner may enter, and a umask of 077 makes
        # its programs and folders its owner's alone: the copies are open to all whatever the umask.
        program = host.folder / "bin" / HOST_PROGRAM.name
        for built, copy in ((HOST_PROGRAM, program), (PLUGIN, host.folder / "lib" / PLUGIN.name)):
            copy.parent.mkdir()
            copy.parent.chmod(0o755)
            shutil.copy2(built, copy)
            copy.chmod(0o755)
        try:
            subprocess.run([program, "--help"], capture_output=True, timeout=TIMEOUT, check=False,
                           user=nobody.pw_uid, group=nobody.pw_gid, extra_groups=[])
        except PermissionError:
            self.skipTest(f"the user nobody cannot reach {host.folder}, which the test runs from")
        return program, nobody

    def as_nobody(self, host):
        """A function that runs a copy of zqm-host, in host.folder, as the user nobody."""
        program, nobody = self.nobody_copy(host)

        def run(*arguments):
            return subprocess.run([program, *arguments], capture_output=True, text=True,
                                  timeout=TIMEOUT, check=False, user=nobody.pw_uid,
                                  group=nobody.pw_gid, extra_groups=[])

        return run

    def start_host(self, *options, **keywords):
        host = self.new_host()
        host.start(*options, **keywords)
        return host

    def ok(self, response):
        """The document of a response that must be 200 and JSON."""
        self.assertEqual(response.status, 200, response.text)
        self.assertEqual(response.headers["Content-Type"], "application/json")
        return response.json

    def assert_nowhere_on_disk(self, host, *secrets):
        """Neither the log nor a state file holds one of the secrets, as UTF-8 or UTF-16."""
        for file in filter(pathlib.Path.is_file, host.folder.rglob("*")):
            content = file.read_bytes()
            for secret in secrets:
                for encoding in ("utf-8", "utf-16-le"):
                    self.assertFalse(secret.encode(encoding) in content, f"{secret} in {file}")
