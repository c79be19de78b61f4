"""The routes that need no object store."""

import datetime
import time

from harness import HostTestCase

SCHEDULER_STATE = "/api/zqm/scheduler/state"
SUSPEND = "/api/zqm/scheduler_operations/suspend"
ENHANCED_SECURITY = "/api/zqm/tenant_settings/enhanced_security"


class Routes(HostTestCase):
    def test_enhanced_security_follows_a_setting_that_outlives_a_restart(self):
        host = self.start_host()
        self.assertEqual(self.ok(host.get(ENHANCED_SECURITY)), {"enabled": False})
        host.restart("--set", "tenant/enhanced_security=1")
        host.restart()
        self.assertEqual(self.ok(host.get(ENHANCED_SECURITY)), {"enabled": True})

    def test_a_suspension_survives_a_crash_until_it_is_lifted(self):
        host = self.start_host()
        before = time.time()
        self.assertIsNone(self.ok(host.post(SUSPEND + "/?timeout=3600")))
        host.kill()
        host.start(env={"TZ": "XXX-5:30"})
        until = datetime.datetime.fromisoformat(self.ok(host.get(SCHEDULER_STATE))["suspendedUntil"])
        self.assertEqual(until.utcoffset(), datetime.timedelta(hours=5, minutes=30))
        self.assertTrue(before - 1 <= until.timestamp() - 3600 <= time.time() + 1, until)

        self.ok(host.post(SUSPEND))
        self.assertEqual(self.ok(host.get(SCHEDULER_STATE)),
                         {"suspendedUntil": "1970-01-01T00:00:00.000Z"})

    def test_remote_management_can_be_deactivated_again(self):
        host = self.start_host()
        for _ in range(2):
            self.assertIsNone(self.ok(host.delete("/api/zqm/dwip")))

    def test_a_password_is_judged_and_not_logged(self):
        host = self.start_host("--log-level", "1")
        path = "/api/zqm/local_encryption/validate_password"
        self.assertEqual(self.ok(host.post(path, {"password": "correct horse 42!"})), {
            "weaknesses": ["upperCaseLetterIsAbsent"],
            "complexity": "satisfactory",
            "is_password_valid": True})
        refused = host.post(path, ["correct horse"])
        self.assertEqual((refused.status, refused.json["serCode"]), (400, "0x02900003+0x02900002"))
        self.assertNotIn("horse", host.log)
