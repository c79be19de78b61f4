"""HTTP on the wire."""

import base64
import concurrent.futures
import contextlib
import datetime
import grp
import http.client
import json
import os
import pathlib
import pwd
import random
import re
import resource
import signal
import socket
import subprocess
import sys
import threading
import time

import api_description
from harness import TIMEOUT, HostTestCase, read_answers, wait_until
from management_server import ManagementServer

VALIDATE = "/api/zqm/local_encryption/validate_password"
BODY_LIMIT = 1024 * 1024
READ_SIZE = 16384
REGISTRATION = "/api/zqm/registration"
SERVERLESS = {"OSL_SERVERLESS": "1"}
SHORT_TOKEN_SECONDS = 2
# How long the host waits for a client that sends nothing, or for the rest of a head, before it
# closes the connection.
PATIENCE_SECONDS = 30


def is_open(connection):
    """Whether the host has yet to end the connection, which has nothing to read. A connection
    that the host closed before it read what came is reset, which ends it too."""
    connection.setblocking(False)
    try:
        return connection.recv(1, socket.MSG_PEEK) != b""
    except BlockingIOError:
        return True
    except ConnectionResetError:
        return False
    finally:
        connection.setblocking(True)


def tasks_left(user, limit):
    """The tasks that a new process of the user, a pwd entry, may run under a limit of `limit` on
    the tasks of that user, as the kernel counts them: its own and the threads that it can start
    before the kernel refuses one."""
    reading, writing = os.pipe()
    child = os.fork()
    if child == 0:
        # Runs nothing but itself, which another user need not reach.
        failed = True
        try:
            os.setgroups([])
            os.setgid(user.pw_gid)
            os.setuid(user.pw_uid)
            resource.setrlimit(resource.RLIMIT_NPROC, (limit, limit))
            threading.stack_size(64 * 1024)
            hold, started = threading.Event(), 0
            try:
                while started < limit:
                    threading.Thread(target=hold.wait, daemon=True).start()
                    started += 1
            except RuntimeError:
                pass
            os.write(writing, str(started).encode())
            failed = False
        finally:
            os._exit(failed)
    os.close(writing)
    with open(reading, encoding="ascii") as pipe:
        started = pipe.read()
    if os.waitpid(child, 0)[1] != 0:
        raise AssertionError(f"cannot start tasks as {user.pw_name}")
    return int(started) + 1


def unused_account():
    """A user and group, each of an ID that no account names and no process runs as, as a pwd
    entry: what the kernel counts of its tasks are those that the caller starts. Chosen at random,
    so that two runs of a test at once take different ones."""
    used = set()
    for status in pathlib.Path("/proc").glob("[0-9]*/status"):
        try:
            fields = dict(line.split(":", 1) for line in status.read_text().splitlines())
        except OSError:
            continue  # The process has ended.
        used.update(int(uid) for uid in fields["Uid"].split())
    for uid in random.sample(range(60000, 65534), 200):
        if uid in used:
            continue
        try:
            pwd.getpwuid(uid)
            continue
        except KeyError:
            pass
        try:
            grp.getgrgid(uid)
            continue
        except KeyError:
            pass
        return pwd.struct_passwd((f"user{uid}", "x", uid, uid, "", "/", "/bin/false"))
    raise AssertionError("no unused user ID from 60000 on")


def read_status(stream):
    """Of the next answer on a connection that stays open."""
    status = int(stream.readline().split()[1])
    stream.read(int(http.client.parse_headers(stream).get("Content-Length", 0)))
    return status


