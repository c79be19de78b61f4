#!/usr/bin/env python3
"""Measures what callers without a token can take from a token holder.

    bench/attacks.py [seconds [unittest's arguments]...]

Arguments after the seconds go to unittest, so that `bench/attacks.py 8 -k connection_flood` runs
that attack alone, its load pinned as in a whole run.

"bodies": under a limit of 1,024 descriptors, 2,000 connections each send a body of 1 MiB without
a token, all but its last byte, and are held open, beside 2,000 idle connections; whatever the
host closes is opened again at once. "unregistrations": 8 unregistrations without a token wait on
a management server that never answers. Throughout each, a token holder reads the account ten
times a second on a connection of its own. "token-free heads": with OSL_SERVERLESS set, 200
connections without a token each claim a body of 1 MiB for a registration and send one byte,
opened again whenever the host closes them; a token holder deploys a plan throughout, each answered
204. "connection flood": four threads open connections as fast as they can against a host bound to
200; in each of 20 rounds a token holder's second request on a kept-alive connection must be
answered, and its deployment on a new connection sent over 1.5 s, which the host may close while
the head arrives, must be answered 204 or, closed unanswered, never run: once the host has stopped,
its log holds as many deployments run as were answered. "chained heads": strangers that end each
head after 20 s together with the next request's first line (of "GET /", which no route serves), opened again whenever the host closes
them, as many as the bound, against `--max-connections 50` and then at the default bound under a
limit of 1,024 descriptors; a token holder's fresh read every 2 s for 40 s must be answered each
time. "a head that claims the whole budget":
with OSL_SERVERLESS set and `--body-limit 33554432`, one registration without a token claims
32 MiB, by its length and then chunked; a token holder's deployments must all be answered 204.
"trickled bodies": with OSL_SERVERLESS set, as many strangers as the bound each send a registration
that claims a body of 2 bytes and one byte of it, and after 20 s the last byte together with the
next such request; "heads after a token": as many connections as the bound each send one request
with a token of 3 s and then chain slow heads without one, each answered 401. Each runs against
`--max-connections 50` and then at the default bound under a limit of 1,024 descriptors; a token
holder's fresh read every 2 s for 40 s, and its read on a kept-alive connection after each, must
be answered every time. "bodies closed by the bound": with OSL_SERVERLESS set, twice as many
strangers as the bound each send a registration that claims a body of 2 bytes and one byte of it,
opened again at once whenever the host closes them, so that each newcomer closes one while its
body arrives; against the same two bounds, read as above. "bad bearer tokens": one process on each
load core reads the account on a kept-alive connection as fast as the host answers, with a token
whose signature is wrong, each answered 401; a token holder reads ten times a second throughout.
The host's peak memory must stay under 300 MiB, every read must be answered within 1 s, and over
each attack but the heads after a token, whose first reads hold a token, the host's log must grow
by less than the budgets of the lines of requests without an accepted token allow over the
attack: 288 KiB at once and 5.5 KiB a second. The host runs on the first cores (at
most four, at most half), the load on the others; a run in which the load generator was busy for
most of its time is refused. Exits with 1 when a target is missed.
"""

import concurrent.futures
import http.client
import json
import multiprocessing
import os
import pathlib
import re
import resource
import selectors
import socket
import subprocess
import sys
import tempfile
import threading
import time
import unittest

sys.dont_write_bytecode = True
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "tests/e2e"))

import harness  # noqa: E402
from management_server import ManagementServer  # noqa: E402
from story import example_policy  # noqa: E402

DESCRIPTORS = 1024
SENDERS = 2000
IDLE = 2000
BODY = 1024 * 1024
PEAK_LIMIT_KIB = 300 * 1024
ANSWER_LIMIT = 1.0
PROBE_INTERVAL = 0.1
BUSY_LIMIT = 0.8
READ = "/api/zqm/account"
REGISTRATION = "/api/zqm/registration"
DEPLOYMENT = "/api/zqm/policy/v1/deployment"
HEADS = 200
FLOOD_THREADS = 4
FLOOD_BOUND = 200
FLOOD_HELD = 500
ROUNDS = 20
SLOW_SECONDS = 1.5
SLOW_PIECES = 15
CHAINED_BOUND = 50
# No route serves it, so that the log holds the host's own lines rather than the plug-in's
# refusal of each request without a token.
CHAIN_TARGET = "/"
CHAIN_SECONDS = 20
CHAIN_PROBE_INTERVAL = 2
CHAIN_PROBES = 20
# What the host's log may take for the lines of requests without an accepted token: each budget's
# burst at once and its rate each second, the served's and the refused's, and the line a second
# that counts what they do not hold.
LOG_BURST = (256 + 32) * 1024
LOG_PER_SECOND = (4 + 1) * 1024 + 512
TRICKLE_SECONDS = 20
# A token-free registration that claims a body of 2 bytes.
TWO_BYTE_REGISTRATION = (f"POST {REGISTRATION} HTTP/1.1\r\nContent-Type: application/json\r\n"
                         f"Content-Length: 2\r\n\r\n")
