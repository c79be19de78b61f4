"""Who gets an answer."""

import base64
import hmac
import json
import time

import api_description
from harness import HostTestCase
from management_server import ManagementServer

READ = "/api/zqm/tenant_settings/enhanced_security"
PLAN = "/api/zqm/backup/plans/00000005-0000-4000-8000-000000000000"

# Every route that changes something, and a path of it.
WRITES = [
    ("POST", "/api/zqm/activity_operations/cancel"),
    ("POST", "/api/zqm/activity_operations/cancel_backups"),
    ("POST", "/api/zqm/scheduler_operations/suspend"),
    ("POST", "/api/zqm/apply_default_backup_plan"),
    ("DELETE", PLAN),
    ("POST", "/api/zqm/backup/plan_operations/run"),
    ("POST", "/api/zqm/backup/plan_operations/stop"),
    ("POST", "/api/zqm/mounted_archives/"),
    ("DELETE", "/api/zqm/mounted_archives/x"),
    ("POST", "/api/zqm/local_encryption"),
    ("DELETE", "/api/zqm/local_encryption"),
    ("POST", "/api/zqm/local_encryption/validate_password"),
    ("DELETE", "/api/zqm/dwip"),
    ("PUT", "/api/zqm/policy/v1/deployment"),
    ("PUT", "/api/zqm/state/standby"),
    ("PATCH", "/api/zqm/webcp"),
]


def encode(part):
    data = part if isinstance(part, bytes) else json.dumps(part).encode()
    return base64.urlsafe_b64encode(data).decode().rstrip("=")


def sign(key, claims, algorithm="HS256", header=None):
    text = f"{encode(header or {'alg': algorithm})}.{encode(claims)}"
    signature = b"" if algorithm == "none" else hmac.digest(key, text.encode(), "sha" + algorithm[2:])
    return f"{text}.{encode(signature)}"


class Access(HostTestCase):
    def setUp(self):
        self.host = self.start_host("--log-level", "1")

    def test_only_a_genuine_and_current_token_passes_and_none_is_logged(self):
        key = (self.host.state / "token.key").read_bytes()
        timeless = {"sub": "s", "scope": [{"tid": "t", "rn": "", "role": "agent"}]}
        claims = timeless | {"exp": int(time.time()) + 3600}
        genuine = sign(key, claims)
        self.ok(self.host.get(READ, token=genuine))

        header, _, signature = genuine.split(".")
        refused = {
            "garbage": "not-a-token",
            "another host's": self.new_host().token(":agent"),
            "changed claims": f"{header}.{encode(claims | {'sub': 'x'})}.{signature}",
            "no signature": genuine.removesuffix(signature),
            "expired": sign(key, claims | {"exp": int(time.time()) - 5}),
            "no expiry": sign(key, timeless),
            "unsigned": sign(key, claims, "none"),
            "another algorithm": sign(key, claims, "HS512"),
            "a mistyped claim": sign(key, claims | {"sub": [1]}),
            "a claim named twice": sign(key, json.dumps(claims).encode()[:-1] + b', "sub": "x"}'),
            "a critical extension": sign(key, claims, header={"alg": "HS256", "crit": ["exp"]}),
            "text after the claims": sign(key, json.dumps(claims).encode() + b" //"),
            "a second object": sign(key, json.dumps(claims).encode() + b"{}"),
            "a number JSON does not write":
                sign(key, json.dumps(claims).encode()[:-1] + b', "iat": +1}'),
            "text after the header": sign(key, claims, header=b'{"alg": "HS256"} x'),
        }
        for name, token in refused.items():
            with self.subTest(name):
                response = self.host.get(READ, token=token)
                self.assertEqual(response.status, 401)
                self.assertTrue(response.text)
        for headers in {}, {"Authorization": genuine}, {"Authorization": f"Basic {genuine}"}:
            self.assertEqual(self.host.get(READ, token=None, headers=headers).status, 401)

        log = self.host.log
        for token in genuine, *refused.values():
            for part in filter(None, token.split(".")):
                self.assertNotIn(part, log)

    def test_a_scope_text_with_a_nul_matches_nothing(self):
        key = (self.host.state / "token.key").read_bytes()
        for tenant, service, role in [("t", "protection\0x", "readonly"),
                                      ("t", "protection", "readonly\0"),
                                      ("t\0x", "protection", "readonly")]:
            claims = {"sub": "s", "exp": int(time.time()) + 3600,
                      "scope": [{"tid": tenant, "rn": service, "role": role}]}
            response = self.host.get(READ, token=sign(key, claims))
            self.assertEqual((response.status, response.text), (403, "Forbidden"),
                             repr(tenant + service + role))

    def test_a_reader_may_not_write(self):
        # The token command refuses a scope that opens no route; a token may carry one all the same.
        key = (self.host.state / "token.key").read_bytes()
        token = sign(key, {"sub": "s", "exp": int(time.time()) + 3600,
                           "scope": [{"tid": "t", "rn": "other", "role": "role", "rs": "resource"},
                                     {"tid": "t", "rn": "protection", "role": "readonly"}]})
        self.ok(self.host.get(READ, token=None, headers={"aUTHORIZATION": f"bearer {token}"}))
        for method, path in WRITES:
            with self.subTest(method=method, path=path):
                response = self.host.request(method, path, {}, token=token)
                self.assertEqual((response.status, response.text), (403, "Forbidden"))

    def test_the_document_gives_a_reader_the_routes_that_a_reader_may_use(self):
        # The routes of WRITES refuse a reader, as the test above shows; so do the hooks that the
        # agent core calls after its own registration and unregistration.
        hooks = [("POST", "/registration/post"), ("POST", "/unregistration/post")]
        for method, path in hooks:
            self.assertEqual(self.host.request(method, path, {}, token=self.host.token(
                "protection:readonly")).text, "Forbidden")
        reading = "protection:readonly"
        for_readers = {(method, path) for method, path, operation in api_description.operations()
                       if operation.get("security") != []
                       and reading not in operation["security"][0]["bearer"]}
        self.assertCountEqual(
            for_readers,
            {(method, api_description.find_path(method, path)) for method, path in WRITES + hooks})

    def test_a_remote_caller_cannot_pose_as_local(self):
        for name in "X-Remote-IP", "x-remote-ip":
            response = self.host.get(READ, source="127.0.0.2", headers={name: "127.0.0.1"})
            self.assertEqual((response.status, response.text), (403, ""))
        self.assertIn("Remote request from address 127.0.0.2 not allowed.", self.host.log)
        token = self.host.token("protection:readwrite", "policy_manager:admin")
        for method, path in [("GET", READ), ("GET", PLAN), *WRITES]:
            with self.subTest(method=method, path=path):
                response = self.host.request(method, path, {}, token=token, source="127.0.0.2")
                self.assertEqual((response.status, response.text), (403, ""))


