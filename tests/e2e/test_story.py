"""Deploying, running, following, cancelling and deleting plans."""

import concurrent.futures

from harness import wait_until
from story import (API, CANCEL, DEPLOYMENT, ENDLESS_RUNS, INSTANCE, INSTANT_RUNS, PLAN, RUN,
                   SOURCE_ID, STOP, StoryTestCase, example_policy)

OTHER_ID = "EEEEEEEE-0000-4000-8000-000000000005"

EXAMPLE_PLAN = {
    "backupType": "machines", "editable": False, "enabled": 1, "id": PLAN, "isDefault": False,
    "name": "Daily", "origin": "local", "scheme": {"type": "simple"},
    "options": {
        "backupOptions": {"archiveProtection": {"algorithm": "none", "usePassword": False}}},
    "sources": {"data": [{"displayName": "host1", "id": SOURCE_ID}]},
}


class Story(StoryTestCase):
    def test_from_deployment_to_deletion(self):
        host = self.start_with_plan(*ENDLESS_RUNS)
        self.check_plan_is_listed(host)
        self.assert_has(self.plan_status(host), lastStatus="not_run", planId=PLAN)
        stopped = self.run_and_follow(host)
        self.stop_run(host, stopped)
        self.run_and_cancel(host)

        host.restart("--run-seconds", "0.2")  # While the cancellation's retry is pending.
        self.check_plan_is_listed(host)
        self.assert_has(self.activity(host, stopped), state="completed", isCanceled=True)
        finished = self.run_to_end(host)

        host.kill()
        host.start()
        self.assert_has(self.plan_status(host), lastStatus="ok")
        self.delete_plan(host, finished)

    def check_plan_is_listed(self, host):
        self.assertEqual(self.read(host, "backup/plans"), {"data": [EXAMPLE_PLAN], "total": 1})
        self.assertEqual(self.read(host, f"backup/plans/{PLAN}"), {"data": [EXAMPLE_PLAN]})

    def run_and_follow(self, host):
        run = self.run_plan(host)
        self.assert_has(self.activity(host, run), state="running", backupPlanId=PLAN,
                        backupPlanName="Daily", source="disks", isCanceled=False,
                        instanceId=INSTANCE, resourceName="host1", isRootActivity=True)
        root, child = self.current_ids(host)
        self.assertEqual(root, run)
        self.assert_has(self.activity(host, child), parentActivityId=run, isRootActivity=False)
        again = host.post(RUN, {"planId": PLAN})
        self.assertEqual((again.status, again.json), (409, {"activityID": run}))
        return run

    def stop_run(self, host, run):
        command = self.ok(host.post(STOP, {"planId": PLAN}))["activityID"]
        self.assert_has(self.activity(host, command), state="completed", isCanceled=False)
        self.assert_has(self.activity(host, run), state="completed", isCanceled=True)
        self.assertEqual(self.current_ids(host), [])
        self.assert_has(self.plan_status(host), lastStatus="error")

    def run_and_cancel(self, host):
        run = self.run_plan(host)
        results = [{"error": None, "id": each} for each in self.current_ids(host)]
        self.assertEqual(len(results), 2)
        self.assertEqual(self.ok(host.post(CANCEL)), results)
        self.assert_has(self.activity(host, run), state="completed", isCanceled=True)
        self.assertEqual(self.recovery_points(host), [])

    def run_to_end(self, host):
        run = self.run_plan(host)
        activity = self.wait_for_end(host, run)
        self.assert_has(activity, status="ok", isCanceled=False, progress=activity["progressTotal"])
        self.assertEqual(self.read(host, "activities/last_finished")["data"], [activity])
        self.assert_has(self.plan_status(host), lastStatus="ok", completionResult=None,
                        lastFinishTime=activity["finishTime"])
        self.assert_has(self.read(host, "resources")["data"][0],
                        lastBackupTime=activity["finishTime"])
        (point,) = self.recovery_points(host)
        self.assert_has(point, sliceKey="local:/backups/Daily.kzrx", locationId="local:/backups/",
                        location="Backups", backupPlan="Daily", archiveType=2, dataSize=1024,
                        itemSliceName="Backup 1",
                        availableActions=["delete", "downloadFiles", "export", "restoreDisks",
                                          "restoreFiles", "runAsVm", "searchFiles", "validate"])
        return run

    def delete_plan(self, host, finished):
        command = self.ok(host.delete(f"{API}/backup/plans/{PLAN}"))["activityID"]
        self.assert_has(self.activity(host, command), state="completed", status="ok")
        self.assertEqual(self.read(host, "backup/plans"), {"total": 0})
        self.assertEqual(self.read(host, "backup/statuses"), {"total": 0})
        self.assert_has(self.activity(host, finished), source="")
        self.assertEqual(len(self.recovery_points(host)), 1)