class Server(HostTestCase):
    def setUp(self):
        self.host = self.start_host()
        token = self.host.token(":agent")
        self.head = f"POST {VALIDATE} HTTP/1.1\r\nAuthorization: Bearer {token}\r\n"

    def statuses(self, text):
        """Of all the answers to the text, up to the server's closing the connection. Each final
        one must fit the description of the request that it answers."""
        with self.host.connect() as connection, connection.makefile("rb") as stream:
            connection.sendall(text.encode())
            answers = read_answers(stream)
        requests = re.findall(r"([A-Z]+) (/\S*) HTTP/1\.1\r\n", text)
        final = [answer for answer in answers if answer.status >= 200]
        for answer, (method, target) in zip(final, requests + [(None, None)] * len(final)):
            api_description.check(method, target, answer.status,
                                  answer.headers["Content-Type"], answer.text)
        return [answer.status for answer in answers]

    def test_one_connection_carries_many_requests(self):
        self.assertEqual(self.statuses(
            self.head + 'Content-Length: 16\r\n\r\n{"password":"x"}'
            + "BREW /api/zqm/dwip HTTP/1.1\r\n\r\n"
            + self.head + "Expect: 100-continue\r\nTransfer-Encoding: chunked\r\n\r\n"
            + '4\r\n{"pa\r\nc\r\nssword":"x"}\r\n0\r\n\r\n'
            + "GET /nowhere HTTP/1.1\r\nConnection: close\r\n\r\n"), [200, 404, 100, 200, 404])

    def test_what_cannot_be_read_is_refused(self):
        chunked = self.head + "Transfer-Encoding: chunked\r\n\r\n"
        # Each of the server's reads ends one byte into the next field.
        aligned = "".join(start.ljust(READ_SIZE - 3, "x") + "\r\nA"
                          for start in [self.head + "A: "] + [": "] * 5)
        cases = {
            "not HTTP": ("\x16\x03\x01 hello\r\n\r\n", 400),
            "two lengths": (self.head + "Content-Length: 1\r\nContent-Length: 2\r\n\r\nab", 400),
            "a bad chunk": (chunked + "zz\r\n", 400),
            "a long target": ("GET /" + "x" * 100_000 + " HTTP/1.1\r\n\r\n", 431),
            "a long header": (self.head + "A: " + "x" * 100_000 + "\r\n\r\n", 431),
            "many headers": (self.head + "A: b\r\n" * 20_000 + "\r\n", 431),
            "a field for each read": (aligned + ": b\r\nConnection: close\r\n\r\n", 431),
            "an endless chunk line": (chunked + "1;" + "x" * 100_000, 431),
            "a large chunk": (chunked + f"{BODY_LIMIT + 1:x}\r\n", 413),
        }
        # The request after a body whose framing was refused is never served either: the whole of
        # a part over the limit may have been read with it.
        after = "GET /nowhere HTTP/1.1\r\n\r\n"
        for name, framing in [("a long last chunk line", "0;" + "x" * 40_000 + "\r\n\r\n"),
                              ("a long trailer", "0\r\nT: " + "x" * 40_000 + "\r\n\r\n")]:
            cases[name] = (chunked + framing + after, 431)
        # The request after such a body is never served: a proxy may have taken it for the body.
        for coding in ["gzip", "identity", "chunked, identity", "xchunked"]:
            cases[f"a transfer coding of {coding}"] = (
                self.head + f"Transfer-Encoding: {coding}\r\n\r\n"
                + "GET /nowhere HTTP/1.1\r\n\r\n", 400)
        for name, (text, status) in cases.items():
            with self.subTest(name):
                self.assertEqual(self.statuses(text), [status])

    def test_a_field_after_the_last_chunk_is_no_header(self):
        self.assertEqual(self.statuses(
            f"POST {VALIDATE} HTTP/1.1\r\nConnection: close\r\nTransfer-Encoding: chunked\r\n\r\n"
            f"0\r\nAuthorization: Bearer {self.host.token(':agent')}\r\n\r\n"), [401])

    def test_a_head_may_have_32_kib(self):
        """Counted from the request line to the empty line that ends the head, both included."""
        body = '{"password":"x"}'
        for size, status in [(32 * 1024, 200), (32 * 1024 + 1, 431)]:
            with self.subTest(size):
                rest = f"Content-Length: {len(body)}\r\nConnection: close\r\n\r\n"
                filler = "A: \r\n"
                filler = filler[:3] + "x" * (size - len(self.head + filler + rest)) + filler[3:]
                head = self.head + filler + rest
                self.assertEqual(len(head), size)
                self.assertEqual(self.statuses(head + body), [status])

    def test_a_trailer_may_have_32_kib(self):
        """Counted from its first field to the empty line that ends it, both included."""
        body = '{"password":"x"}'
        chunked = f"Transfer-Encoding: chunked\r\nConnection: close\r\n\r\n{len(body):x}\r\n{body}\r\n0\r\n"
        for size, status in [(32 * 1024, 200), (32 * 1024 + 1, 431)]:
            with self.subTest(size):
                trailer = "T: " + "x" * (size - len("T: \r\n\r\n")) + "\r\n\r\n"
                self.assertEqual(len(trailer), size)
                self.assertEqual(self.statuses(self.head + chunked + trailer), [status])

    def test_a_body_may_have_1_mib_unless_the_host_is_told_otherwise(self):
        body = '{"password":"x"}'.ljust(BODY_LIMIT)
        self.ok(self.host.post(VALIDATE, body))
        self.assertEqual(self.host.post(VALIDATE, body + " ").status, 413)
        self.host.restart("--body-limit", str(4 * BODY_LIMIT))
        self.ok(self.host.post(VALIDATE, body.ljust(4 * BODY_LIMIT)))
        self.assertEqual(self.host.post(VALIDATE, body.ljust(4 * BODY_LIMIT + 1)).status, 413)

    def test_a_request_refused_on_its_head_is_answered_without_its_body(self):
        """Each body is announced and never sent."""
        self.host.restart(env=SERVERLESS)
        body = f"Content-Length: {BODY_LIMIT}\r\nExpect: 100-continue\r\n\r\n"
        cases = [
            (f"POST {VALIDATE} HTTP/1.1\r\n", 401),
            (f"POST {VALIDATE} HTTP/1.1\r\nAuthorization: Bearer forged\r\n", 401),
            (f"DELETE {REGISTRATION} HTTP/1.1\r\nOrigin: https://attacker.example\r\n", 403),
            (f"POST {REGISTRATION} HTTP/1.1\r\nHost: attacker.example\r\n", 403),
        ]
        for head, status in cases:
            with self.subTest(head):
                self.assertEqual(self.statuses(head + body), [status])

    def test_a_body_past_what_all_bodies_may_hold_together_is_refused_unread(self):
        """The bodies being read may hold 32 MiB together. Each is invited once it has its share."""
        head = self.head + f"Content-Length: {BODY_LIMIT}\r\nExpect: 100-continue\r\n"
        body = '{"password":"x"}'.ljust(BODY_LIMIT).encode()
        pending = []
        for _ in range(32):
            connection = self.enterContext(self.host.connect())
            connection.sendall((head + "\r\n").encode())
            stream = self.enterContext(connection.makefile("rb"))
            self.assertEqual([stream.readline(), stream.readline()],
                             [b"HTTP/1.1 100 Continue\r\n", b"\r\n"])
            pending.append((connection, stream))
        self.assertEqual(self.statuses(head + "\r\n"), [503])
        for connection, stream in pending:
            connection.sendall(body)
            self.assertEqual(stream.readline(), b"HTTP/1.1 200 OK\r\n")
        self.assertEqual(self.statuses(head + "Connection: close\r\n\r\n" + body.decode()),
                         [100, 200])

    def test_bodies_without_a_token_leave_room_for_a_token_holders(self):
        """Those without a token may hold 8 MiB of the 32 MiB, a chunked one counting as 1 MiB."""
        self.host.restart(env=SERVERLESS)
        head = f"POST {REGISTRATION} HTTP/1.1\r\nExpect: 100-continue\r\n"
        for _ in range(8):
            connection = self.enterContext(self.host.connect())
            connection.sendall((head + f"Content-Length: {BODY_LIMIT}\r\n\r\n").encode())
            stream = self.enterContext(connection.makefile("rb"))
            self.assertEqual(stream.readline(), b"HTTP/1.1 100 Continue\r\n")
        for length in [f"Content-Length: {BODY_LIMIT}\r\n", "Transfer-Encoding: chunked\r\n"]:
            with self.subTest(length):
                self.assertEqual(self.statuses(head + length + "\r\n"), [503])
        body = '{"password":"x"}'.ljust(BODY_LIMIT)
        self.assertEqual(self.statuses(
            self.head + f"Content-Length: {BODY_LIMIT}\r\nConnection: close\r\n\r\n" + body),
            [200])

    def test_stalled_clients_hold_up_neither_others_nor_the_shutdown(self):
        for _ in range(50):
            self.enterContext(self.host.connect()).sendall(self.head.encode())

        def call(number):
            self.ok(self.host.post(f"/api/zqm/scheduler_operations/suspend?timeout={number}"))
            self.ok(self.host.get("/api/zqm/scheduler/state"))

        with concurrent.futures.ThreadPoolExecutor(8) as pool:
            list(pool.map(call, range(40)))
        self.host.stop()


