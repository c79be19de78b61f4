"""The routes about the machine itself."""

import urllib.parse

from story import INSTANCE, MACHINE, StoryTestCase

MOUNTS = "/api/zqm/mounted_archives"
ENCRYPTION = "/api/zqm/local_encryption"


class Machine(StoryTestCase):
    def test_a_new_state_folder_shows_the_sample_machine(self):
        host = self.start_host()
        self.assertEqual(self.ok(host.get("/api/zqm/information")), {
            "agents": [{"id": "{BA262882-C484-479A-8D07-B0EAC55CE27B}", "name": "Agent for Linux",
                        "version": "1.0.100"}],
            "product": "UNKNOWN",
            "vdl": {"id": MACHINE, "host": "", "ip": "", "port": -1, "version": ""}})
        self.assertEqual(self.ok(host.get("/api/zqm/account")), {"userName": ""})

        [resource] = self.ok(host.get("/api/zqm/resources"))["data"]
        self.assertEqual((resource["id"], resource["hostId"]), (INSTANCE, MACHINE))
        self.assertEqual(resource["details"]["os"]["family"], "Linux")
        self.assertEqual(resource["details"]["hardware"]["memorySize"], 8 << 30)

        for path in ("activities/current", "activities/last_finished", "resources/disks",
                     "scheduler/state", "backup/plans", "backup/statuses", "mounted_archives",
                     "file_system", "local_encryption", "tenant_settings/enhanced_security"):
            self.read(host, path)
        self.assertEqual(host.get("/api/zqm/links/login_page").status, 200)
        for path, text in [("information/product_id", "QD"), ("links/registration_server", "")]:
            response = host.get("/api/zqm/" + path)
            self.assertEqual((response.status, response.headers["Content-Type"], response.text),
                             (200, "text/plain", text))

    def test_a_folder_is_listed(self):
        host = self.start_host()
        folder = host.folder / "é 100%"
        (folder / "sub").mkdir(parents=True)
        (folder / ".hidden").write_text("12345")

        def browse(path):
            return host.get("/api/zqm/file_system?path=" + urllib.parse.quote(str(path), safe=""))

        self.assertEqual(self.ok(browse(folder)), [
            {"name": ".hidden", "isHidden": 1, "size": 5, "type": 1},
            {"name": "sub", "isHidden": 0, "size": 0, "type": 2}])
        self.assertEqual(self.ok(browse(folder / "sub")), [])
        self.assertEqual(browse(folder / "missing").status, 404)
        self.assertEqual([entry["name"] for entry in self.ok(browse(""))], ["/"])

    def test_the_encryption_password_is_kept_and_never_shown(self):
        host = self.start_host("--log-level", "1")
        password, weak = "Correct-horse-battery-9", "Short-horse-9"

        def is_set():
            return self.ok(host.get(ENCRYPTION))["is_password_set"]

        self.assertTrue(self.ok(host.post(ENCRYPTION + "/validate_password",
                                          {"password": password}))["is_password_valid"])
        self.assertFalse(is_set())
        self.assertIsNone(self.ok(host.post(ENCRYPTION, {"password": password})))

        refusal = host.post(ENCRYPTION, {"password": weak})
        self.assertEqual(refusal.status, 400)
        self.assertEqual(refusal.json["serCode"], "0x02900003+0x029a000e")
        self.assertEqual(refusal.json["context"]["weaknesses"], ["shortPassword"])
        self.assertNotIn(weak, refusal.text)
        self.assertEqual(host.post(ENCRYPTION, {"password": ""}).status, 400)

        host.kill()
        self.assert_nowhere_on_disk(host, password, weak)
        host.start()
        self.assertTrue(is_set())
        for _ in range(2):
            self.assertIsNone(self.ok(host.delete(ENCRYPTION)))
            self.assertFalse(is_set())

    def test_only_an_administrator_of_this_instance_changes_the_control_panel(self):
        host = self.start_host()

        def patch(scope, **settings):
            return host.request("PATCH", "/api/zqm/webcp", settings, token=host.token(scope)).status

        def is_written():
            return any(b"/mnt/panel" in file.read_bytes() for file in host.root.rglob("*.config"))

        own = "policy_manager:admin:resource_id=" + INSTANCE.lower()
        for scope, status in [("protection:readwrite:resource_id=" + INSTANCE, 403),
                              ("policy_manager:admin:resource_id=" + MACHINE, 401),
                              ("policy_manager:admin", 401)]:
            self.assertEqual(patch(scope, MountFolder="/mnt/panel"), status, scope)
        self.assertEqual(patch(own, MountFolder="/mnt/panel", MountMethod="loop"), 400)
        self.assertFalse(is_written())
        self.assertEqual(patch(own, MountFolder="/mnt/panel"), 204)
        self.assertTrue(is_written())

    def test_a_recovery_point_is_mounted_listed_and_unmounted(self):
        host = self.start_with_backup("--log-level", "1")
        [point] = self.recovery_points(host)
        backup = {"archivePath": point["sliceKey"].removeprefix("local:"), "strid": "1",
                  "backupId": "DDDDDDDD-0000-4000-8000-000000000004",
                  "archivePassword": "archive-secret", "password": "location-secret"}

        def mounted():
            return self.ok(host.get(MOUNTS))["mount_points"]

        for letter in "FG":
            self.assertEqual(self.ok(host.post(MOUNTS + "/", backup)), {"mountedLetter": letter})
        for path in ("/backups/Other.kzrx", "/other/Daily.kzrx"):
            unknown = host.post(MOUNTS + "/", backup | {"archivePath": path})
            self.assertEqual(unknown.json["serCode"], "0x029a0007+0x029a0004")
            self.assertNotIn("secret", unknown.text)

        host.kill()
        self.assert_nowhere_on_disk(host, "archive-secret", "location-secret")
        host.start()
        self.assertEqual(mounted(), ["F", "G"])
        self.assertIsNone(self.ok(host.delete(MOUNTS + "/F")))
        self.assertEqual(mounted(), ["G"])
        for unknown in ("F", "", "GG"):
            self.assertEqual(host.delete(f"{MOUNTS}/{unknown}").status, 404)
        self.assertEqual(self.ok(host.post(MOUNTS + "/", backup)), {"mountedLetter": "F"})

    def test_standby_is_entered_unless_an_add_on_objects(self):
        host = self.start_host()
        request = ("/api/zqm/state/standby", {"standby": True})
        self.assertEqual(self.ok(host.put(*request)), {"standby": True})
        host.restart("--set", "standby/issues=A restore is pending.")
        self.assertEqual(self.ok(host.put(*request)), {"standby": False})
        self.assertIn("A restore is pending.", host.log)
