"""Many clients at once send good and bad requests to every route.

What counts is that each gets an answer, and that the host ends cleanly without reporting a fault.
ZQM_SOAK_ROUNDS makes each client go through the routes more than once.
"""

import concurrent.futures
import contextlib
import copy
import http.client
import json
import os
import random

import api_description
from harness import TIMEOUT
from management_server import ManagementServer
from story import API, INSTANCE, PLAN, SOURCE_ID, StoryTestCase, example_policy

CLIENTS = 64
ROUNDS = int(os.environ.get("ZQM_SOAK_ROUNDS", 1))
OTHER_PLAN = "EEEEEEEE-0000-4000-8000-000000000005"

# None of these is a text that could name a server or a folder.
WRONG_VALUES = [None, True, -1, 2**64, 1.5e300, [], [[0]], {}, {"__tp": 15, "__vl": 1}]
WRONG_BYTES = [b"", b"{", b"[]", b"null", b"\xff\xfe\x00", b"[" * 5000, b'{"a": "\\ud800"}']
WRONG_IDS = ["", "%00", "%ff%fe", "%5B%5B", "phm..", "x" * 2000]


def common_requests(folder):
    """(method, path with {} for its id, id, body)"""
    reads = ["account", "activities/current", "activities/last_finished", "resources",
             "resources/disks", "links/login_page", "links/registration_server", "scheduler/state",
             "information", "information/product_id", "backup/plans", "backup/statuses",
             "mounted_archives", "local_encryption", "tenant_settings/enhanced_security"]
    password = {"password": "Correct-horse-battery-9"}
    rows = [("GET", path, None, None) for path in reads] + [
        ("GET", "activities/{}", PLAN, None),
        ("GET", "resources/{}/recoverypoints", SOURCE_ID, None),
        ("GET", "backup/plans/{}", PLAN, None),
        ("GET", "backup/plans/{}/resolved_sources", PLAN, None),
        ("GET", f"file_system?path={folder}/{{}}", "state", None),
        ("PUT", "policy/v1/deployment", None, example_policy(id=OTHER_PLAN)),
        ("DELETE", "backup/plans/{}", OTHER_PLAN, None),
        ("POST", "backup/plan_operations/run", None, {"planId": PLAN, "triggeredBy": "user"}),
        ("POST", "backup/plan_operations/stop", None, {"planId": PLAN}),
        ("POST", "activity_operations/cancel", None, None),
        ("POST", "activity_operations/cancel_backups", None, None),
        ("POST", "scheduler_operations/suspend?timeout={}", "60", None),
        ("POST", "apply_default_backup_plan?language={}", "en", None),
        ("POST", "mounted_archives/", None, {"archivePath": "/backups/Daily.kzrx", "strid": "1"}),
        ("DELETE", "mounted_archives/{}", "F", None),
        ("POST", "local_encryption", None, password),
        ("POST", "local_encryption/validate_password", None, password),
        ("DELETE", "local_encryption", None, None),
        ("DELETE", "dwip", None, None),
        ("PUT", "state/standby", None, {"standby": True}),
        ("PATCH", "webcp", None, {"EnableWebcp": True, "MountMethod": "nbd"}),
    ]
    return [(method, f"{API}/{path}", *rest) for method, path, *rest in rows]


def spoil(document, chance):
    """A copy in which one value, at any depth, is of the wrong kind."""
    spoiled = parent = copy.deepcopy(document)
    while True:
        key = chance.choice(list(parent) if isinstance(parent, dict) else range(len(parent)))
        if not isinstance(parent[key], (dict, list)) or not parent[key] or chance.random() < 0.2:
            parent[key] = chance.choice(WRONG_VALUES)
            return spoiled
        parent = parent[key]


class Soak(StoryTestCase):
    def run_client(self, host, token, requests, seed):
        chance = random.Random(seed)
        connection = http.client.HTTPConnection(*host.address, timeout=TIMEOUT)
        with contextlib.closing(connection):
            for method, path, good_id, document in chance.sample(requests * ROUNDS,
                                                                 len(requests) * ROUNDS):
                fault = chance.choice([None, None, None, "input", "input", "bytes", "token"])
                if fault == "input" and document:
                    document = spoil(document, chance)
                body = json.dumps(document).encode() if document is not None else None
                target = path.format(chance.choice(WRONG_IDS) if fault == "input" else good_id)
                connection.request(
                    method, target, chance.choice(WRONG_BYTES) if fault == "bytes" else body,
                    {"Authorization": "Bearer " + (token[:-9] if fault == "token" else token)})
                response = connection.getresponse()
                api_description.check(method, target, response.status,
                                      response.getheader("Content-Type"),
                                      response.read().decode(errors="replace"))
                if fault == "token" and not path.startswith(f"{API}/registration"):
                    self.assertEqual(response.status, 401, path)

    def soak(self, host, more_requests):
        requests = common_requests(host.folder) + more_requests
        token = host.token("protection:readwrite", "policy_manager:admin:resource_id=" + INSTANCE,
                           options=["--expires-in=86400"])
        with concurrent.futures.ThreadPoolExecutor(CLIENTS) as pool:
            list(pool.map(lambda seed: self.run_client(host, token, requests, seed), range(CLIENTS)))
        self.assert_has(self.read(host, f"backup/plans/{PLAN}")["data"][0], name="Daily")

    def setUp(self):
        self.server = self.enterContext(ManagementServer(None, cloud=False))
        self.host = self.start_with_backup()
        self.options = ("--log-level=3", "--run-seconds=0.05",
                        f"--management-server={self.server.address}:{self.server.port}")

    def test_beside_an_agent_core(self):
        self.host.restart(*self.options)
        self.soak(self.host, [("GET", "/registration/pre", None, None),
                              ("POST", "/registration/post", None, None),
                              ("GET", "/unregistration/pre", None, None),
                              ("POST", "/unregistration/post", None, None)])

    def test_serverless(self):
        self.host.restart(*self.options, env={"OSL_SERVERLESS": "1"})
        registration = {name: getattr(self.server, name)
                        for name in ("environment", "address", "port", "login", "password")}
        self.soak(self.host, [("GET", f"{API}/registration", None, None),
                              ("POST", f"{API}/registration", None, registration),
                              ("DELETE", f"{API}/registration", None, {"force": True})])
