"""docs/openapi.yaml describes each route that the plug-in registers, and nothing else, and the
answers that surprise a new user.

That the answers fit it is checked by every other test, through the harness.
"""

import datetime
import json
import pathlib
import re
import tempfile
import unittest

import api_description
from harness import SOURCE_DIR
from management_server import Certificate, ManagementServer
from story import (API, DEPLOYMENT, INSTANCE, INSTANT_RUNS, PLAN, SOURCE_ID, StoryTestCase,
                   example_policy)

# The numbers that the plug-in logs for the methods of its routes.
METHODS = {0: "GET", 2: "POST", 3: "PUT", 4: "DELETE", 15: "PATCH"}
_REGISTERED = re.compile(r"\[RestApi\] Register (\d+) (\S+) Sync(Constraints)?HandlerRoutine$",
                         re.MULTILINE)
UNKNOWN_PLAN = "EEEEEEEE-0000-4000-8000-000000000009"
NULL_GUID = "00000000-0000-0000-0000-000000000000"
# Forms of a time that the host does not read, though a lenient reader would.
OTHER_FORMS = ("2024-01-01T24:00:00Z", "2024-01-01T25:00:00Z", "2024-01-01T00:60:00Z",
               "2024-01-01T00:00:60Z", "2024-01-01T23:59:61Z", "2024-01-01T00:00:00+02:00",
               "2024-01-01T00:00Z", "2024-01-01 00:00:00Z", "2024-01-01t00:00:00Z",
               "2024-01-01T00:00:00z", "2024-01-01Z", "2024-01-01x", "20240101", "2024-1-01",
               "2024-01-01T00:00:00.Z", "2024/01/01", " 2024-01-01", "2024-01-01T")
ROOT_ONLY = [{"name": "/", "type": 2, "isHidden": 0, "size": 0}]