# Opens connections to the address given as fast as it can, each left open until 32 newer ones are,
# and says so once the first is open.
FLOOD = """
import collections, socket, sys
address = (sys.argv[1], int(sys.argv[2]))
held = collections.deque([socket.create_connection(address)], maxlen=32)
print(flush=True)
while True:
    try:
        held.append(socket.create_connection(address))
    except OSError:
        pass
"""


def answer_of(host, request):
    """The status and body of the answer to a request sent in one write on a new connection, or
    None when the host closes the connection without answering it."""
    try:
        with host.connect() as connection, connection.makefile("rb") as stream:
            connection.sendall(request.encode())
            line = stream.readline()
            if not line:
                return None
            headers = http.client.parse_headers(stream)
            return int(line.split()[1]), stream.read(int(headers.get("Content-Length", 0)))
    except ConnectionResetError:
        return None


class Flood(HostTestCase):
    """A fresh connection is a stranger's until its head is judged, so a flood of new connections
    may close it for a newcomer while that head arrives: its request is then never run."""

    @contextlib.contextmanager
    def flood(self, host):
        """Processes that open connections to the host as fast as they can, from when each has
        opened one; what it gives pauses them while it calls what it is given."""
        with contextlib.ExitStack() as flooders:
            processes = []
            for _ in range(4):
                process = flooders.enter_context(subprocess.Popen(
                    [sys.executable, "-c", FLOOD, *map(str, host.address)],
                    stdout=subprocess.PIPE))
                flooders.callback(process.kill)
                processes.append(process)
            for process in processes:
                self.assertEqual(process.stdout.readline(), b"\n")

            def paused(call):
                for process in processes:
                    process.send_signal(signal.SIGSTOP)
                try:
                    return call()
                finally:
                    for process in processes:
                        process.send_signal(signal.SIGCONT)

            yield paused

    def test_a_token_holders_request_on_a_fresh_connection_is_answered_or_never_run(self):
        """Each request is sent in one write, so that its whole head may have been read when its
        connection is closed. Of those closed unanswered, no suspension is applied, by the state
        that follows, and no request is run, by the log; every read answered is in the log."""
        rounds = 30
        for bound in (1, 8):
            with self.subTest(bound=bound):
                host = self.start_host("--max-connections", str(bound), "--log-level", "2")
                token = host.token("protection:readwrite")

                def request(method, target):
                    return (f"{method} {target} HTTP/1.1\r\nAuthorization: Bearer {token}\r\n"
                            "Connection: close\r\n\r\n")

                def suspended_until():
                    """Asked until answered: a read may be asked again."""
                    state = wait_until(
                        lambda: answer_of(host, request("GET", "/api/zqm/scheduler/state")))
                    self.assertEqual(state[0], 200)
                    until = json.loads(state[1])["suspendedUntil"]
                    return datetime.datetime.fromisoformat(until).timestamp()

                unanswered, answered = [], []
                with self.flood(host) as paused:
                    for number in range(rounds):
                        # Each far from the others, so that the state tells which was applied.
                        seconds = 10_000 * (number + 1)
                        target = f"/api/zqm/scheduler_operations/suspend?timeout={seconds}"
                        before = time.time()
                        suspension = answer_of(host, request("POST", target))
                        if suspension is None:
                            unanswered.append(target)
                            until = paused(suspended_until)
                            self.assertFalse(
                                before + seconds - 1 <= until <= time.time() + seconds + 1,
                                f"{target}, closed unanswered, was applied")
                        else:
                            self.assertEqual(suspension[0], 200)
                    for number in range(rounds):
                        target = f"/api/zqm/scheduler/state?round={number}"
                        read = answer_of(host, request("GET", target))
                        (unanswered if read is None else answered).append(target)
                # Once every request has ended.
                host.stop()
                ran = set(re.findall(r"\[RestApi\] [A-Z]+ (\S+) ", host.log))
                self.assertLessEqual(set(answered), ran)
                self.assertEqual(set(unanswered) & ran, set())