class Runs(StoryTestCase):
    def test_what_a_caller_sends_cannot_forge_a_log_line(self):
        host = self.start_with_plan("--log-level", "1", *INSTANT_RUNS)
        forged = "\r\n2026-12-28T00:00:00.000 E 1 rest_api: forged\x1b[8m"
        run = self.ok(host.post(RUN, {"planId": PLAN, "triggeredBy": "user" + forged,
                                      "backupType": "full" + forged}))["activityID"]
        self.wait_for_end(host, run)
        self.ok(host.post(STOP, {"planId": PLAN + forged}))
        log = host.log
        self.assertNotIn("\n2026-12-28T00:00:00.000", log)
        self.assertNotIn("\x1b", log)
        shown = "\\r\\n2026-12-28T00:00:00.000 E 1 rest_api: forged\\x1B[8m"
        for line in (", user" + shown, "(unable to convert full" + shown, f"planID={PLAN}{shown}"):
            self.assertIn(line, log)

    def test_a_run_reports_progress(self):
        host = self.start_with_plan("--run-seconds", "100")
        run = self.run_plan(host)
        wait_until(lambda: self.activity(host, run)["progress"] > 0)

    def test_a_run_that_the_host_does_not_survive_has_failed(self):
        host = self.start_with_plan(*ENDLESS_RUNS)
        for end in (host.kill, host.stop):
            with self.subTest(end.__name__):
                run = self.run_plan(host)
                end()
                host.start(*ENDLESS_RUNS)
                self.assert_has(self.activity(host, run), state="completed", status="error",
                                isCanceled=False)
                self.assertEqual(self.current_ids(host), [])
                self.assert_has(self.plan_status(host), lastStatus="error")
        self.assertEqual(self.recovery_points(host), [])

    def test_an_update_keeps_the_status_and_each_run_adds_a_recovery_point(self):
        host = self.start_with_backup()
        self.deploy(host, example_policy(enabled=False) | {"state": "updating"})
        self.assertEqual(self.read(host, "backup/plans")["data"], [EXAMPLE_PLAN | {"enabled": 0}])
        self.assert_has(self.plan_status(host), lastStatus="ok")
        self.wait_for_end(host, self.run_plan(host))
        self.assertEqual(len({point["sliceKey"] for point in self.recovery_points(host)}), 2)

    def test_removing_a_plan_cancels_its_run(self):
        host = self.start_with_plan(*ENDLESS_RUNS)
        run = self.run_plan(host)
        self.deploy(host, {"state": "removing", "subject": {"id": PLAN}})
        self.assert_has(self.activity(host, run), state="completed", isCanceled=True)
        self.assertEqual(self.read(host, "backup/statuses"), {"total": 0})
        self.assertEqual(host.post(RUN, {"planId": PLAN}).status, 404)
        self.ok(host.post(STOP, {"planId": PLAN}))
        self.ok(host.delete(f"{API}/backup/plans/no-guid"))

    def test_a_centralized_plan_runs_by_its_central_id_and_is_only_a_plan(self):
        host = self.start_host(*ENDLESS_RUNS)
        legacy = {"__tp": 16, "__tr": {"Is": "DMS::Cache::Slice"},
                  "__vl": {"CentralizedProtectionPlan": {"__tp": 12, "__vl": OTHER_ID}}}
        self.deploy(host, example_policy(origin="central", legacyPlan=legacy))
        run = self.ok(host.post(RUN, {"centralizedPlanId": OTHER_ID}))["activityID"]
        self.assert_has(self.activity(host, run), backupPlanId=PLAN, centralizedPlanId=OTHER_ID)
        self.assertEqual(self.recovery_points(host), [])

    def test_the_retry_cancels_a_backup_that_starts_later(self):
        host = self.start_with_plan(*ENDLESS_RUNS)
        self.run_plan(host)
        _, backup = self.current_ids(host)
        self.assertEqual(self.ok(host.post(f"{CANCEL}_backups")), [{"error": None, "id": backup}])
        self.assert_has(self.wait_for_end(host, self.run_plan(host)), isCanceled=True)


