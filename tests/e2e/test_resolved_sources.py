"""A deployed plan's sources, resolved over the sample machine's item tree."""

from story import API, PLAN, StoryTestCase, example_policy

SOURCES = f"backup/plans/{PLAN}/resolved_sources"


class ResolvedSources(StoryTestCase):
    def test_the_example_policy_covers_every_volume(self):
        host = self.start_with_plan()
        # The second is named by its mount point, the third by the better of its two routes.
        self.assertEqual(self.read(host, SOURCES),
                         {"sources": ["sda/sda1", "/", "sdb/sdb1"], "exclusions": None})

    def test_single_items_are_listed_in_the_order_of_the_plan(self):
        host = self.start_host()
        items = [("2", "disk"), ("unplugged", "volume"), ("2-2", "free_space"), ("1-1", "volume")]
        self.deploy(host, example_policy(
            sources=[{"id": name, "itemType": f"zqm::disk::{kind}"} for name, kind in items]))
        self.assertEqual(self.read(host, SOURCES)["sources"],
                         ["sdb/sdb1", "Disks/sdb/Unallocated", "sda/sda1"])

    def test_an_unknown_plan_is_the_failure_of_the_store(self):
        response = self.start_host().get(f"{API}/{SOURCES}")
        self.assertEqual((response.status, response.json["serCode"]),
                         (500, "0x00fc0038+0x00fc0038"))