class Routes(StoryTestCase):
    def registered(self, env):
        """(method, expression, whether it takes a token) in the order of registration."""
        host = self.start_host("--log-level=1", env=env)
        return [(METHODS[int(number)], expression, bool(constraints))
                for number, expression, constraints in _REGISTERED.findall(host.log)]

    def test_the_document_has_the_routes_that_the_plugin_registers_in_each_mode(self):
        for serverless, value in (False, "0"), (True, "1"), (True, "false"):
            with self.subTest(OSL_SERVERLESS=value):
                registered = self.registered({"OSL_SERVERLESS": value})
                self.assertCountEqual(api_description.described_routes(serverless), registered)
                # Each path of the document reaches its own route, as the server chooses it.
                for method, path in api_description.described_paths(serverless):
                    sample = re.sub(r"{\w+}", "ID", path)
                    chosen = next(route for route in registered
                                  if route[0] == method and re.fullmatch(route[1], sample))
                    self.assertEqual(api_description.find_route(method, sample), chosen[1], path)

    def test_the_answers_that_the_document_points_out_are_the_ones_given(self):
        host = self.start_with_plan()
        plan = f"{API}/backup/plans/{PLAN}"
        unknown = f"{API}/backup/plans/{UNKNOWN_PLAN}"
        reader = host.token("protection:readonly")
        # The harness checks each answer against the document; these are the rows that it names.
        rows = [
            ("GET", f"{API}/account", None, {"token": None}, 401),
            ("GET", f"{API}/account", None, {"token": "not-a-token"}, 401),
            ("DELETE", f"{API}/dwip", None, {"token": reader}, 403),
            ("GET", f"{API}/account", None, {"source": "127.0.0.2"}, 403),
            ("GET", f"{API}/file_system", None, {}, 200),
            ("GET", f"{API}/file_syste", None, {}, 200),
            ("GET", unknown, None, {}, 500),
            ("GET", f"{unknown}/resolved_sources", None, {}, 500),
            ("DELETE", unknown, None, {}, 200),
            ("POST", f"{API}/backup/plan_operations/stop", {"planId": UNKNOWN_PLAN}, {}, 200),
            ("POST", f"{API}/mounted_archives/", {"archivePath": "/backups/None.kzrx"}, {}, 500),
            ("POST", f"{API}/mounted_archives/", {"strid": "1"}, {}, 500),
            ("GET", f"{API}/nowhere", None, {}, 404),
            ("PUT", f"{API}/account", None, {}, 404),
            ("HEAD", f"{API}/account", None, {}, 404),
            ("POST", f"{API}/scheduler_operations/suspend/", None, {}, 200),
            ("GET", f"{API}/backup/plans/{{{PLAN}}}", None, {}, 500),
            ("GET", f"{plan}garbage", None, {}, 200),
            ("GET", f"{plan}%2Fresolved_sources", None, {}, 200),
            ("GET", f"{API}/registration", None, {}, 404),
            # Each path that leaves a parameter empty, as a client of the document may send it.
            *[(method, target, None, {}, 404)
              for method, target in api_description.with_parameters_empty()],
        ]
        answers = {}
        refusals = []
        for method, path, body, options, status in rows:
            with self.subTest(method=method, path=path):
                response = host.request(method, path, body, **options)
                self.assertEqual(response.status, status, response.text)
                answers[method, path] = response
                if status in (401, 403):
                    refusals.append(response)
        # A refusal with a text says so; the refusal of a caller that is not local has no body.
        for response in refusals[:3]:
            self.assertEqual((response.headers["Content-Type"], bool(response.text)),
                             ("text/plain", True))
        self.assertEqual((refusals[3].headers["Content-Type"], refusals[3].text), (None, ""))
        for path in f"{API}/file_system", f"{API}/file_syste":
            self.assertEqual(answers["GET", path].json, ROOT_ONLY)
        for path in unknown, f"{unknown}/resolved_sources":
            self.assertIn("No object matches", answers["GET", path].json["message"])
        for path in f"{plan}garbage", f"{plan}%2Fresolved_sources":
            self.assertEqual(answers["GET", path].json["data"][0]["id"], PLAN)
        self.assertEqual(answers["GET", f"{API}/nowhere"].text, "")

    def test_a_route_whose_id_is_empty_is_no_route(self):
        host = self.start_with_plan()
        paths = [(method, path) for method, path in api_description.described_paths(False)
                 if "{" in path]
        self.assertGreaterEqual(len(paths), 6)
        for method, path in paths:
            with self.subTest(method=method, path=path):
                for target in re.sub(r"{\w+}", "", path), re.sub(r"{\w+}", "", path) + "?id=1":
                    response = host.request(method, target)
                    self.assertEqual((response.status, response.text), (404, ""), target)

    def test_the_registration_routes_take_a_trailing_slash_and_want_a_body(self):
        host = self.start_host(env={"OSL_SERVERLESS": "false"})
        self.ok(host.get(f"{API}/registration/", token=None))
        self.assertEqual(host.delete(f"{API}/registration", token=None).status, 500)
        self.assertEqual(host.get("/registration/pre").status, 404)


class Requests(StoryTestCase):
    def test_the_document_refuses_the_bodies_that_are_refused_and_describes_the_refusals(self):
        host = self.start_host(env={"OSL_SERVERLESS": "1"})
        writer = host.token("protection:readwrite")
        administrator = host.token("policy_manager:admin:resource_id=" + INSTANCE)
        registration = self.ok(host.get(f"{API}/registration", token=None))
        suspend = f"{API}/scheduler_operations/suspend?timeout="
        rows = [
            # (method, path, body, token, status, the text of the error)
            ("POST", suspend + "9" * 30, None, writer, 400, "Excess of maximum value"),
            ("POST", suspend + "-2", None, writer, 400, "Excess of maximum value"),
            ("POST", suspend + "4294967295", None, writer, 400, "Excess of maximum value"),
            ("POST", suspend + "-1", None, writer, 200, None),
            ("PATCH", f"{API}/webcp", {"EnableWebcp": True, "Unknown": True}, administrator, 400,
             'Unsupported key: "Unknown" '),
            ("PATCH", f"{API}/webcp", {"MountMethod": "nfs"}, administrator, 400,
             'Invalid mount method: "nfs" '),
            ("PATCH", f"{API}/webcp", {"MountMethod": "DraVok"}, administrator, 204, None),
            ("POST", f"{API}/registration", {}, None, 500, 'Field "environment" is required.'),
            ("POST", f"{API}/registration", {"environment": "cloud", "update": False}, None, 500,
             'Field "address" is required.'),
            ("POST", f"{API}/registration", {"address": ""}, None, 500,
             'Field "environment" is required.'),
            # Nothing to do on a machine that is not registered.
            ("POST", f"{API}/registration", {"update": True}, None, 200, None),
            ("POST", f"{API}/registration", {"update": True, "environment": "onpremise"}, None, 200,
             None),
            ("POST", f"{API}/local_encryption", {"password": ""}, writer, 400, None),
            ("POST", f"{API}/local_encryption/validate_password", {"password": ""}, writer, 400, None),
            ("POST", f"{API}/local_encryption/validate_password", {"password": "a", "b": 1}, writer, 200,
             None),
        ]
        for method, path, body, token, status, text in rows:
            with self.subTest(method=method, path=path, body=body):
                response = host.request(method, path, body, token=token)
                self.assertEqual(response.status, status, response.text)
                if body is not None:
                    self.assertEqual(api_description.request_fits(method, path, body), status < 300)
                if text:
                    self.assertEqual(response.json["message"], text)
        self.assertEqual(self.ok(host.get(f"{API}/registration", token=None)), registration)


