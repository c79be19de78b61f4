"""Registration against a management server, from the route to the wire and back."""

import concurrent.futures
import contextlib
import http.client
import json
import pathlib
import re
import sqlite3
import tempfile
import threading
import time
import urllib.parse

from harness import TIMEOUT, HostTestCase, run_host, wait_until
from management_server import (DROP, GARBAGE, GATEWAY_KEY, TENANT, Certificate, ManagementServer,
                               Redirect)

ROUTE = "/api/zqm/registration"
SERVERLESS = {"OSL_SERVERLESS": "1"}
THROUGH_CORE = ("--set", "ostrel_registration=1")
MACHINE = "AAAAAAAA-0000-4000-8000-000000000001"
CLIENTS = "/api/account_server/v2/clients"
AGENTS = "/api/resource_manager/v1/agents"
FORM = {"Content-Type": "application/x-www-form-urlencoded"}
JSON = {"Content-Type": "application/json"}
LIBCURL_HEADERS = {"Host", "Accept", "Content-Length"}


def compact(document):
    return json.dumps(document, sort_keys=True, separators=(",", ":")) + "\n"


def bearer(kind):
    return {"Authorization": f"Bearer <{kind}>"}


def grant(prefix=""):
    return (f"POST {prefix}/idp/token", FORM | {"X-Requested-With": "XMLHttpRequest"},
            f"client_id={MACHINE}&client_secret=<secret>&grant_type=client_credentials")


def deletions(prefix="", agent="access", client="registration"):
    return [(f"DELETE {prefix}{AGENTS}/{MACHINE}?force=1", bearer(agent), ""),
            (f"DELETE {prefix}{CLIENTS}/{MACHINE}", bearer(client), "")]


class RegistrationTestCase(HostTestCase):
    @classmethod
    def setUpClass(cls):
        folder = pathlib.Path(cls.enterClassContext(tempfile.TemporaryDirectory()))
        cls.certificate = Certificate(folder)

    def setUp(self):
        self.cloud = self.enterContext(ManagementServer(self.certificate, cloud=True))
        self.local = self.enterContext(ManagementServer(self.certificate, cloud=False))
        self.host = self.new_host()
        self.restart()

    def tearDown(self):
        self.host.stop()
        log = self.host.log
        for server in self.cloud, self.local:
            for secret in [server.password.partition("=")[2], *server.issued,
                           *server.agent_secrets.values()]:
                self.assertNotIn(secret, log)

    def restart(self, *options, env=SERVERLESS):
        self.host.restart("--log-level", "1", "--ca-file", self.certificate.file, *options, env=env)

    def register(self, server, **fields):
        return self.send(self.registration(server, **fields))

    def registration(self, server, **fields):
        """A field that is None is left out."""
        body = {"environment": server.environment, "address": server.address, "port": server.port,
                "login": server.login, "password": server.password,
                "apigw_pinnedpubkey": self.certificate.pin} | fields
        return {name: value for name, value in body.items() if value is not None}

    def send(self, body, method="POST", token=None):
        """Without a token, as the machine's tools send it."""
        return self.host.request(method, ROUTE, body, token=token)

    def unregister(self, **fields):
        return self.send(fields, "DELETE")

    def done(self, response, status=200):
        self.assertEqual((response.status, response.text), (status, ""))

    def refused(self, response, status, code, text=""):
        """`code` may be a tuple: codes that follow one another in the chain."""
        self.assertEqual(response.status, status, response.text)
        codes = code if isinstance(code, tuple) else (code,)
        self.assertIn("+".join(f"0x{each:08x}" for each in codes), response.json["serCode"])
        self.assertIn(json.dumps(text)[1:-1], response.text)

    def registered_at(self):
        status = self.ok(self.host.get(ROUTE, token=None))
        return status["address"], status["port"]

    def setting(self, key):
        """Stops the host."""
        self.host.stop()
        [database] = self.host.state.glob("*.db")
        with contextlib.closing(sqlite3.connect(database)) as connection:
            return dict(connection.execute("SELECT key, value FROM settings")).get(key)

    def wire(self, server):
        """The requests since the last call, with each secret replaced by its kind."""
        def mask(text):
            text = text.replace(server.password.partition("=")[2], "<password>")
            return re.sub(r"[a-z]+-[0-9a-f]{24}", lambda m: f"<{server.issued[m[0]]}>", text)
        return [(request.line,
                 {name: mask(value) for name, value in request.headers.items()
                  if name not in LIBCURL_HEADERS},
                 mask(request.body)) for request in server.take_requests()]

    def lines(self, server):
        return [request.line for request in server.take_requests()]

    def write_registry(self, name, content):
        path = self.host.root / f"etc/Brenvik/{name}.config"
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(f'<registry name="{name}">{content}</registry>')


