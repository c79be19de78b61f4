#!/usr/bin/env python3
"""Measures whether the release host's memory, threads and descriptors stay flat.

    bench/footprint.py [requests]

It sends requests that store nothing, good and bad, from 64 connections, and samples the process
after a warm-up and after each tenth of them. Exits with 1 when a target is missed.
"""

import os
import pathlib
import re
import subprocess
import sys
import time
import unittest

sys.dont_write_bytecode = True
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "tests/e2e"))

from story import API, PLAN, SOURCE_ID, StoryTestCase

IDLE_LIMIT_KIB = 64 * 1024
GROWTH_LIMIT = 1.05
# The asynchronous service lets its idle threads go after 30 seconds.
SETTLING_SECONDS = 35

REQUESTS = [("GET", path, "") for path in (
    "account", "activities/current", "activities/last_finished", "activities/unknown", "resources",
    "resources/disks", f"resources/{SOURCE_ID}/recoverypoints", "resources/bad/recoverypoints",
    "links/login_page", "scheduler/state", "information", "backup/plans", f"backup/plans/{PLAN}",
    f"backup/plans/{PLAN}/resolved_sources", "backup/plans/unknown", "backup/statuses",
    "mounted_archives", "file_system", "local_encryption", "no_such_route",
)] + [
    ("POST", "local_encryption/validate_password", '{"password": "Correct-horse-battery-9"}'),
    ("PUT", "policy/v1/deployment", "{not JSON"),
    ("POST", "mounted_archives/", '{"archivePath": "/backups/Unknown.kzrx"}'),
    ("PATCH", "webcp", "{}"),
]


def sample(pid):
    status = pathlib.Path(f"/proc/{pid}/status").read_text()
    memory, threads = (int(re.search(name + r":\s+(\d+)", status)[1]) for name in ("VmRSS", "Threads"))
    return memory, threads, len(list(pathlib.Path(f"/proc/{pid}/fd").iterdir()))


def descriptors_readable(pid):
    """The host keeps itself out of core dumps, so only root may list its descriptors."""
    return os.access(f"/proc/{pid}/fd", os.R_OK | os.X_OK)


class Footprint(StoryTestCase):
    total = int(sys.argv[1]) if len(sys.argv) > 1 else 1_000_000

    def load(self, host, script, count):
        """Sends at least that many requests, and returns how many it were."""
        sent = 0
        while sent < count:
            output = subprocess.check_output(
                ["wrk", "--threads=2", "--connections=64", "--duration=2s", "--timeout=60s",
                 f"--script={script}", "http://%s:%d" % host.address], text=True)
            self.assertNotIn("Socket errors", output)
            sent += int(re.search(r"(\d+) requests in", output)[1])
        return sent

    def report(self, label, host):
        figures = sample(host.process.pid)
        print("%-22s %7d KiB %4d threads %4d descriptors" % (label, *figures), flush=True)
        return figures

    def runTest(self):
        host = self.start_with_backup()
        # The bad requests would fill the disk with their log.
        host.restart("--log-level", "4", discard_log=True)
        if not descriptors_readable(host.process.pid):
            self.fail("the host's descriptors are readable by root only: run this as root")
        idle = self.report("idle", host)

        headers = '{Authorization = "Bearer %s"}' % host.token("protection:readwrite")
        rows = "".join(f"wrk.format('{method}', '{API}/{path}', {headers}, '{body}'),"
                       for method, path, body in REQUESTS)
        script = host.folder / "requests.lua"
        script.write_text(f"function init() all = {{{rows}}} n = 0 end\n"
                          "function request() n = n % #all + 1 return all[n] end\n")

        self.load(host, script, self.total // 5)
        time.sleep(SETTLING_SECONDS)
        warm = self.report("after the warm-up", host)
        sent = 0
        while sent < self.total:
            sent += self.load(host, script, self.total // 10)
            self.report(f"{sent} requests", host)
        time.sleep(SETTLING_SECONDS)
        end = self.report("settled", host)

        self.assertLess(max(idle[0], end[0]), IDLE_LIMIT_KIB)
        self.assertLessEqual(end[0], warm[0] * GROWTH_LIMIT)
        self.assertLessEqual(end[1], warm[1])
        self.assertLessEqual(end[2], warm[2])


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], defaultTest="Footprint")
