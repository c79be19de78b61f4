"""A host that is killed in the middle of writing keeps every change that it has acknowledged."""

import concurrent.futures
import http.client
import itertools
import random
import re
import threading
import uuid

from harness import TIMEOUT
from story import API, DEPLOYMENT, INSTANCE, INSTANT_RUNS, StoryTestCase, example_policy

KILLS = 50


class Crashes(StoryTestCase):
    """Each writer loops until the host dies, and notes a change only once it has been answered."""

    def setUp(self):
        self.host = self.start_with_plan(*INSTANT_RUNS)
        self.administrator = self.host.token("policy_manager:admin:resource_id=" + INSTANCE)
        self.numbers = itertools.count(1)
        self.deployed, self.deleted, self.runs, self.folder = set(), set(), set(), 0

    def write_plans(self):
        kept, dropped = (str(uuid.uuid4()).upper() for _ in range(2))
        self.deploy(self.host, example_policy(id=kept))
        self.deployed.add(kept)
        self.deploy(self.host, example_policy(id=dropped))
        self.ok(self.host.delete(f"{API}/backup/plans/{dropped}"))
        self.deleted.add(dropped)

    def write_history(self):
        activity = self.run_plan(self.host)
        self.runs.add(activity)
        self.wait_for_end(self.host, activity)

    def write_registry(self):
        number = next(self.numbers)
        response = self.host.request("PATCH", f"{API}/webcp", {"MountFolder": f"/mnt/{number}"},
                                     token=self.administrator)
        self.assertEqual(response.status, 204, response.text)
        self.folder = number

    def acknowledged_of_each(self):
        return bool(self.deployed and self.deleted and self.runs and self.folder)

    def kill_while_writing(self, rounds):
        """Kills the host once the writers have finished so many rounds between them, and each
        kind of change has been acknowledged at least once, whatever the writers' speeds."""
        progress = threading.Semaphore(0)
        killed = threading.Event()

        def repeat(write):
            try:
                while True:
                    write()
                    progress.release()
            except (OSError, http.client.HTTPException):
                if not killed.is_set():
                    raise

        with concurrent.futures.ThreadPoolExecutor() as pool:
            writers = [pool.submit(repeat, write) for write in
                       (self.write_plans, self.write_plans, self.write_history, self.write_registry)]
            try:
                done = 0
                # A writer that failed ends the wait, and says why below.
                while ((done < rounds or not self.acknowledged_of_each())
                       and not any(writer.done() for writer in writers)):
                    self.assertTrue(progress.acquire(timeout=TIMEOUT), "no writer finished a round")
                    done += 1
            finally:
                killed.set()
                self.host.kill()
        for writer in writers:
            writer.result()

    def stored_folder(self):
        text = "".join(file.read_text() for file in self.host.root.rglob("*.config"))
        return max(map(int, re.findall(r"/mnt/(\d+)", text)), default=0)

    def test_nothing_acknowledged_is_lost(self):
        chance = random.Random(1)
        for _ in range(KILLS):
            self.kill_while_writing(chance.randint(1, 8))
            self.host.start(*INSTANT_RUNS)
            self.assertGreaterEqual(self.stored_folder(), self.folder)
            self.assertEqual(self.current_ids(self.host), [])

        plans = {plan["id"] for plan in self.read(self.host, "backup/plans")["data"]}
        self.assertEqual(self.deployed - plans, set())
        self.assertEqual(self.deleted & plans, set())
        for activity in self.runs:
            self.assertEqual(self.activity(self.host, activity)["state"], "completed")
        self.assertTrue(self.acknowledged_of_each())