TOKEN_SECONDS = 3
WHOLE_BUDGET = 32 * 1024 * 1024

# What the attacks with as many connections as the bound run against: a name, the host's options,
# the bound and the host's limit of descriptors.
BOUNDS = [
    (f"--max-connections {CHAINED_BOUND}", ("--max-connections", str(CHAINED_BOUND)),
     CHAINED_BOUND, None),
    (f"the default bound under {DESCRIPTORS} descriptors", (), DESCRIPTORS - 128, DESCRIPTORS),
]

CORES = sorted(os.sched_getaffinity(0))
HOST_CORES = CORES[:max(1, min(4, len(CORES) // 2))]
LOAD_CORES = CORES[len(HOST_CORES):] or CORES


def kib(pid, name):
    status = pathlib.Path(f"/proc/{pid}/status").read_text()
    return int(re.search(name + r":\s+(\d+)", status)[1])


def flood(address, seconds, share, counts):
    """Keeps its share of the senders and the idle connections open, each sender sending its body
    once; puts how often connections were opened and the processor time used."""
    resource.setrlimit(resource.RLIMIT_NOFILE, (resource.getrlimit(resource.RLIMIT_NOFILE)[1],) * 2)
    head = (f"POST /api/zqm/local_encryption/validate_password HTTP/1.1\r\n"
            f"Content-Type: application/json\r\nContent-Length: {BODY}\r\n\r\n").encode()
    # Short of its last byte, so that a server that reads bodies ahead holds each one whole.
    payload = memoryview(head + b" " * (BODY - 1))
    selector = selectors.DefaultSelector()
    opened = 0

    def open_one(sends):
        nonlocal opened
        connection = socket.socket()
        connection.setblocking(False)
        connection.connect_ex(address)
        opened += 1
        events = selectors.EVENT_READ | (selectors.EVENT_WRITE if sends else 0)
        selector.register(connection, events, [sends, 0])

    for number in range((SENDERS + IDLE) // share):
        open_one(number < SENDERS // share)
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        for key, events in selector.select(0.1):
            connection, state = key.fileobj, key.data
            try:
                if events & selectors.EVENT_WRITE:
                    state[1] += connection.send(payload[state[1]:state[1] + 262144])
                    if state[1] == len(payload):
                        selector.modify(connection, selectors.EVENT_READ, state)
                if events & selectors.EVENT_READ and connection.recv(65536) == b"":
                    raise ConnectionError
            except BlockingIOError:
                continue
            except OSError:
                selector.unregister(connection)
                connection.close()
                open_one(state[0])
    used = os.times()
    counts.put((opened, used.user + used.system))


def connect_sending(address, data, running):
    """A connection that has sent `data`, tried again until one is had; None once not running."""
    while running():
        try:
            connection = socket.create_connection(address)
            connection.sendall(data)
            return connection
        except OSError:
            time.sleep(0.01)
    return None


def keep_open(count, connect, running, counts, renewal=None):
    """Keeps `count` connections that `connect()` opens while `running()`, reads what they are
    answered, and opens one again at once whenever the host closes one; adds each that it opens to
    `counts`. With `renewal`, (SECONDS, DATA), each sends DATA SECONDS after it opened and again
    SECONDS after each time it sent it."""
    selector = selectors.DefaultSelector()

    def open_one():
        connection = connect()
        if connection is None:
            return
        renew_at = time.monotonic() + renewal[0] if renewal else None
        selector.register(connection, selectors.EVENT_READ, [renew_at])
        counts.append(1)

    def close(key):
        selector.unregister(key.fileobj)
        key.fileobj.close()
        open_one()

    for _ in range(count):
        open_one()
    while running():
        for key, _ in selector.select(0.1):
            try:
                if key.fileobj.recv(65536) != b"":
                    continue
            except OSError:
                pass
            close(key)
        now = time.monotonic()
        for key in list(selector.get_map().values()) if renewal else []:
            if key.data[0] <= now:
                try:
                    key.fileobj.sendall(renewal[1])
                    key.data[0] = now + renewal[0]
                except OSError:
                    close(key)
    for key in list(selector.get_map().values()):
        key.fileobj.close()


def hold_heads(address, running, counts):
    """Keeps HEADS token-free registrations open, each claiming a body of BODY and sending one
    byte; adds to `counts` each connection that it opens."""
    head = (f"POST {REGISTRATION} HTTP/1.1\r\nContent-Type: application/json\r\n"
            f"Content-Length: {BODY}\r\n\r\n{{").encode()
    keep_open(HEADS, lambda: connect_sending(address, head, running), running, counts)


def chain_heads(address, count, running, counts):
    """Keeps `count` connections without a token open, each of which ends its head CHAIN_SECONDS
    after it began together with the first line of the next request, and reads what it is
    answered; opens again at once whatever the host closes, and adds each to `counts`."""
    first_line = f"GET {CHAIN_TARGET} HTTP/1.1\r\n".encode()
    rest = b"Host: 127.0.0.1\r\n\r\n" + first_line
    keep_open(count, lambda: connect_sending(address, first_line, running), running, counts,
              renewal=(CHAIN_SECONDS, rest))


def trickle_bodies(address, count, running, counts):
    """Keeps `count` token-free registrations open, each claiming a body of 2 bytes and sending one;
    TRICKLE_SECONDS later each sends the last byte together with the next such request and its
    first byte. Opens again at once whatever the host closes, and adds each to `counts`."""
    head = TWO_BYTE_REGISTRATION
    keep_open(count, lambda: connect_sending(address, (head + "{").encode(), running), running,
              counts, renewal=(TRICKLE_SECONDS, ("}" + head + "{").encode()))


def bodies_to_close(address, count, running, counts):
    """Keeps `count` token-free registrations open, each claiming a body of 2 bytes and sending one,
    and opens one again at once whatever the host closes, so that beyond the bound each closes
    another while its body arrives; adds each to `counts`."""
    head = (TWO_BYTE_REGISTRATION + "{").encode()
    keep_open(count, lambda: connect_sending(address, head, running), running, counts)


def bad_tokens(address, token, seconds, counts):
    """Reads the account with `token` on one kept-alive connection as fast as the host answers;
    puts how many reads were answered 401 and how many otherwise."""
    refused = other = 0
    end = time.monotonic() + seconds
    connection = http.client.HTTPConnection(*address, timeout=60)
    while time.monotonic() < end:
        try:
            connection.request("GET", READ, headers={"Authorization": f"Bearer {token}"})
            response = connection.getresponse()
            response.read()
            refused, other = (refused + 1, other) if response.status == 401 else (refused,
                                                                                  other + 1)
        except OSError:
            connection.close()
            other += 1
    connection.close()
    counts.put((refused, other))


def chain_after_a_token(address, count, token, running, counts):
    """Keeps `count` connections open, each of which sends one read with `token` together with the
    first line of the next read, and then ends each head without a token CHAIN_SECONDS after it
    began together with the first line of the next. Opens again at once whatever the host closes,
    and adds each to `counts`."""
    first_line = f"GET {READ} HTTP/1.1\r\n"
    opening = (f"GET {READ} HTTP/1.1\r\nAuthorization: Bearer {token}\r\n\r\n"
               + first_line).encode()
    rest = ("Host: 127.0.0.1\r\n\r\n" + first_line).encode()
    keep_open(count, lambda: connect_sending(address, opening, running), running, counts,
              renewal=(CHAIN_SECONDS, rest))


def hold_whole_budget(address, head, running, counts):
    """Keeps one registration without a token open that claims the whole budget of bodies and
    sends one byte of it; opens it again whenever the host closes it."""
    while running():
        with socket.create_connection(address) as connection:
            connection.sendall(head)
            counts.append(1)
            connection.settimeout(0.1)
            while running():
                try:
                    if connection.recv(65536) == b"":
                        break
                except TimeoutError:
                    continue
                except OSError:
                    break


def open_connections(address, running, counts):
    """Opens connections as fast as it can, keeping the last FLOOD_HELD open."""
    held = []
    while running():
        try:
            held.append(socket.create_connection(address))
            counts.append(1)
        except OSError:
            continue
        if len(held) > FLOOD_HELD:
            held.pop(0).close()
    for connection in held:
        connection.close()


def answer_status(stream):
    """Of the next answer on a connection that stays open; the text of the failure if none."""
    line = stream.readline()
    if not line:
        return "closed by host"
    headers = http.client.parse_headers(stream)
    stream.read(int(headers.get("Content-Length", 0)))
    return int(line.split()[1])


def log_bytes(host):
    return len(host.log.encode())


class Attacks(unittest.TestCase):
    seconds = int(sys.argv[1]) if len(sys.argv) > 1 else 20

    def setUp(self):
        # Of each host, the size of its log once it had started, and when.
        self.logged = {}

    def log_grown(self, host):
        """What the host has written to its log since it started, the most that the budgets of
        the log allow for that time, and the text for the figures."""
        size, since = self.logged[host]
        grown = log_bytes(host) - size
        limit = LOG_BURST + LOG_PER_SECOND * (time.monotonic() - since)
        return grown, limit, f"the log grew by {grown / 1024:.1f} KiB of {limit / 1024:.0f} KiB"

    def start(self, *options, log_level=4, **keywords):
        folder = pathlib.Path(self.enterContext(tempfile.TemporaryDirectory()))
        host = harness.Host(folder)
        self.addCleanup(host.stop)
        host.start("--log-level", str(log_level), *options, **keywords)
        self.logged[host] = log_bytes(host), time.monotonic()
        # Threads made later inherit it.
        subprocess.run(["taskset", "-a", "-p", "-c", ",".join(map(str, HOST_CORES)),
                        str(host.process.pid)], check=True, capture_output=True)
        return host

    @staticmethod
    def read(host, token):
        """The status of the token holder's read, or the text of its failure, and its wait."""
        start = time.monotonic()
        try:
            status = host.get(READ, token=token).status
        except OSError as error:
            status = str(error)
        return status, time.monotonic() - start

    @staticmethod
    def probe(host, token, running):
        """The longest wait for an answer, and how many reads there were."""
        longest, count = 0.0, 0
        while running():
            status, waited = Attacks.read(host, token)
            if status != 200:
                raise AssertionError(f"the token holder's read got {status}")
            longest, count = max(longest, waited), count + 1
            time.sleep(max(0.0, PROBE_INTERVAL - waited))
        return longest, count

    def report(self, name, host, longest, count, busy=None):
        peak = kib(host.process.pid, "VmHWM")
        grown, limit, log = self.log_grown(host)
        load = f", the busiest load process {busy:.0%} busy" if busy is not None else ""
        print(f"\n{name}: peak {peak / 1024:.0f} MiB; {count} reads, the longest answered in "
              f"{longest * 1000:.0f} ms; {log}{load}", flush=True)
        self.assertLess(peak, PEAK_LIMIT_KIB)
        self.assertLess(grown, limit)
        self.assertLess(longest, ANSWER_LIMIT)
        if busy is not None:
            self.assertLess(busy, BUSY_LIMIT, "the load generator was the limit")

    def test_bodies_and_idle_connections_without_a_token(self):
        host = self.start(descriptors=DESCRIPTORS)
        token = host.token("protection:readonly")
        counts = multiprocessing.Queue()
        attackers = [multiprocessing.Process(target=flood, args=(
            host.address, self.seconds, len(LOAD_CORES), counts)) for _ in LOAD_CORES]
        for attacker, core in zip(attackers, LOAD_CORES):
            attacker.start()
            os.sched_setaffinity(attacker.pid, [core])
        start = time.monotonic()
        longest, count = self.probe(host, token, lambda: any(a.is_alive() for a in attackers))
        results = [counts.get() for _ in attackers]
        for attacker in attackers:
            attacker.join()
        print(f"\n{sum(opened for opened, _ in results)} connections opened in "
              f"{time.monotonic() - start:.1f} s by {len(attackers)} processes", end="")
        busiest = max(used for _, used in results) / self.seconds
        self.report("bodies", host, longest, count, busiest)

    def test_unregistrations_without_a_token_that_never_end(self):
        host = self.start(env={"OSL_SERVERLESS": "1"})
        server = self.enterContext(ManagementServer(None, cloud=False))
        registered = host.post(REGISTRATION, {
            "environment": server.environment, "address": server.address, "port": server.port,
            "login": server.login, "password": server.password}, token=None)
        self.assertEqual(registered.status, 200)
        released = threading.Event()
        server.before_request = lambda request: released.wait()
        self.addCleanup(released.set)
        token = host.token("protection:readonly")
        end = time.monotonic() + self.seconds
        with concurrent.futures.ThreadPoolExecutor(8) as pool:
            for _ in range(8):
                pool.submit(host.request, "DELETE", REGISTRATION, {}, token=None)
            longest, count = self.probe(host, token, lambda: time.monotonic() < end)
            released.set()
        self.report("unregistrations", host, longest, count)


    def deploy(self, host, token, pause=0.0):
        """Sends a plan's deployment on a new connection, in pieces with the pause between them;
        the status of its answer or why there was none, and how long that took."""
        body = json.dumps(example_policy()).encode()
        text = (f"PUT {DEPLOYMENT} HTTP/1.1\r\nAuthorization: Bearer {token}\r\n"
                f"Content-Type: application/json\r\nContent-Length: {len(body)}\r\n"
                f"Connection: close\r\n\r\n").encode() + body
        start = time.monotonic()
        try:
            with socket.create_connection(host.address, timeout=60) as connection, \
                    connection.makefile("rb") as stream:
                step = -(-len(text) // SLOW_PIECES) if pause else len(text)
                for at in range(0, len(text), step):
                    connection.sendall(text[at:at + step])
                    time.sleep(pause)
                status = answer_status(stream)
        except OSError as error:
            status = str(error)
        return status, time.monotonic() - start

    def test_token_free_heads_that_claim_bodies(self):
        host = self.start(env={"OSL_SERVERLESS": "1"})
        token = host.token("protection:readwrite")
        end = time.monotonic() + self.seconds
        counts = []
        holder = threading.Thread(target=hold_heads, args=(
            host.address, lambda: time.monotonic() < end, counts))
        holder.start()
        self.addCleanup(holder.join)
        longest, count = 0.0, 0
        while time.monotonic() < end:
            status, waited = self.deploy(host, token)
            if status != 204:
                raise AssertionError(f"the token holder's deployment got {status}")
            longest, count = max(longest, waited), count + 1
            time.sleep(max(0.0, PROBE_INTERVAL - waited))
        print(f"\n{len(counts)} token-free heads opened", end="")
        self.report("token-free heads", host, longest, count)

    def test_chained_heads(self):
        def attack(host, count, running, counts):
            chain_heads(host.address, count, running, counts)

        def probe(host, token):
            failures, longest = [], 0.0
            for _ in range(CHAIN_PROBES):
                status, waited = self.read(host, token)
                if status != 200:
                    failures.append(status)
                longest = max(longest, waited)
                time.sleep(max(0.0, CHAIN_PROBE_INTERVAL - waited))
            return failures, longest, f"{CHAIN_PROBES - len(failures)} of {CHAIN_PROBES} reads answered"

        self.against_bounds("chained heads", attack, probe)

    def test_a_head_that_claims_the_whole_budget(self):
        heads = {
            "by its length": f"Content-Length: {WHOLE_BUDGET}\r\n\r\n{{",
            "chunked": "Transfer-Encoding: chunked\r\n\r\n8\r\n{",
        }
        for name, rest in heads.items():
            with self.subTest(name):
                host = self.start("--body-limit", str(WHOLE_BUDGET), env={"OSL_SERVERLESS": "1"})
                token = host.token("protection:readwrite")
                head = (f"POST {REGISTRATION} HTTP/1.1\r\nContent-Type: application/json\r\n"
                        + rest).encode()
                end = time.monotonic() + self.seconds
                counts = []
                holder = threading.Thread(target=hold_whole_budget, args=(
                    host.address, head, lambda: time.monotonic() < end, counts))
                holder.start()
                failures, longest, count = [], 0.0, 0
                try:
                    while time.monotonic() < end:
                        status, waited = self.deploy(host, token)
                        if status != 204:
                            failures.append(status)
                        longest, count = max(longest, waited), count + 1
                        time.sleep(max(0.0, PROBE_INTERVAL - waited))
                finally:
                    holder.join()
                print(f"\na head that claims the whole budget, {name}: {count - len(failures)} of "
                      f"{count} deployments 204, the longest in {longest * 1000:.0f} ms; "
                      f"{len(counts)} heads opened", end="")
                self.assertEqual(failures, [])
                self.report(f"a head that claims the whole budget, {name}", host, longest, count)
                host.stop()

    def probe_fresh_and_kept(self, host, token):
        """A fresh read every CHAIN_PROBE_INTERVAL, CHAIN_PROBES times, each followed by a read on
        one kept-alive connection: the failures, the longest wait for a fresh read, and what was
        answered."""
        read = f"GET {READ} HTTP/1.1\r\nAuthorization: Bearer {token}\r\n\r\n".encode()
        failures, longest, kept = [], 0.0, 0
        with socket.create_connection(host.address, timeout=60) as connection, \
                connection.makefile("rb") as stream:
            for _ in range(CHAIN_PROBES):
                status, waited = self.read(host, token)
                if status != 200:
                    failures.append(f"fresh: {status}")
                longest = max(longest, waited)
                try:
                    connection.sendall(read)
                    status = answer_status(stream)
                except OSError as error:
                    status = str(error)
                if status == 200:
                    kept += 1
                else:
                    failures.append(f"kept alive: {status}")
                time.sleep(max(0.0, CHAIN_PROBE_INTERVAL - waited))
        fresh = CHAIN_PROBES - sum(f.startswith("fresh") for f in failures)
        return failures, longest, (f"{fresh} of {CHAIN_PROBES} fresh reads answered, and {kept} "
                                   f"of {CHAIN_PROBES} on the kept-alive connection")

    def against_bounds(self, name, attack, probe=None, ready=lambda: None, log_limited=True,
                       **keywords):
        """Against each of BOUNDS, runs `attack(host, count, running, counts)` with as many
        connections as the bound and, once every connection has been opened and `ready()` has
        returned, `probe(host, token)` with a reader's token (fresh and kept-alive reads unless
        given), which returns its failures, its longest wait and what was answered. There must be
        no failure and no long wait, and the log must grow by less than its budgets allow if
        `log_limited`."""
        probe = probe or self.probe_fresh_and_kept
        resource.setrlimit(resource.RLIMIT_NOFILE,
                           (resource.getrlimit(resource.RLIMIT_NOFILE)[1],) * 2)
        for bound_name, options, bound, descriptors in BOUNDS:
            with self.subTest(bound_name):
                host = self.start(*options, log_level=2, descriptors=descriptors, **keywords)
                token = host.token("protection:readonly")
                running = threading.Event()
                running.set()
                counts = []
                attacker = threading.Thread(target=attack, args=(
                    host, bound, running.is_set, counts))
                attacker.start()
                try:
                    # Until every connection has begun.
                    while len(counts) < bound:
                        time.sleep(0.1)
                    ready()
                    failures, longest, answered = probe(host, token)
                finally:
                    running.clear()
                    attacker.join()
                grown, limit, log = self.log_grown(host)
                print(f"\n{name}, {bound_name}: {answered}, the longest in "
                      f"{longest * 1000:.0f} ms; {len(counts)} connections opened; {log}; "
                      f"peak {kib(host.process.pid, 'VmHWM') / 1024:.0f} MiB", flush=True)
                self.assertEqual(failures, [])
                self.assertLess(longest, ANSWER_LIMIT)
                if log_limited:
                    self.assertLess(grown, limit)
                host.stop()

    def test_trickled_bodies(self):
        self.against_bounds(
            "trickled bodies",
            lambda host, count, running, counts: trickle_bodies(
                host.address, count, running, counts),
            env={"OSL_SERVERLESS": "1"})

    def test_bodies_closed_by_the_bound(self):
        self.against_bounds(
            "bodies closed by the bound",
            lambda host, count, running, counts: bodies_to_close(
                host.address, 2 * count, running, counts),
            env={"OSL_SERVERLESS": "1"})

    def test_bad_bearer_tokens(self):
        host = self.start()
        token = host.token("protection:readonly")
        # Of another key: its signature is wrong.
        bad = token[:-8] + ("A" * 8 if not token.endswith("A" * 8) else "B" * 8)
        counts = multiprocessing.Queue()
        attackers = [multiprocessing.Process(target=bad_tokens, args=(
            host.address, bad, self.seconds, counts)) for _ in LOAD_CORES]
        for attacker, core in zip(attackers, LOAD_CORES):
            attacker.start()
            os.sched_setaffinity(attacker.pid, [core])
        longest, count = self.probe(host, token, lambda: any(a.is_alive() for a in attackers))
        results = [counts.get() for _ in attackers]
        for attacker in attackers:
            attacker.join()
        refused, other = sum(r for r, _ in results), sum(o for _, o in results)
        print(f"\n{refused} reads with a bad token answered 401 by {len(attackers)} processes, "
              f"{other} otherwise", end="")
        self.assertEqual(other, 0)
        self.report("bad bearer tokens", host, longest, count)

    def test_heads_after_a_token(self):
        """The probes begin once every connection is open and the token has expired, while each
        connection's head without a token still arrives: until the token expires, each connection
        is a token holder's."""
        expiry = []

        def attack(host, count, running, counts):
            token = host.token("protection:readonly", options=("--expires-in", str(TOKEN_SECONDS)))
            # It is accepted through the millisecond of its expiry, which counts in whole seconds
            # from when it was made, at the latest now.
            expiry.append(time.monotonic() + TOKEN_SECONDS + 0.001)
            chain_after_a_token(host.address, count, token, running, counts)

        def token_expired():
            time.sleep(max(0.0, expiry[-1] - time.monotonic()))

        # The first read of each connection holds a token, and the host writes its line whole.
        self.against_bounds("heads after a token", attack, ready=token_expired, log_limited=False)

    def test_connection_flood(self):
        resource.setrlimit(resource.RLIMIT_NOFILE,
                           (resource.getrlimit(resource.RLIMIT_NOFILE)[1],) * 2)
        # From this level the host logs each request that the plug-in ran.
        host = self.start("--max-connections", str(FLOOD_BOUND), log_level=2)
        token = host.token("protection:readwrite")
        running = threading.Event()
        running.set()
        counts = []
        flooders = [threading.Thread(target=open_connections, args=(
            host.address, running.is_set, counts)) for _ in range(FLOOD_THREADS)]
        for flooder in flooders:
            flooder.start()
        self.addCleanup(lambda: [running.clear()] + [flooder.join() for flooder in flooders])
        read = f"GET {READ} HTTP/1.1\r\nAuthorization: Bearer {token}\r\n\r\n".encode()
        failures, longest, answered, closed = [], 0.0, 0, 0
        for _ in range(ROUNDS):
            try:
                with socket.create_connection(host.address, timeout=60) as connection, \
                        connection.makefile("rb") as stream:
                    connection.sendall(read)
                    first = answer_status(stream)
                    time.sleep(PROBE_INTERVAL)
                    connection.sendall(read)
                    second = answer_status(stream)
            except OSError as error:
                first = second = str(error)
            if (first, second) != (200, 200):
                failures.append(f"kept alive: {first}, {second}")
            status, waited = self.deploy(host, token, SLOW_SECONDS / SLOW_PIECES)
            if status == 204:
                answered += 1
                longest = max(longest, waited - SLOW_SECONDS)
            elif isinstance(status, str) and status != "timed out":
                closed += 1
            else:
                failures.append(f"sent over {SLOW_SECONDS} s: {status}")
        running.clear()
        for flooder in flooders:
            flooder.join()
        print(f"\n{len(counts)} connections opened by {FLOOD_THREADS} threads", end="")
        self.report("connection flood", host, longest, 2 * ROUNDS)
        # Its stop waits for every handler, each of which has logged its request by then.
        host.stop()
        run = len(re.findall(r"\[RestApi\] PUT " + re.escape(DEPLOYMENT) + " ", host.log))
        print(f"connection flood: of {ROUNDS} deployments sent over {SLOW_SECONDS} s, {answered} "
              f"answered 204 and {closed} closed unanswered; run {run}, so {run - answered} closed "
              f"but run", flush=True)
        self.assertEqual(failures, [])
        self.assertEqual(run, answered, "a deployment closed unanswered was run")


if __name__ == "__main__":
    os.sched_setaffinity(0, LOAD_CORES)
    unittest.main(argv=sys.argv[:1] + sys.argv[2:], verbosity=2)