class Direct(RegistrationTestCase):
    PASSWORD_FORM = "grant_type=password&password=p%20%26ss%3d<password>&username=ann%2b1%40example.com"

    def registration_requests(self, server, prefix, tenant, transient):
        agent = server.agents[MACHINE]
        self.assertTrue(agent["name"] and agent["communication"]["zmq"]["pubKey"])
        return [
            (f"POST {prefix}{CLIENTS}",
             JSON | bearer("user") | ({"X-Apigw-Tenant-Id": tenant} if tenant else {}),
             compact({"client_id": MACHINE, "tenant_id": tenant, "type": "agent",
                      "data": {"agent_type": "zqm", "hostname": agent["name"],
                               "is_transient": transient},
                      "token_endpoint_auth_method": "client_secret_basic"})),
            grant(prefix),
            (f"GET {prefix}/api/account_server/v2/tenants/{tenant or TENANT}"
             "?embed_owner_login=true&embed_path=true", bearer("access"), ""),
            (f"POST {prefix}{AGENTS}", JSON | bearer("access"),
             compact({"communication": agent["communication"], "id": MACHINE, "type": "agent",
                      "name": agent["name"], "tenantId": tenant or TENANT}))]

    def test_in_the_cloud_until_unregistered_after_a_restart(self):
        status = self.ok(self.host.get(ROUTE + "/", token=None))
        self.assertEqual(status | {"agents": None}, {
            "address": "", "port": 0, "id": MACHINE, "agents": None,
            "version": {"installation_time": 1700000000, "major": 1, "minor": 0, "build": 100}})
        self.restart("--set", "account_server/header_origin=https://console")
        # The service's transport carries it, to which the pin means nothing.
        self.done(self.register(self.cloud, address=self.cloud.address + "/",
                                apigw_pinnedpubkey="sha256//wrong"))
        port = self.cloud.port
        self.assertEqual([request.headers["Host"] for request in self.cloud.requests],
                         [f"127.0.0.1:{port}"] + [f"localhost:{port}"] * 6)
        self.assertEqual(self.wire(self.cloud), [
            ("GET /api/1/accounts?login=ann%2B1%40example.com", {}, ""),
            ("POST /api/idp/v1/token", FORM, "client_id=gwpaxtDzrky&" + self.PASSWORD_FORM),
            ("POST /api/2/idp/token", FORM | {"Origin": "https://console"}, self.PASSWORD_FORM),
            *self.registration_requests(self.cloud, "/qn", "", False)])
        self.assertIn(f"https://localhost:{port}/api/1/rpc/",
                      (self.host.root / "etc/Brenvik/Ormindel.config").read_text())
        self.assertIn(f"zmq.host='gateway.example' zmq.port=7771 zmq.public_key='{GATEWAY_KEY}'",
                      self.host.log)
        self.assertEqual(self.registered_at(), ("https://localhost", port))
        self.assertEqual(self.setting("tenant/path"), f"/root/parent/{TENANT}/")

        self.restart()
        self.assertEqual(self.registered_at(), ("https://localhost", port))
        self.done(self.unregister(), 204)
        self.assertEqual(self.wire(self.cloud), [grant("/qn"), *deletions("/qn")])
        self.restart()
        self.assertEqual(self.registered_at(), ("", 0))
        self.refused(self.unregister(), 404, 404, "Agent is not registered.")

    def test_without_a_token_it_logs_the_lines_that_it_logs_with_one(self):
        def lines(log):
            """The lines without their times, threads and other numbers, in the order of their
            text, and without the data and the TLS records of each transfer, which differ from one
            transfer to the next."""
            return sorted(re.sub(r"[0-9]+", "N", line.partition(" ")[2])
                          for line in log.splitlines()
                          if not re.search(r" curl: (<=|=>|==) ", line))

        holder = self.host.token("protection:readwrite")
        for level in "2", "1":
            with self.subTest(level=level):
                self.host.restart("--log-level", level, "--ca-file", self.certificate.file,
                                  env=SERVERLESS)
                # The first after a start logs once what later ones find.
                self.done(self.register(self.cloud))
                self.done(self.unregister(), 204)
                logged = []
                for token in holder, None:
                    start = len(self.host.log)
                    self.done(self.send(self.registration(self.cloud), token=token))
                    self.done(self.send({}, "DELETE", token=token), 204)
                    logged.append(lines(self.host.log[start:]))
                self.assertIn("saving zmq.host=", "".join(logged[1]))
                self.assertNotIn("held back", "".join(logged[1]))
                self.assertEqual(logged[1], logged[0])

    def test_a_flood_of_refusals_at_the_door_leaves_a_registration_its_record(self):
        """From several callers at once, refused for their token, their Host or their Origin: over
        5 s, what the flood logs grows the log by at most 64 KiB, as the budget of the refused
        allows, and a registration without a token, once the flood is counted, logs its record
        whole."""
        refusals = [
            ("/api/zqm/account", lambda port: {"Authorization": "Bearer bad.token.signature"}, 401),
            (ROUTE, lambda port: {"Host": f"attacker.example:{port}"}, 403),
            (ROUTE, lambda port: {"Origin": "https://attacker.example"}, 403),
        ]
        for path, headers_for, status in refusals:
            self.restart()  # With both budgets full.
            headers = headers_for(self.host.address[1])
            with self.subTest(headers=headers):
                self.flood_then_register(path, headers, status)
            self.done(self.unregister(), 204)

    def flood_then_register(self, path, headers, status):
        begin, began = len(self.host.log), time.monotonic()
        flooding = threading.Event()
        flooding.set()

        def flood():
            connection = http.client.HTTPConnection(*self.host.address, timeout=TIMEOUT)
            with contextlib.closing(connection):
                while flooding.is_set():
                    connection.request("GET", path, headers=headers)
                    response = connection.getresponse()
                    response.read()
                    self.assertEqual(response.status, status)

        with concurrent.futures.ThreadPoolExecutor(4) as pool:
            callers = [pool.submit(flood) for _ in range(4)]
            try:
                # A caller that stopped raises what stopped it.
                wait_until(lambda: "host: held back " in self.host.log[begin:]
                           or any(caller.done() and caller.result() for caller in callers))
                self.done(self.register(self.local))
                log = self.host.log
                start = "[RestApi][AgentRegistration] status: running, agentType"
                self.assertIn(start, log[begin:], "the registration's record is written")
                first = log.index(start, begin)
                last = log.index("rest_api: [RestApi] POST /api/zqm/registration", first)
                record = log[log.rindex("\n", 0, first) + 1:log.index("\n", last) + 1]
                for line in "saving zmq.host='", "status: success.", "curl: [", "Recv header":
                    self.assertIn(line, record)
                self.assertNotIn("held back", record)
                while time.monotonic() - began < 5:
                    self.assertTrue(all(caller.running() for caller in callers))
                    time.sleep(0.05)
            finally:
                flooding.clear()
            for caller in callers:
                caller.result()
        grown = len(self.host.log[begin:].encode()) - len(record.encode())
        self.assertLess(grown, 64 * 1024)
        self.assertRegex(self.host.log[begin:], r"host: held back [0-9]+ lines of [0-9]+ requests "
                                                r"without an accepted token since the last such "
                                                r"line: rest_api: ")

    def test_a_regional_server_without_https_is_sent_nothing(self):
        self.done(self.register(self.cloud))
        self.cloud.take_requests()
        plain = self.enterContext(ManagementServer(None, cloud=True))
        for regional in f"http://u:secret@localhost:{plain.port}", f"localhost:{plain.port}":
            self.cloud.regional = regional
            shown = regional.replace("secret", "***")
            self.refused(self.register(self.cloud), 502, 502,
                         f"The regional server '{shown}' does not use HTTPS")
            self.assertEqual(self.lines(self.cloud),
                             [f"GET /api/1/accounts?login={urllib.parse.quote(self.cloud.login)}"])
        self.assertEqual(plain.requests, [])
        self.assertNotIn("secret", self.host.log)
        self.assertEqual(self.registered_at(), ("https://localhost", self.cloud.port))

    def test_the_account_lookup_follows_no_redirect_to_another_server(self):
        """Whoever answered it would be sent the password."""
        elsewhere = self.enterContext(ManagementServer(self.certificate, cloud=True,
                                                       login=self.cloud.login,
                                                       password=self.cloud.password))
        lookup = f"/api/1/accounts?login={urllib.parse.quote(self.cloud.login)}"
        there = f"https://localhost:{elsewhere.port}{lookup}"
        for redirect in [Redirect(there), Redirect(there, (lookup,)), Redirect(there, ("",)),
                         Redirect("", (there,)), Redirect(f"https://localhost:{self.cloud.port}")]:
            with self.subTest(redirect):
                self.cloud.fail(0, redirect)
                self.refused(self.register(self.cloud), 500, (0x2470001, 0x2470009),
                             "Refused to follow a redirect to another origin: https://localhost:")
                self.assertEqual(self.lines(self.cloud), [f"GET {lookup}"])
        self.assertEqual(elsewhere.requests, [])
        self.cloud.fail(0, Redirect(lookup))
        self.done(self.register(self.cloud))
        self.assertEqual(self.lines(self.cloud)[:2], [f"GET {lookup}"] * 2)

    def test_on_premises_with_a_forward_proxy_and_the_legacy_clean_up(self):
        self.restart("--set", "jvr=1", "--set", "components/agent_registration=0")
        proxy_file = self.host.root / "opt/brenvik/var/ostrel/forward-proxy.yaml"
        proxy_file.parent.mkdir(parents=True)
        self.write_registry("ostrel", '<value name="path" type="TString">"/bin/echo"</value>')
        self.local.gateway = f"tcp://gateway.example:{self.local.port}"
        self.done(self.register(self.local, address="HTTPS://127.0.0.1", tenant_id="t2",
                                transient=True))
        self.assertEqual(self.wire(self.local), [
            ("POST /idp/token", FORM, self.PASSWORD_FORM),
            (f"GET {AGENTS}/{MACHINE}/tenant", bearer("user"), ""),
            *self.registration_requests(self.local, "", "t2", True)])
        self.assertIn(f"zmq.host='127.0.0.1' zmq.port={self.local.port}", self.host.log)
        self.assertIn("127.0.0.1", proxy_file.read_text())
        self.assertIn("output: reload", self.host.log)

        self.done(self.unregister(skip_vdl_registration=True), 204)
        self.assertEqual(self.wire(self.local), [grant(), deletions()[1]])
        self.assertIn("using legacy method", self.host.log)
        self.assertEqual(self.registered_at(), ("", 0))

    def test_an_on_premise_server_is_trusted_only_as_the_request_says(self):
        unpinned = {"apigw_pinnedpubkey": None}
        plain = self.enterContext(ManagementServer(None, cloud=False))
        for server, fields, status, code in [
                (self.local, unpinned, 500, 0x226003C),
                (self.local, unpinned | {"apigw_verify_ca_sys": True}, 500, 0x226003C),
                (self.local, {"apigw_pinnedpubkey": "sha256//" + "A" * 43 + "="}, 500, 0x226005A),
                (plain, {}, 500, (0x2470001, 0x2260001)),
                (plain, {"address": "127.0.0.1"}, 503, 0x2260023)]:
            with self.subTest(fields):
                self.refused(self.register(server, **fields), status, code)
                self.assertEqual(server.requests, [])
        by_bundle = unpinned | {"apigw_verify_ca_bundle": True}
        self.assertEqual(self.register(self.local, **by_bundle).status, 500)
        self.write_registry("Global", '<key name="Tls"><value name="CACertificatesLocation" '
                            f'type="TString">"{self.certificate.file}"</value></key>')
        self.done(self.register(self.local, **by_bundle))
        self.done(self.register(self.local, address="127.0.0.1"))
        self.local.take_requests()
        self.done(self.register(self.local, address="127.0.0.1", update=True))
        self.assertEqual(self.local.requests, [])  # It is registered there already.
        self.done(self.register(plain, address="ann@127.0.0.1", **unpinned))
        self.assertEqual(self.local.clients, {})
        self.assertIn("zmq.host='gateway.example'", self.host.log)  # That address does not parse.

    def test_the_log_warns_of_the_system_certificates_only_where_they_are_trusted(self):
        warning = "the system's certificates are trusted"
        for fields in {}, {"apigw_pinnedpubkey": None, "apigw_verify_ca_sys": True}:
            self.register(self.local, **fields)
            self.assertNotIn(warning, self.host.log, fields)
        self.register(self.local, apigw_pinnedpubkey=None)
        self.assertIn(warning, self.host.log)

    def test_a_move_leaves_nothing_at_the_old_server_and_survives_its_loss(self):
        self.done(self.register(self.cloud))
        for old, prefix, new in (self.cloud, "/qn", self.local), (self.local, "", self.cloud):
            old.take_requests()
            self.done(self.register(new))
            self.assertEqual(self.wire(old), [grant(prefix), *deletions(prefix)])
            self.assertEqual((old.clients, old.agents, list(new.agents)), ({}, {}, [MACHINE]))
            self.assertEqual(self.registered_at()[1], new.port)
        self.cloud.close()
        self.done(self.register(self.local))
        self.assertEqual(self.registered_at(), (self.local.address, self.local.port))

    def test_an_update_registers_only_at_a_new_address_and_keeps_the_tenant(self):
        self.done(self.send({"update": True}))
        self.done(self.register(self.local, tenant_id="t2"))
        self.local.take_requests()
        self.done(self.send({"update": True}))
        self.done(self.register(self.local, update=True))
        self.assertEqual(self.local.requests, [])

        self.done(self.register(self.local, update=True, address="https://localhost"))
        self.assertEqual(self.wire(self.local)[2:], [
            grant(), deletions()[1], *self.registration_requests(self.local, "", "t2", False)])
        self.assertEqual(self.registered_at(), ("https://localhost", self.local.port))

    def test_an_update_repairs_the_settings_of_a_cloud_registration(self):
        self.done(self.register(self.cloud))
        self.restart("--set", "registration/address=", "--set", "registration/port=")
        self.done(self.send({"update": True, "environment": "cloud"}))
        self.assertEqual(self.registered_at(), ("https://localhost", self.cloud.port))

    def test_a_client_that_the_machine_has_forgotten_is_replaced_once(self):
        create = f"POST /qn{CLIENTS}"
        by_token = {"login": None, "token": self.cloud.issue("user")}
        self.cloud.clients[MACHINE] = {}
        self.cloud.fail(1, 403)
        self.refused(self.register(self.cloud, **by_token), 409, 409, "Agent is already registered.")
        self.cloud.take_requests()
        self.done(self.register(self.cloud, **by_token))
        wire = self.wire(self.cloud)
        self.assertEqual((wire[0][0], wire[1:3], wire[3][0]),
                         (create, deletions("/qn", "user", "user"), create))

    def test_each_spoiled_request_is_answered_and_the_next_attempt_succeeds(self):
        client = "Registration of client failed: "
        shared = [client, "Exchange client secret to token failed with body: ",
                  "Getting tenant info is failed. Body: ",
                  "Registration of agent in VDL failed. Body: "]
        token = "Getting token failed: "
        for server, texts in [
                (self.cloud, ["Resolving of regional server address is failed. Body: ",
                              "Getting refresh token failed: ", token, *shared]),
                (self.local, [token, "Get tenant of agent in VDL failed. Body: ", *shared])]:
            for index, text in enumerate(texts):
                for fault, expected in [(502, (502, 502, text + "refused")),
                                        (DROP, (503, 0x5C, "Server unavailable.")),
                                        (GARBAGE, (500, 500, "Json parsing failed. Body: <garb"))]:
                    with self.subTest(environment=server.environment, text=text, fault=fault):
                        server.fail(index, fault)
                        self.refused(self.register(server), *expected)
                        self.assertEqual(self.registered_at(), ("", 0))
                        self.done(self.register(server))
                        self.done(self.unregister(), 204)
                        self.assertEqual((server.clients, server.agents), ({}, {}))

    def test_a_refusal_keeps_the_earlier_registration_and_a_lost_connection_does_not(self):
        self.done(self.register(self.local))
        self.refused(self.register(self.local, password="wrong"), 401, 401, "Getting token failed")
        self.refused(self.register(self.cloud, login=None, token="stale", environment="moon"), 400, 2,
                     "Environment 'moon' is unknown.")
        self.refused(self.register(self.cloud, login=None), 400, 400, 'One of fields "login" or')
        self.refused(self.register(self.cloud, environment=""), 403, 2, "'' is forbidden.")
        self.restart("--set", "registration/forbid_environment=cloud")
        self.refused(self.register(self.cloud), 403, 2, "Environment 'cloud' is forbidden.")
        self.assertEqual(self.registered_at(), (self.local.address, self.local.port))

        self.local.fail(0, DROP)
        self.refused(self.register(self.local), 503, 0x2260034)
        self.assertEqual(self.registered_at(), ("", 0))
        self.refused(self.register(self.local, token="stale"), 401, 401, "token are incorrect")
        self.done(self.register(self.local))

    def test_outside_text_is_logged_escaped_and_a_password_is_never_shown(self):
        forged = "\r\n2026-12-28T00:00:00.000 I 1 forged line"
        self.refused(self.register(self.cloud, environment="moon" + forged), 400, 2,
                     f"Environment 'moon{forged}' is unknown.")
        self.refused(self.register(self.local, login="ann" + forged, password="wrong"), 401, 401)
        log = self.host.log
        self.assertNotIn("\n2026-12-28T00:00:00.000", log)
        self.assertIn("Environment 'moon\\r\\n2026-12-28T00:00:00.000 I 1 forged line'", log)
        self.assertIn("resolving token for: 'ann\\r\\n2026", log)

        address = self.local.address.replace("://", "://agent:secret@")
        self.done(self.register(self.local, address=address))
        self.assertEqual(self.registered_at(), (address.replace("secret", "***"), self.local.port))
        self.restart()
        self.assertEqual(self.setting("registration/address"), address)
        self.assertNotIn("secret", self.host.log)

    def test_a_failed_unregistration_can_be_repeated(self):
        self.done(self.register(self.local))
        for body in None, [], {"skip_vdl_registration": 1}:
            self.assertEqual(self.send(body, "DELETE").status, 500)
        for index, fault, expected in [
                (0, 502, (502, 502, "Exchange client secret")),
                (1, 404, (404, 404, "Unregistration of agent in VDL failed. Body: refused")),
                (2, 403, (403, 403, "Unregistration of client failed: refused")),
                (2, DROP, (503, 0x5C))]:
            self.local.fail(index, fault)
            self.refused(self.unregister(), *expected)
            self.assertEqual(self.registered_at()[1], self.local.port)
        self.local.take_requests()
        self.done(self.unregister(), 204)  # The dropped request has removed the client.
        self.assertEqual(self.wire(self.local), [grant()])

        self.restart("--set", f"registration/address={self.local.address}")
        self.done(self.unregister(), 204)
        self.assertEqual((self.local.requests, self.registered_at()), ([], ("", 0)))

    def test_a_second_registration_is_turned_away_while_the_first_waits(self):
        arrived, release = threading.Event(), threading.Event()
        self.local.before_request = lambda _: (arrived.set(), release.wait(TIMEOUT))
        with concurrent.futures.ThreadPoolExecutor() as pool:
            first = pool.submit(self.register, self.local)
            try:
                self.assertTrue(arrived.wait(TIMEOUT))
                self.refused(self.register(self.cloud), 409, 0x2900003, "Another registration")
                self.assertEqual(self.registered_at(), ("", 0))
            finally:
                release.set()
            self.done(first.result())
        self.refused(self.send({}), 500, 2, 'Field "environment" is required.')
        self.done(self.register(self.cloud, address="https://ann:hush-hush@127.0.0.1", login=None,
                                token=self.cloud.issue("user")))
        self.assertNotIn("hush", self.host.log)