class Limits(HostTestCase):
    """What callers without a token, or with many connections, can take from the others."""

    def test_idle_connections_beyond_the_bound_make_way_for_a_token_holder(self):
        """The bound is small, so that the test needs few descriptors of its own."""
        host = self.start_host("--max-connections", "64")
        token = host.token(":agent")
        read = f"GET /api/zqm/account HTTP/1.1\r\nAuthorization: Bearer {token}\r\n\r\n"
        holder = self.enterContext(host.connect())
        stream = self.enterContext(holder.makefile("rb"))
        holder.sendall(read.encode())
        self.assertEqual(read_status(stream), 200)
        # A token holder's, whose next head is arriving.
        sending = self.enterContext(host.connect())
        sent = self.enterContext(sending.makefile("rb"))
        sending.sendall(read.encode())
        self.assertEqual(read_status(sent), 200)
        sending.sendall(read.encode()[:-2])
        idle = [self.enterContext(host.connect()) for _ in range(100)]
        self.ok(host.get("/api/zqm/account"))
        # Neither the token holder's idle connection nor its request under way was closed for them.
        holder.sendall(read.encode())
        self.assertEqual(read_status(stream), 200)
        sending.sendall(b"\r\n")
        self.assertEqual(read_status(sent), 200)

        # Had they been left open, the answer would have come only once the earlier ones had
        # timed out.
        still_open = [is_open(connection) for connection in idle]
        self.assertFalse(still_open[0])
        self.assertTrue(still_open[-1])
        self.assertGreater(sum(still_open), 32)

    def test_a_bound_past_what_the_descriptors_allow_is_lowered_to_it(self):
        """Strangers held to the bound given would take the descriptors that the host needs to
        accept a token holder's connection. Those that it has open at its start count too."""
        descriptors = 300
        host = self.start_host("--max-connections", "1000", descriptors=descriptors)
        bound = int(re.search(r"keeps at most (\d+) connections open, not the 1000 of "
                              r"--max-connections", host.log)[1])
        self.assertLess(bound, descriptors - 128 - 3)
        for _ in range(descriptors):
            self.enterContext(host.connect())
        asking = time.monotonic()
        self.ok(host.get("/api/zqm/account"))
        # Not once the host's patience with them has run out.
        self.assertLess(time.monotonic() - asking, PATIENCE_SECONDS)

    def test_the_host_holds_the_bound_that_its_line_gives_and_takes_that_bound_as_given(self):
        descriptors = 300
        host = self.start_host("--max-connections", "1000", descriptors=descriptors)
        bound = int(re.search(r"keeps at most (\d+) connections open", host.log)[1])
        read = f"GET /api/zqm/account HTTP/1.1\r\nAuthorization: Bearer {host.token(':agent')}" \
               "\r\n\r\n"

        def answered():
            """A new connection, once its read has been answered."""
            connection = self.enterContext(host.connect())
            stream = self.enterContext(connection.makefile("rb"))
            connection.sendall(read.encode())
            self.assertEqual(read_status(stream), 200)
            return connection

        # A connection beyond the bound closes the one idle longest before its thread starts.
        held = [answered() for _ in range(bound)]
        self.assertTrue(all(is_open(connection) for connection in held))
        answered()
        wait_until(lambda: not is_open(held[0]))
        self.assertTrue(all(is_open(connection) for connection in held[1:]))
        for given, line in ((bound, False), (bound + 1, True)):
            other = self.start_host("--max-connections", str(given), descriptors=descriptors)
            self.assertEqual(f"keeps at most {bound} connections open, not the {given} of "
                             "--max-connections" in other.log, line, other.log)

    def assert_token_holders_served(self, host, token, strangers, most):
        """With more idle strangers than the host can hold, each of which has sent a byte of a head,
        every token holder's new connection is answered, and at least the strangers beyond `most`
        are closed."""
        idle = [self.enterContext(host.connect()) for _ in range(strangers)]
        for connection in idle:
            connection.sendall(b"G")
        for _ in range(13):
            asking = time.monotonic()
            self.ok(host.get("/api/zqm/account", token=token))
            # Not once the host's patience with the strangers has run out.
            self.assertLess(time.monotonic() - asking, PATIENCE_SECONDS)
        closed = sum(not is_open(connection) for connection in idle)
        self.assertGreaterEqual(closed, strangers - most)
        self.assertLess(closed, strangers)

    def test_descriptors_left_open_by_the_parent_leave_room_for_a_token_holder(self):
        descriptors, inherited = 512, 300
        left = [os.open(os.devnull, os.O_RDONLY) for _ in range(inherited)]
        try:
            host = self.start_host("--max-connections", "1000", descriptors=descriptors,
                                   pass_fds=left)
        finally:
            for descriptor in left:
                os.close(descriptor)
        bound = int(re.search(r"keeps at most (\d+) connections open", host.log)[1])
        # Beside those and its standard output, its log and its listener, at most 209 are left, a
        # room of at most 256 that the host halves.
        self.assertLessEqual(bound, (descriptors - inherited - 3) // 2)
        self.assert_token_holders_served(host, host.token("protection:readwrite"), strangers=400,
                                         most=bound)

    def test_a_task_limit_of_an_ordinary_user_leaves_room_for_a_token_holder(self):
        """A task limit does not hold root, so the host runs as another user: one of its own, whose
        tasks no other test or program starts or ends while the test counts them."""
        host = self.new_host()
        program, _ = self.nobody_copy(host)
        user = unused_account()
        host.state.mkdir(mode=0o700)
        os.chown(host.state, user.pw_uid, user.pw_gid)
        # Tasks of the user beside the host's, held until the test ends.
        others = []
        for _ in range(5):
            others.append(self.enterContext(subprocess.Popen(
                ["cat"], stdin=subprocess.PIPE, user=user.pw_uid, group=user.pw_gid,
                extra_groups=[])))
            self.addCleanup(others[-1].stdin.close)
        probed, room = 1024, 60
        left = tasks_left(user, probed)
        self.assertEqual(left, probed - len(others))
        # The user's other tasks, as the kernel counts them, and the room beside them.
        host.start("--max-connections", "1000", program=program, user=user,
                   tasks=probed - left + room)
        # The host takes at least its main thread of the room, and halves a room of at most 64.
        self.assertLessEqual(
            int(re.search(r"keeps at most (\d+) connections open", host.log)[1]), (room - 1) // 2)
        token = subprocess.run(
            [program, "token", "--state", host.state, "--scope=protection:readwrite"],
            capture_output=True, text=True, timeout=TIMEOUT, check=True, user=user.pw_uid,
            group=user.pw_gid, extra_groups=[]).stdout.strip()
        self.assert_token_holders_served(host, token, strangers=95, most=room)

    def test_a_token_holders_connection_makes_way_once_its_token_expires(self):
        """Its next head arrives, so the host may not close it while its token is accepted, and
        the newcomer is refused; once the token has expired, by the host's clock as by its own
        claim, the connection is a stranger's and makes way."""
        host = self.start_host("--max-connections", "1")
        lasting = host.token(":agent")
        token = host.token(":agent", options=("--expires-in", str(SHORT_TOKEN_SECONDS)))
        expiry = json.loads(base64.urlsafe_b64decode(token.split(".")[1] + "=="))["exp"]
        read = "GET /api/zqm/account HTTP/1.1\r\nAuthorization: Bearer {}\r\n\r\n"
        holder = self.enterContext(host.connect())
        stream = self.enterContext(holder.makefile("rb"))
        holder.sendall(read.format(token).encode())
        self.assertEqual(read_status(stream), 200)
        holder.sendall(b"GET /api/zqm/account HTTP/1.1\r\n")
        arriving = time.monotonic()

        def let_in():
            """When a newcomer was answered, the time then."""
            try:
                with host.connect() as newcomer, newcomer.makefile("rb") as answer:
                    newcomer.sendall(read.format(lasting).encode())
                    return answer.readline().startswith(b"HTTP/1.1 200") and time.time()
            except OSError:
                return False

        self.assertGreater(wait_until(let_in), expiry)
        # Not by the end of the host's patience with the head.
        self.assertLess(time.monotonic() - arriving, PATIENCE_SECONDS)
        self.assertEqual(stream.readline(), b"")

    def test_requests_without_a_token_cannot_hold_up_a_token_holder(self):
        host = self.start_host(env=SERVERLESS)
        server = self.enterContext(ManagementServer(None, cloud=False))
        self.assertEqual(host.post(REGISTRATION, {
            "environment": server.environment, "address": server.address, "port": server.port,
            "login": server.login, "password": server.password}, token=None).status, 200)
        # From now on the server takes each request and never answers.
        released = threading.Event()
        held = []
        server.before_request = lambda request: held.append(request) or released.wait()
        self.addCleanup(released.set)

        with concurrent.futures.ThreadPoolExecutor(8) as pool:
            unregistering = [pool.submit(host.request, "DELETE", REGISTRATION, {}, token=None)
                             for _ in range(8)]
            wait_until(lambda: held)
            self.ok(host.get("/api/zqm/account"))
            self.assertFalse(any(call.done() for call in unregistering))
            released.set()