class Strictness(StoryTestCase):
    def test_the_document_refuses_what_the_host_refuses_before_it_acts(self):
        host = self.start_host(env={"OSL_SERVERLESS": "1"})
        points = f"{API}/resources/{{}}/recoverypoints"
        registration = f"{API}/registration"
        cloud = {"environment": "cloud", "address": "https://127.0.0.1"}
        conversion = "0x02900003+0x02c3000a"

        def without(name):
            policy = example_policy()
            del policy["subject"][name]
            return policy

        rows = [
            # (method, path, body, status, members of the error document)
            ("GET", points.format("x"), None, 400, {"message": "Invalid format itemKey: x"}),
            ("GET", points.format("%5Bx"), None, 400,
             {"message": "Failed to parse request json: [x"}),
            ("GET", points.format(SOURCE_ID), None, 200, None),
            ("PUT", DEPLOYMENT, {"state": "adding", "subject": {}}, 500,
             {"message": "ZqmRestApi::PutDeployment fail", "serCode": conversion + "+0x00fa000a"}),
            *[("PUT", DEPLOYMENT, without(name), 500, {"serCode": code})
              for name, code in (("legacyPlan", conversion + "+0x00fa000a"),
                                 ("updatedAt", conversion))],
            ("PUT", DEPLOYMENT, example_policy(updatedAt=""), 500,
             {"message": "ZqmRestApi::PutDeployment fail", "serCode": conversion}),
            ("PUT", DEPLOYMENT, example_policy(legacyPlan={"__tp": 6, "__vl": 1}), 500,
             {"serCode": conversion + "+0x00fa000a"}),
            *[("PUT", DEPLOYMENT, example_policy(legacyPlan=plan), 500, {"serCode": code})
              for plan, code in (({"__tp": 16, "__vl": []}, conversion),
                                 ({"__tp": "16", "__vl": {}}, conversion),
                                 ({"__tp": 6, "__vl": {}}, conversion),
                                 ({"__tp": 17, "__vl": {}}, conversion + "+0x00fa000a"),
                                 ({"__tp": 16, "__vl": {}, "__tr": []}, conversion))],
            ("PUT", DEPLOYMENT, example_policy(legacyPlan={"__tp": 16, "__vl": None}), 204, None),
            # Without "__vl", "__tp" is a member like any other.
            *[("PUT", DEPLOYMENT, example_policy(legacyPlan={"__tp": kind}), 204, None)
              for kind in (6, 1, "x")],
            ("PUT", DEPLOYMENT, example_policy(updatedAt="2024-01-01"), 204, None),
            ("PUT", DEPLOYMENT, example_policy(updatedAt="2024-02-29T23:59:59.5"), 204, None),
            *[("PUT", DEPLOYMENT, example_policy(updatedAt=day), 500,
               {"message": "ZqmRestApi::PutDeployment fail", "serCode": conversion})
              for day in ("2024-13-45T00:00:00Z", "2023-02-29", "2024-04-31", "1399-12-31",
                          "2024-12-31T-1:00:00Z", "1200-02-29", *OTHER_FORMS)],
            *[("PUT", DEPLOYMENT, example_policy(updatedAt=day), 204, None)
              for day in ("2012-02-29", "2016-02-29T12:00:00Z", "2032-02-29", "1600-02-29",
                          "2024-01-01T23:59:59.123456789Z")],
            ("PUT", DEPLOYMENT, {"state": "removing", "subject": {}}, 204, None),
            ("PUT", DEPLOYMENT, {"state": "removing", "subject": None}, 204, None),
            ("PUT", DEPLOYMENT, {"state": "removing"}, 204, None),
            *[("PUT", DEPLOYMENT, {"state": "removing", "subject": subject}, 400,
               {"message": "ZqmRestApi::PutDeployment fail"}) for subject in (5, [], PLAN)],
            *[("PUT", DEPLOYMENT, {"state": "removing", "subject": {"id": id}}, 400, None)
              for id in (5, 0.5, [], {})],
            ("POST", f"{API}/mounted_archives/", {"archivePath": ""}, 500,
             {"message": "The URI is empty."}),
            ("POST", registration, cloud, 400,
             {"message": 'One of fields "login" or "token" is required.'}),
            ("POST", registration, cloud | {"login": "", "token": "", "refresh_token": "r"}, 400,
             {"message": 'One of fields "login" or "token" is required.'}),
            ("POST", registration, {"environment": "mars", "address": "a"}, 400,
             {"message": "Environment 'mars' is unknown."}),
            *[("POST", registration, {"environment": "onpremise", "address": "https://127.0.0.1",
                                      "login": "ann", "port": port}, status, {"message": message})
              for port, status, message in (
                  (65536, 500, "The HTTP request could not be completed."),
                  (2 ** 31 - 1, 500, "The HTTP request could not be completed."),
                  (2 ** 31, 500, 'Field "port" has invalid type.'),
                  (2 ** 32, 500, 'Field "port" has invalid type.'),
                  (-1, 400, "Negative integer can not be converted to unsigned integer"),
                  (-2 ** 40, 400, "Negative integer can not be converted to unsigned integer"))],
        ]
        for method, path, body, status, error in rows:
            with self.subTest(method=method, path=path, body=body):
                response = host.request(method, path, body)
                self.assertEqual(response.status, status, response.text)
                self.assertEqual(api_description.request_fits(method, path, body), status < 300)
                if error:
                    self.assertEqual({name: response.json[name] for name in error}, error)

    def test_what_the_document_takes_and_the_host_refuses_is_answered_as_described(self):
        host = self.start_host(env={"OSL_SERVERLESS": "1"})
        cloud = {"environment": "cloud", "address": "https://127.0.0.1"}
        rows = [
            # (method, path, body, headers, status, members of the error document)
            ("GET", f"{API}/resources/phm.A@B/recoverypoints", None, {}, 500,
             {"message": "'B' is not a GUID of the form XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX."}),
            *[("GET", path, None, {"Transfer-Encoding": "gzip, chunked"}, 501, None)
              for path in (f"{API}/resources/{SOURCE_ID}/recoverypoints", f"{API}/nowhere")],
            ("GET", f"{API}/resources/phm.A/recoverypoints", None, {}, 501,
             {"serCode": "0x02900006"}),
            # JSON Schema counts 5555.0 and 5e3 as integers; the host does not.
            *[("POST", f"{API}/registration", '{"environment": "onpremise", "address": "a", '
               f'"login": "ann", "port": {port}}}', {}, 500,
               {"message": 'Field "port" has invalid type.'}) for port in ("5555.0", "0.0", "5e3")],
            # Only where the agent core registers, which takes an empty "client_id" too.
            *[("POST", f"{API}/registration", cloud | {"refresh_token": "r", "client_id": client},
               {}, 400, {"message": 'One of fields "login" or "token" is required.'})
              for client in ("c", "")],
        ]
        for method, path, body, headers, status, error in rows:
            with self.subTest(method=method, path=path, body=body, headers=headers):
                self.assertTrue(api_description.request_fits(method, path, body))
                response = host.request(method, path, body, headers=headers)
                self.assertEqual(response.status, status, response.text)
                if error:
                    self.assertEqual({name: response.json[name] for name in error}, error)
                else:
                    self.assertEqual((response.headers["Content-Type"], response.text), (None, ""))

    def test_a_removal_names_the_plan_whose_guid_begins_its_id(self):
        host = self.start_host()
        for id, removed in [(PLAN, True), (PLAN + "x", True), (PLAN + "\u0000x", True),
                            (PLAN + " ", True), (PLAN.lower(), True), (" " + PLAN, True),
                            ("\t" + PLAN, True), ("\n" + PLAN, True),
                            (PLAN.replace("-0000-", "-0-"), True), ("{" + PLAN + "}", False),
                            ("", False), ("x" + PLAN, False)]:
            with self.subTest(id=id):
                self.deploy(host)
                body = {"state": "removing", "subject": {"id": id}}
                self.assertTrue(api_description.request_fits("PUT", DEPLOYMENT, body))
                self.assertEqual(host.put(DEPLOYMENT, body).status, 204)
                self.assertEqual(self.read(host, "backup/plans")["total"], 0 if removed else 1)

    def test_a_removal_that_names_the_null_guid_removes_the_plan_kept_under_it(self):
        host = self.start_host()
        policy = example_policy()
        del policy["subject"]["id"]
        removals = [{"state": "removing"}, {"state": "removing", "subject": None},
                    *[{"state": "removing", "subject": subject}
                      for subject in ({}, {"id": None}, {"id": False}, {"id": True}, {"id": ""},
                                      {"id": "x"},
                                      {"id": "{" + NULL_GUID + "}"}, {"id": NULL_GUID})]]
        for body in removals:
            with self.subTest(body=body):
                self.deploy(host, policy)
                self.assertEqual([plan["id"] for plan in self.read(host, "backup/plans")["data"]],
                                 [NULL_GUID])
                self.assertTrue(api_description.request_fits("PUT", DEPLOYMENT, body))
                self.assertEqual(host.put(DEPLOYMENT, body).status, 204)
                self.assertEqual(self.read(host, "backup/plans")["total"], 0)
                # With none kept there, it removes nothing.
                self.assertEqual(host.put(DEPLOYMENT, body).status, 204)
        # A plan added without an id replaces the one kept under the null GUID.
        self.deploy(host, policy)
        self.deploy(host, policy)
        self.assertEqual(self.read(host, "backup/plans")["total"], 1)

    def test_a_port_in_the_address_gives_way_to_the_port_member(self):
        certificate = Certificate(pathlib.Path(self.enterContext(tempfile.TemporaryDirectory())))
        server = self.enterContext(ManagementServer(certificate, cloud=False))
        host = self.start_host(env={"OSL_SERVERLESS": "1"})
        # Nothing listens on port 1; the server is reached all the same.
        address = "https://127.0.0.1:1"
        body = {"environment": "onpremise", "address": address, "port": server.port,
                "login": server.login, "password": server.password,
                "apigw_pinnedpubkey": certificate.pin}
        self.assertEqual(host.post(f"{API}/registration", body, token=None).status, 200)
        status = self.ok(host.get(f"{API}/registration", token=None))
        self.assertEqual((status["address"], status["port"]), (address, server.port))


