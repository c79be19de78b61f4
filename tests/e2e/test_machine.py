"""The routes about the machine itself."""

import urllib.parse

from harness import HostTestCase

MACHINE = "AAAAAAAA-0000-4000-8000-000000000001"
INSTANCE = "BBBBBBBB-0000-4000-8000-000000000002"
ENCRYPTION = "/api/zqm/local_encryption"


class Machine(HostTestCase):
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
