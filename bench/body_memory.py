#!/usr/bin/env python3
"""Measures the release host's peak memory under the largest bodies that it accepts.

    bench/body_memory.py [rounds]

64 clients each send the largest accepted body, flat and nested, to a route without a token and
to one with a token, while 8 other clients read the plans. The host's peak memory must stay under
1 GiB, every reader must be answered, and the host must serve as before afterwards. It then shows
what one body of 16 MiB costs when the host is told to take it. Exits with 1 when a target is
missed.
"""

import concurrent.futures
import pathlib
import re
import sys
import tempfile
import threading
import time
import unittest

sys.dont_write_bytecode = True
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "tests/e2e"))

import harness  # noqa: E402

BODY_LIMIT = 1024 * 1024
PEAK_LIMIT_KIB = 1024 * 1024
SENDERS = 64
READERS = 8
NO_TOKEN = ("DELETE", "/api/zqm/registration")
WITH_TOKEN = ("POST", "/api/zqm/local_encryption/validate_password")
PLANS = "/api/zqm/backup/plans"


def flat(size):
    """An array of as many numbers as fit."""
    return ("[" + ",".join(["0"] * ((size - 1) // 2)) + "]")[:size - 1] + "]"


def nested(size, depth=900):
    """Objects in objects, the innermost holding a flat array that fills the rest."""
    head, tail = '{"a":' * depth, "}" * depth
    return head + flat(size - len(head) - len(tail)) + tail


def kib(pid, name):
    status = pathlib.Path(f"/proc/{pid}/status").read_text()
    return int(re.search(name + r":\s+(\d+)", status)[1])


class BodyMemory(unittest.TestCase):
    rounds = int(sys.argv[1]) if len(sys.argv) > 1 else 3

    def start(self, *options):
        folder = pathlib.Path(self.enterContext(tempfile.TemporaryDirectory()))
        host = harness.Host(folder)
        self.addCleanup(host.stop)
        host.start("--log-level", "4", *options, env={"OSL_SERVERLESS": "1"})
        return host

    @staticmethod
    def send(host, route, body, token):
        connection = harness.http.client.HTTPConnection(*host.address, timeout=harness.TIMEOUT)
        try:
            headers = {"Authorization": f"Bearer {token}"} if token else {}
            connection.request(*route, body, headers)
            response = connection.getresponse()
            response.read()
            return response.status
        finally:
            connection.close()

    def test_64_largest_bodies_with_readers(self):
        host = self.start()
        token = host.token("protection:readwrite")
        idle = kib(host.process.pid, "VmRSS")
        bodies = [flat(BODY_LIMIT), nested(BODY_LIMIT)]
        self.assertEqual([len(body) for body in bodies], [BODY_LIMIT] * 2)
        self.assertEqual(self.send(host, NO_TOKEN, bodies[0] + " ", None), 413)

        done = threading.Event()
        answers = []

        def read():
            while not done.is_set():
                answers.append(self.send(host, ("GET", PLANS), None, token))

        def write(number):
            statuses = []
            for round_ in range(self.rounds):
                body = bodies[(number + round_) % 2]
                route, bearer = (NO_TOKEN, None) if number % 2 else (WITH_TOKEN, token)
                statuses.append(self.send(host, route, body, bearer))
            return statuses

        start = time.monotonic()
        with concurrent.futures.ThreadPoolExecutor(SENDERS + READERS) as pool:
            readers = [pool.submit(read) for _ in range(READERS)]
            statuses = [status for each in pool.map(write, range(SENDERS)) for status in each]
            done.set()
            for reader in readers:
                reader.result()
        seconds = time.monotonic() - start
        peak = kib(host.process.pid, "VmHWM")

        print(f"\nidle {idle} KiB, peak {peak} KiB with {len(statuses)} bodies of {BODY_LIMIT} "
              f"bytes from {SENDERS} clients in {seconds:.1f} s; {len(answers)} reads, "
              f"statuses {sorted(set(statuses))} and {sorted(set(answers))}", flush=True)
        self.assertLess(peak, PEAK_LIMIT_KIB)
        self.assertTrue(answers)
        self.assertEqual(set(answers), {200})
        self.assertNotIn(413, statuses)
        self.assertEqual(self.send(host, ("GET", PLANS), None, token), 200)

    def test_what_one_body_of_16_mib_costs(self):
        size = 16 * BODY_LIMIT
        host = self.start("--body-limit", str(size))
        token = host.token("protection:readwrite")
        for name, body in ("flat", flat(size)), ("nested", nested(size)):
            for route, bearer in (NO_TOKEN, None), (WITH_TOKEN, token):
                host.restart("--log-level", "4", "--body-limit", str(size),
                             env={"OSL_SERVERLESS": "1"})
                before = kib(host.process.pid, "VmHWM")
                status = self.send(host, route, body, bearer)
                growth = kib(host.process.pid, "VmHWM") - before
                print(f"{name:6} {route[1]:45} {status}: peak grew by {growth} KiB", flush=True)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