def examples():
    """{operationId: (method, path, example)} of each request body of the document."""
    return {operation["operationId"]: (method, path,
                                       operation["requestBody"]["content"]["application/json"]
                                       ["example"])
            for method, path, operation in api_description.operations()
            if "requestBody" in operation}


class Examples(StoryTestCase):
    # One machine can take the examples in this order: a plan is deployed before it runs, and has
    # run before its backup is mounted.
    ON_THE_SAMPLE_MACHINE = ("deployPolicy", "runPlan", "stopPlan", "mountArchive",
                             "validateEncryptionPassword", "setEncryptionPassword", "setStandby",
                             "changeWebCpSettings")
    SERVERLESS = ("register", "unregister")

    def send(self, host, operation, **options):
        method, path, example = examples()[operation]
        response = host.request(method, path, example, **options)
        self.assertIn(response.status, (200, 204), f"{operation}: {response.text}")
        return response

    def test_every_request_body_has_an_example(self):
        self.assertCountEqual(examples(), self.ON_THE_SAMPLE_MACHINE + self.SERVERLESS)
        self.assertEqual(examples()["deployPolicy"][2],
                         json.loads((SOURCE_DIR / "docs/example-policy.json").read_text()))

    def test_each_example_is_answered_with_success(self):
        host = self.start_host(*INSTANT_RUNS)
        administrator = host.token("policy_manager:admin:resource_id=" + INSTANCE)
        for operation in self.ON_THE_SAMPLE_MACHINE:
            with self.subTest(operation):
                token = administrator if operation == "changeWebCpSettings" else None
                response = self.send(host, operation, **({"token": token} if token else {}))
                if operation == "runPlan":
                    self.assert_has(self.wait_for_end(host, response.json["activityID"]),
                                    status="ok")

    def test_the_registration_examples_are_answered_with_success(self):
        certificate = Certificate(pathlib.Path(self.enterContext(tempfile.TemporaryDirectory())))
        server = self.enterContext(ManagementServer(certificate, cloud=False))
        # Unregistration goes through the service's transport, which trusts what the host is told.
        host = self.start_host("--ca-file", certificate.file, env={"OSL_SERVERLESS": "1"})
        method, path, example = examples()["register"]
        # The example's server is the one that prints its password and pin; this one is on a port
        # of its own.
        sent = example | {"port": server.port, "login": server.login,
                          "password": server.password, "apigw_pinnedpubkey": certificate.pin}
        self.assertEqual(set(sent), set(example))
        self.assertEqual(host.request(method, path, sent, token=None).status, 200)
        self.send(host, "unregister", token=None)