# What a browser sends when a page of another site posts a form or fires a fetch at the host.
BROWSER = {
    "Content-Type": "text/plain;charset=UTF-8",
    "Accept": "*/*",
    "User-Agent": "Mozilla/5.0 (X11; Linux x86_64; rv:128.0) Gecko/20100101 Firefox/128.0",
    "Sec-Fetch-Dest": "empty",
    "Sec-Fetch-Mode": "no-cors",
    "Sec-Fetch-Site": "cross-site",
}


class CrossSite(HostTestCase):
    REGISTRATION = "/api/zqm/registration"

    def setUp(self):
        self.host = self.start_host("--log-level", "1", env={"OSL_SERVERLESS": "1"})
        self.server = self.enterContext(ManagementServer(None, cloud=False))
        self.local_host = f"127.0.0.1:{self.host.address[1]}"

    def registration(self, method, headers):
        body = {"environment": "onpremise", "address": self.server.address,
                "port": self.server.port, "token": "stolen"}
        return self.host.request(method, self.REGISTRATION, body, token=None,
                                 headers=BROWSER | headers)

    def test_a_page_of_another_site_reaches_no_route_without_token(self):
        attacker = "https://attacker.example"
        rebound = f"attacker.example:{self.host.address[1]}"
        cases = [
            ({"Host": self.local_host, "Origin": attacker, "Referer": attacker + "/"},
             "from origin https://attacker.example"),
            ({"Host": self.local_host, "Origin": "null"}, "from origin null"),
            # A name that the attacker points at 127.0.0.1: the page is then of the same origin.
            ({"Host": rebound, "Origin": f"http://{rebound}", "Sec-Fetch-Site": "same-origin"},
             f"for host {rebound}"),
            ({"Host": rebound, "Sec-Fetch-Site": "same-origin"}, f"for host {rebound}"),
        ]
        for headers, reason in cases:
            for method in "GET", "POST", "DELETE":
                with self.subTest(method=method, headers=headers):
                    response = self.registration(method, headers)
                    self.assertEqual((response.status, response.text), (403, ""))
            self.assertIn(f"Request {reason} not allowed: it is not a loopback one.", self.host.log)
        self.assertEqual(self.server.requests, [])

        # Neither a command-line caller nor a page that the loopback serves is turned away.
        self.assertEqual(self.host.get(self.REGISTRATION, token=None).status, 200)
        local_page = {"Host": f"localhost:{self.host.address[1]}", "Origin": "http://localhost:3000",
                      "Sec-Fetch-Site": "same-site"}
        self.assertEqual(self.registration("GET", local_page).status, 200)

    def test_a_route_with_token_still_takes_a_relayed_host(self):
        response = self.host.get(READ, headers={"Host": "relay.example", "Origin": "https://relay"})
        self.ok(response)