class AgentCore(RegistrationTestCase):
    def test_it_registers_by_each_kind_of_credentials_renews_and_unregisters(self):
        self.restart(*THROUGH_CORE)
        self.done(self.unregister())
        self.done(self.send({"update": True}))
        self.refused(self.register(self.cloud, login="nobody"), 500, 404, "Resolving of regional")
        self.cloud.take_requests()
        self.local.fail(0, DROP)
        self.refused(self.register(self.local), 503, 0x294005B, "Server unavailable.")

        create = f"POST /qn{AGENTS}"
        account = "GET /api/1/accounts?login=" + urllib.parse.quote(self.cloud.login)
        refresh = {"login": None, "refresh_token": self.cloud.issue("refresh"), "client_id": "c"}
        for fields, lines in [(refresh | {"token": self.cloud.issue("user")}, [create]),
                              (refresh, ["POST /qn/idp/token", create]),
                              ({"refresh_token": "r"}, [account, "POST /api/2/idp/token", create])]:
            self.done(self.register(self.cloud, **fields))
            self.assertEqual(self.lines(self.cloud), lines)

        self.restart()
        self.assertEqual(self.registered_at(), ("https://localhost", self.cloud.port))
        self.assertEqual(self.host.get("/api/zqm/links/login_page").text,
                         f"https://localhost:{self.cloud.port}/qn")
        self.done(self.send({"update": True}))
        self.done(self.unregister())
        self.assertEqual(self.lines(self.cloud), [create, deletions("/qn")[0][0]])
        self.assertEqual(self.registered_at(), ("", 0))

    def test_an_update_hands_a_direct_registration_over(self):
        self.done(self.register(self.cloud))
        self.restart(*THROUGH_CORE)
        self.refused(self.send({"update": True}), 404, 404, "Exchange client secret")
        self.cloud.take_requests()
        self.done(self.send({"update": True, "environment": "cloud"}))
        wire = self.wire(self.cloud)
        self.assertEqual((wire[0], wire[1][:2]),
                         (grant("/qn"), (f"POST /qn{AGENTS}", JSON | bearer("access"))))

    def test_the_hooks_take_over_its_registration_and_drop_it(self):
        self.restart(env={})
        self.assertEqual(self.host.get(ROUTE).status, 404)
        self.assertEqual(self.host.get("/registration/pre", token=None).status, 401)
        self.assertEqual(self.host.post("/registration/post").status, 500)
        key = self.ok(self.host.get("/registration/pre", source="127.0.0.2"))["zmq_agent_public_key"]

        self.restart(*THROUGH_CORE)
        self.done(self.register(self.local, skip_vdl_registration=True))
        self.assertEqual(self.local.agents[MACHINE]["communication"]["zmq"]["pubKey"], key)
        self.assertNotIn("zmq.host", self.host.log)

        self.restart("--set", "registration/address=", env={})
        self.done(self.host.post("/registration/post"))
        self.assertIn("[Registration] saving zmq.host='gateway.example'", self.host.log)
        self.assertIn("asked to synchronise", self.host.log)
        self.assertIsNone(self.ok(self.host.get("/unregistration/pre")))
        self.assertEqual(self.setting("registration/address"), self.local.address)
        self.restart(env={})
        self.assertIsNone(self.ok(self.host.post("/unregistration/post")))
        self.assertEqual(self.setting("registration/address"), "")

    def test_it_forwards_to_its_own_server_or_else_to_the_preset_one(self):
        self.assertNotEqual(run_host("--state", self.host.folder / "other", "--listen=127.0.0.1:0",
                                     "--management-server", "nowhere").returncode, 0)
        url = f"{self.cloud.address}:{self.cloud.port}"
        self.restart("--management-server", url, *THROUGH_CORE)
        self.assertEqual(self.host.get("/api/zqm/links/registration_server").text, url)
        for server, token in (self.cloud, {}), (self.local, bearer("user")):
            if token:
                self.done(self.register(server))
            self.assertEqual(self.host.post("/api/zqm/apply_default_backup_plan", {}).status, 200)
            self.assertEqual(self.wire(server)[-1][:2], (
                "POST /qn/api/vdl/resource_operations/apply_default_backup_plan", JSON | token))