class Check(unittest.TestCase):
    def test_an_answer_that_the_document_does_not_describe_fails(self):
        check = api_description.check

        def error(linetag):
            return json.dumps({"domain": "d", "reason": "r", "serCode": "0x00000001",
                               "context": {"a": 1},
                               "origin": {"code": 1, "module": 0, "fields": {},
                                          "linetag": linetag, "suberror": None}})

        def recovery_points(key, size=1):
            return json.dumps({"total": 1, "data": [{"sliceKey": key, "locationId": key,
                                                     "dataSize": size}]})

        read = f"{API}/tenant_settings/enhanced_security"
        points = f"{API}/resources/x/recoverypoints"
        described = [
            ("GET", read, 200, "application/json", '{"enabled": true}'),
            ("GET", f"{API}/nowhere", 404, None, ""),
            ("GET", read, 401, "text/plain", "Authorization header not found"),
            ("GET", read, 403, "text/plain", "Forbidden"),
            ("GET", read, 403, None, ""),
            ("GET", read, 400, None, ""),
            ("GET", read, 431, None, ""),
            ("GET", f"{API}/nowhere", 413, None, ""),
            ("POST", f"{API}/registration", 404, None, ""),
            *[(method, target, 404, None, "")
              for method, target in api_description.with_parameters_empty()],
            ("DELETE", f"{API}/mounted_archives/F", 404, "application/json", error("0x0, f")),
            ("GET", f"{API}/backup/plans/x", 500, "application/json", error("0x1f, f.cpp:7, Apply")),
            ("GET", f"{API}/backup/plans/x", 500, "application/json", error("0x0, operator()")),
            *[("GET", points, 200, "application/json", recovery_points(key))
              for key in ("local:/backups/Daily.kzrx", "local:", "smb:/server/share/a.kzrx",
                          "nfs:/server/export/a.kzrx", "cloud", "CLOUD", "Cloud")],
            ("GET", points, 200, "application/json", recovery_points("ovds:/online/a", None)),
            ("GET", points, 200, "application/json", json.dumps({"total": 1, "data": [{
                "sliceKey": "local:/backups/a.kzrx", "availableActions": ["mount"],
                "location": "Backups", "backupPlan": "Daily", "resourceName": "host",
                "resourceType": "machine", "protectedByPassword": False, "archiveType": 1,
                "itemSliceTime": "2026-12-26T18:40:28.000Z", "isSliceDeleted": False,
                "locationKind": "LOCAL_FOLDER", "itemSliceKind": {"type": 0},
                "locationId": "local:/backups", "dataSize": 1024,
                "itemSliceFile": "/backups/a.kzrx", "vmMetadata": "0", "vmKind": "none",
                "applications": ["mssql"], "itemSliceName": "Backup 1"}]})),
            ("POST", f"{API}/scheduler_operations/suspend", 400, "application/json",
             error("0x1f, f.cpp:7, SchedulerSuspend")),
        ]
        for row in described:
            with self.subTest(row):
                check(*row)
        wrong = [
            ("GET", read, 200, "application/json", '{"enabled": "yes"}'),
            ("GET", read, 200, "application/json", '{"enabled": true, "more": 1}'),
            ("GET", read, 200, None, '{"enabled": true}'),
            ("GET", read, 418, "application/json", "{}"),
            ("GET", read, 200, "text/plain", "true"),
            ("GET", read, 401, None, "Authorization header not found"),
            ("GET", read, 401, None, ""),
            ("GET", read, 403, None, "Forbidden"),
            ("GET", read, 403, "text/plain", "Refused"),
            ("GET", read, 500, None, ""),
            ("GET", f"{API}/nowhere", 403, None, ""),
            ("GET", read, 431, "text/plain", "too large"),
            ("DELETE", f"{API}/dwip", 200, None, ""),
            ("PUT", read, 404, "application/json", "null"),
            # A 404 that the operation gives only as an error document.
            ("POST", f"{API}/backup/plan_operations/run", 404, None, ""),
            ("DELETE", f"{API}/mounted_archives/F", 404, None, "Not Found"),
            ("GET", f"{API}/nowhere", 404, None, "Not Found"),
            ("GET", f"{API}/backup/plans/x", 404, "application/json", '{"serCode": "1"}'),
            ("GET", f"{API}/backup/plans/x", 500, "application/json",
             error("0x1f, f.cpp:7, Apply<Kind, Value>")),
            ("GET", f"{API}/backup/plans/x", 500, "application/json",
             error("0x1f, f.cpp:7, void Http::LogError(const Request&)")),
            ("POST", f"{API}/mounted_archives/", 200, "application/json",
             '{"mountedLetter": "F", "mountedLetters": []}'),
            *[("GET", points, 200, "application/json", recovery_points(key))
              for key in ("/backups/Daily.kzrx", "file:/backups/Daily.kzrx", "smb:server/share",
                          "clouds", "a cloud", "ovds:/offline/a", "Local:/a")],
        ]
        for row in wrong:
            with self.subTest(row):
                with self.assertRaises(AssertionError):
                    check(*row)

    def test_no_path_parameter_may_be_empty(self):
        parameters = [(method, path, operation, parameter)
                      for method, path, operation in api_description.operations()
                      for parameter in api_description.path_parameters(operation)]
        self.assertGreaterEqual(len(parameters), 6)
        for method, path, operation, parameter in parameters:
            with self.subTest(method=method, path=path):
                self.assertFalse(api_description.parameter_fits(parameter, ""))
                # The path that leaves it empty is no route: 404 without a body.
                self.assertTrue(api_description.admits_no_body(operation["responses"]["404"]))
                self.assertTrue(any(api_description.parameter_fits(parameter, sample)
                                    for sample in ("F", PLAN, SOURCE_ID)))

    def test_a_plan_is_changed_on_a_day_of_the_calendar(self):
        def fits(updated_at):
            return api_description.request_fits("PUT", DEPLOYMENT,
                                                example_policy(updatedAt=updated_at))

        def is_day(year, month, day):
            try:
                return datetime.date(year, month, day).year >= 1400
            except ValueError:
                return False

        for year in 1200, 1399, 1400, 1412, 1600, 1700, 1900, 2000, 2012, 2016, 2023, 2024, 2032, \
                2100, 2400, 9999:
            with self.subTest(year=year):
                days = [(year, month, day) for month in range(14) for day in range(33)]
                self.assertEqual([day for day in days if fits("%04d-%02d-%02d" % day)],
                                 [day for day in days if is_day(*day)])
        for time in "", "T00:00:00Z", "T23:59:59", "T12:30:00.125Z":
            self.assertTrue(fits("2024-02-29" + time), time)
        for text in "2024-02-29T-1:00:00Z", *OTHER_FORMS:
            self.assertFalse(fits(text), text)

    def test_a_body_that_the_document_refuses_fails_only_where_it_is_accepted(self):
        webcp = f"{API}/webcp"
        for body, status in ({"Unknown": True}, 400), ({"EnableWebcp": True}, 204), (None, 400):
            with self.subTest(body=body, status=status):
                api_description.check_accepted("PATCH", webcp, body, status)
        for body in {"Unknown": True}, None, "", "{", '{"MountMethod": "nfs"}':
            with self.subTest(body=body):
                with self.assertRaises(AssertionError):
                    api_description.check_accepted("PATCH", webcp, body, 204)
