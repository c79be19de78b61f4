"""The steps of a backup plan's life on the sample machine, for tests to string together.

    class Example(StoryTestCase):
        def test_something(self):
            host = self.start_with_backup()  # The example plan has run once.
"""

import json

from harness import SOURCE_DIR, HostTestCase, wait_until

API = "/api/zqm"
MACHINE = "AAAAAAAA-0000-4000-8000-000000000001"
INSTANCE = "BBBBBBBB-0000-4000-8000-000000000002"
PLAN = "CCCCCCCC-0000-4000-8000-000000000003"
SOURCE_ID = f"phm.{MACHINE}@{INSTANCE}.disks.{MACHINE}"

# Options for runs that outlast any test, and for runs that end at once.
ENDLESS_RUNS = ("--run-seconds", "3600")
INSTANT_RUNS = ("--run-seconds", "0")

DEPLOYMENT = f"{API}/policy/v1/deployment"
RUN = f"{API}/backup/plan_operations/run"
STOP = f"{API}/backup/plan_operations/stop"
CANCEL = f"{API}/activity_operations/cancel"


def example_policy(**subject):
    """The example of the documentation, with some members of its subject replaced."""
    policy = json.loads((SOURCE_DIR / "docs/example-policy.json").read_text())
    policy["subject"] |= subject
    return policy


class StoryTestCase(HostTestCase):
    def read(self, host, path):
        return self.ok(host.get(f"{API}/{path}"))

    def assert_has(self, document, **members):
        self.assertEqual({name: document.get(name, "<missing>") for name in members}, members)

    def deploy(self, host, policy=None):
        response = host.put(DEPLOYMENT, policy or example_policy())
        self.assertEqual((response.status, response.text), (204, ""))
        self.assertNotIn("Content-Type", response.headers)

    def run_plan(self, host, plan=PLAN):
        """The id of the run's activity."""
        body = {"planId": plan, "triggeredBy": "user", "backupType": "incremental"}
        return self.ok(host.post(RUN, body))["activityID"]

    def activity(self, host, activity_id):
        (activity,) = self.read(host, f"activities/{activity_id}")["data"]
        return activity

    def current_ids(self, host):
        return [activity["id"] for activity in self.read(host, "activities/current")["data"]]

    def wait_for_end(self, host, activity_id):
        wait_until(lambda: self.activity(host, activity_id)["state"] == "completed")
        return self.activity(host, activity_id)

    def plan_status(self, host):
        (status,) = self.read(host, "backup/statuses")["data"]
        return status

    def recovery_points(self, host):
        return self.read(host, f"resources/{SOURCE_ID}/recoverypoints")["data"]

    def start_with_plan(self, *options):
        host = self.start_host(*options)
        self.deploy(host)
        return host

    def start_with_backup(self, *options):
        host = self.start_with_plan(*INSTANT_RUNS, *options)
        self.assert_has(self.wait_for_end(host, self.run_plan(host)), status="ok")
        return host
