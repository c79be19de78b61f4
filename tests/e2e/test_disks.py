"""The disks route over the sample machine's item tree."""

from harness import HostTestCase

DISKS = "/api/zqm/resources/disks"


class Disks(HostTestCase):
    def test_the_sample_machine_has_two_disks_also_after_a_restart(self):
        expected = {"total": 2, "data": [
            {"diskNumber": 1, "diskModel": "Sample SSD 256G", "strid": "/dev/sda", "size": 2**38},
            {"diskNumber": 2, "diskModel": "Sample HDD 2T", "strid": "/dev/sdb", "size": 2**41},
        ]}
        host = self.start_host()
        self.assertEqual(self.ok(host.get(DISKS)), expected)
        host.restart()
        self.assertEqual(self.ok(host.get(DISKS)), expected)

    def test_a_machine_without_items_has_no_disks(self):
        host = self.new_host()
        seed = host.folder / "seed.json"
        seed.write_text("[]")
        host.start("--seed", seed)
        self.assertEqual(self.ok(host.get(DISKS)), {"total": 0, "data": []})