class BadRequests(StoryTestCase):
    def test_they_are_refused_and_change_nothing(self):
        host = self.start_with_backup()
        paths = ("backup/plans", "backup/statuses", "activities/current",
                 "activities/last_finished", f"resources/{SOURCE_ID}/recoverypoints")
        before = [self.read(host, path) for path in paths]
        wrapped, not_a_plan = "0x02900003+", "0x02900003+0x02c3000a"
        for path, body, status, codes in (
            (DEPLOYMENT, "{", 400, wrapped + "0x02900001"),
            (DEPLOYMENT, [], 400, wrapped + "0x02900002"),
            (DEPLOYMENT, {}, 400, "0x00000190"),
            (DEPLOYMENT, example_policy() | {"state": "Adding"}, 400, "0x00000190"),
            (DEPLOYMENT, {"state": 5}, 400, ""),
            (DEPLOYMENT, {"state": "removing", "subject": [PLAN]}, 400, wrapped + "0x02900002"),
            (DEPLOYMENT, {"state": "removing", "subject": {"id": [PLAN]}}, 400, ""),
            (DEPLOYMENT, {"state": "adding", "subject": "plan"}, 500, not_a_plan),
            (DEPLOYMENT, example_policy(sources=[5]), 500, not_a_plan),
            (DEPLOYMENT, example_policy(updatedAt=5), 500, not_a_plan),
            (RUN, "", 400, "0x02900001"),
            (RUN, [PLAN], 400, "0x02900002"),
            (RUN, {"planId": 5}, 400, ""),
            (RUN, {"planId": PLAN, "triggeredBy": []}, 400, ""),
            (RUN, {"planId": PLAN, "backupType": 1}, 400, ""),
            (RUN, {"planId": "no-guid"}, 404, "0x00000194"),
            (RUN, {"planId": PLAN, "centralizedPlanId": ""}, 404, "0x00000194"),
            (RUN, {"centralizedPlanId": OTHER_ID}, 500, "0x00fc0038"),
            (STOP, "nonsense", 400, "0x02900001"),
            (STOP, {"planId": {}}, 400, ""),
        ):
            with self.subTest(path=path, body=body):
                response = host.request("PUT" if path == DEPLOYMENT else "POST", path, body)
                self.assertEqual(response.status, status, response.text)
                if codes:
                    self.assertEqual(response.json["serCode"][:len(codes)], codes)
                else:
                    self.assertIn("Type is not convertible to string", response.text)
        self.assertEqual([self.read(host, path) for path in paths], before)


class Concurrency(StoryTestCase):
    def test_deployments_runs_cancellations_and_lists_at_once(self):
        host = self.start_with_plan("--run-seconds", "0.02")
        plans = [PLAN, OTHER_ID]

        def work(number):
            plan = plans[number % len(plans)]
            for _ in range(8):
                self.deploy(host, example_policy(id=plan))
                self.assertIn(host.post(RUN, {"planId": plan}).status, (200, 409))
                for path in ("activities/current", "backup/plans", "activities/last_finished"):
                    self.read(host, path)
                self.ok(host.post((CANCEL, f"{CANCEL}_backups", STOP)[number % 3], {"planId": plan}))

        with concurrent.futures.ThreadPoolExecutor(6) as pool:
            list(pool.map(work, range(6)))
        wait_until(lambda: not self.current_ids(host))
        host.restart(*INSTANT_RUNS)
        self.assertEqual(self.read(host, "backup/plans")["total"], len(plans))
        self.assertEqual(self.read(host, "backup/statuses")["total"], len(plans))
