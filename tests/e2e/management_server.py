#!/usr/bin/env python3
"""A management server, in the cloud or on premises, with one account and no memory beyond its run.

It checks credentials and tokens, keeps its clients and agents, records the requests and can be
told to fail one of them. docs/registration.md shows how to run it alone.
"""

import argparse
import base64
import contextlib
import dataclasses
import hashlib
import http.server
import json
import os
import pathlib
import re
import secrets
import ssl
import subprocess
import threading
import urllib.parse

TENANT = "tenant-1"
GATEWAY_KEY = "gateway-public-key"

# Faults, beside an HTTP status and a Redirect. The server acts on the request before it spoils the
# answer.
DROP = "drop"
GARBAGE = "garbage"


@dataclasses.dataclass(frozen=True)
class Redirect:
    """A fault: a 307 that sends the client to the location, which may name others after it."""
    location: str
    others: tuple = ()


class Certificate:
    """Self-signed, for the loopback host. It is made unless the folder holds one.

    The folders that it makes and its key are their owner's alone, whatever the umask, so that a
    state folder that it makes stays one that zqm-host accepts.
    """

    def __init__(self, folder):
        self.file, self.key = folder / "server.pem", folder / "server.key"
        if not self.file.exists():
            umask = os.umask(0o077)
            try:
                folder.mkdir(parents=True, exist_ok=True)
                self._openssl("req", "-x509", "-newkey", "ec", "-pkeyopt",
                              "ec_paramgen_curve:P-256", "-nodes", "-days", "365",
                              "-subj", "/CN=localhost",
                              "-addext", "subjectAltName=DNS:localhost,IP:127.0.0.1",
                              "-keyout", self.key, "-out", self.file)
            finally:
                os.umask(umask)
        public_key = self._openssl("pkey", "-in", self.key, "-pubout", "-outform", "DER")
        self.pin = "sha256//" + base64.b64encode(hashlib.sha256(public_key).digest()).decode()

    @staticmethod
    def _openssl(*arguments):
        return subprocess.run(["openssl", *arguments], check=True, capture_output=True).stdout


@dataclasses.dataclass
class Request:
    method: str
    target: str  # With the query, as it was sent.
    headers: dict
    body: str

    @property
    def line(self):
        return f"{self.method} {self.target}"

    @property
    def token(self):
        return self.headers.get("Authorization", "").removeprefix("Bearer ")


class Refusal(Exception):
    """Its arguments are the status and the reason."""


class ManagementServer:
    """A context manager that serves on threads of its own. Without a certificate it is plain HTTP.

    A token is "user", "access" (a client's), "registration" (deletes a client) or "refresh".
    """

    def __init__(self, certificate, *, cloud, port=0, login="ann+1@example.com", password=None):
        self.login = login
        self.password = password or f"p &ss={secrets.token_hex(8)}"
        self.clients = {}  # By id: what the server answered.
        self.agents = {}  # By id: what the agent sent.
        self.agent_secrets = {}  # By id: those of an earlier scheme of registration.
        self.instances = {}  # By client id: the instance that the client acts for.
        self.issued = {}  # Every token and client secret, with its kind.
        self.requests = []
        self.before_request = lambda request: None  # May block.
        self._faults = {}
        self._lock = threading.Lock()
        self._routes = self._make_routes(cloud)

        self._server = _Server(("127.0.0.1", port), _Handler)
        self._server.owner = self
        self._server.tls = certificate and ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        if certificate:
            self._server.tls.load_cert_chain(certificate.file, certificate.key)
        self._scheme = "https" if certificate else "http"
        self.environment = "cloud" if cloud else "onpremise"
        self.address = f"{self._scheme}://127.0.0.1"
        self.port = self._server.server_port
        self.gateway = "tcp://gateway.example:7771"
        self.regional = None  # The regional server that the account lookup names, if not this one.

    def __enter__(self):
        threading.Thread(target=self._server.serve_forever, args=(0.02,), daemon=True).start()
        return self

    def __exit__(self, *_):
        self.close()

    def close(self):
        self._server.shutdown()
        self._server.server_close()

    def fail(self, index, fault):
        """Spoils one request: the next one for index 0, the one after it for 1, and so on."""
        self._faults[len(self.requests) + index] = fault

    def take_requests(self):
        """Those since the last call."""
        taken, self.requests = self.requests, []
        return taken

    def issue(self, kind):
        token = f"{kind}-{secrets.token_hex(12)}"
        self.issued[token] = kind
        return token

    def answer(self, request):
        """The status, the body and any further headers, or None to drop the connection."""
        self.before_request(request)
        with self._lock:
            fault = self._faults.pop(len(self.requests), None)
            self.requests.append(request)
            if isinstance(fault, int):
                return fault, "refused"
            if isinstance(fault, Redirect):
                return 307, "", [("Location", each) for each in (fault.location, *fault.others)]
            try:
                document = self._dispatch(request)
                answer = (204, "") if document is None else (200, json.dumps(document))
            except Refusal as refusal:
                answer = refusal.args[0], json.dumps({"reason": refusal.args[1]})
            except (KeyError, TypeError, ValueError) as error:
                answer = 400, json.dumps({"reason": f"malformed request: {error!r}"})
        return {None: answer, DROP: None, GARBAGE: (200, "<garbage>")}[fault]

    def _make_routes(self, cloud):
        prefix = "/qn" if cloud else ""
        clients = f"{prefix}/api/account_server/v2/clients"
        agents = f"{prefix}/api/resource_manager/v1/agents"
        routes = {
            f"POST {prefix}/idp/token": self._grant,
            f"POST {clients}": self._create_client,
            f"DELETE {clients}/([^/]+)": self._delete_client,
            f"GET {prefix}/api/account_server/v2/tenants/([^/]+)": self._describe_tenant,
            f"POST {agents}": self._create_agent,
            f"GET {agents}/([^/]+)/tenant": self._tenant_of_agent,
            f"DELETE {agents}/([^/]+)": self._delete_agent,
            "POST /qn/api/vdl/resource_operations/apply_default_backup_plan": self._apply_plan,
            "GET /api/2/clients/([^/]+)": self._describe_client,
        }
        if cloud:
            routes |= {"GET /api/1/accounts": self._find_account,
                       "POST /api/2/idp/token": self._grant,
                       "POST /api/idp/v1/token": self._grant_refresh_token}
        return routes

    def _dispatch(self, request):
        for pattern, handler in self._routes.items():
            if match := re.fullmatch(pattern, request.line.partition("?")[0]):
                return handler(request, *map(urllib.parse.unquote, match.groups()))
        raise Refusal(404, "no such endpoint")

    def _authorize(self, request, *kinds):
        if self.issued.get(request.token) not in kinds:
            raise Refusal(401, "bad token")

    # An agent core that was only pointed at this server has no token.
    def _authorize_agent_core(self, request):
        if request.token:
            self._authorize(request, "user", "access")

    def _find_account(self, request):
        if urllib.parse.parse_qs(request.target.partition("?")[2])["login"] != [self.login]:
            raise Refusal(404, "no such account")
        return {"server_url": self.regional or f"{self._scheme}://localhost"}

    def _check_grant(self, request):
        """The kind of token that the form earns."""
        match dict(urllib.parse.parse_qsl(request.body)):
            case {"grant_type": "password", "username": self.login, "password": self.password}:
                return "user"
            case {"grant_type": "refresh_token", "refresh_token": token} \
                    if self.issued.get(token) == "refresh":
                return "user"
            case {"grant_type": "client_credentials", "client_id": name, "client_secret": secret} \
                    if self.clients.get(name, {}).get("client_secret") == secret:
                return "access"
            case {"grant_type": "agent_credentials", "agent_id": name, "agent_secret": secret} \
                    if self.agent_secrets.get(name) == secret:
                return "access"
        raise Refusal(401, "bad credentials")

    def _grant(self, request):
        return {"access_token": self.issue(self._check_grant(request))}

    def _grant_refresh_token(self, request):
        self._check_grant(request)
        return {"refresh_token": self.issue("refresh")}

    def _create_client(self, request):
        self._authorize(request, "user")
        wanted = json.loads(request.body)
        name = wanted["client_id"]
        if name in self.clients:
            raise Refusal(409, "the client exists")
        self.clients[name] = {"client_id": name, "client_secret": self.issue("secret"),
                              "registration_access_token": self.issue("registration"),
                              "tenant_id": wanted["tenant_id"] or TENANT}
        return self.clients[name]

    def _delete_client(self, request, name):
        self._authorize(request, "user", "registration")
        self.clients.pop(name, None)

    def _describe_tenant(self, request, name):
        self._authorize(request, "access")
        return {"name": f"Tenant {name}", "owner_login": "owner", "path": ["parent", "root"]}

    def _create_agent(self, request):
        self._authorize(request, "user", "access")
        agent = json.loads(request.body)
        self.agents[agent["id"]] = agent
        return {"communication": {"zmq": {"pubKey": GATEWAY_KEY, "gateway": self.gateway}}}

    def _tenant_of_agent(self, request, name):
        self._authorize(request, "user")
        if name not in self.agents:
            raise Refusal(404, "no such agent")
        return {"tenant": {"id": self.agents[name].get("tenantId", TENANT)}}

    def _delete_agent(self, request, name):
        self._authorize(request, "user", "access")
        self.agents.pop(name, None)

    def _apply_plan(self, request):
        self._authorize_agent_core(request)
        json.loads(request.body)

    def _describe_client(self, request, name):
        self._authorize_agent_core(request)
        if name not in self.instances:
            raise Refusal(404, "no such client")
        return {"data": {"client_name": f"Instance ID: {self.instances[name]}"}}


class _Server(http.server.ThreadingHTTPServer):
    def finish_request(self, request, client_address):
        # A client that does not trust the certificate just leaves.
        with contextlib.suppress(OSError):
            if not self.tls:
                super().finish_request(request, client_address)
                return
            with self.tls.wrap_socket(request, server_side=True) as connection:
                super().finish_request(connection, client_address)
                connection.unwrap()


# One request for each connection: a client would repeat a request dropped on a reused one.
class _Handler(http.server.BaseHTTPRequestHandler):
    def _serve(self):
        body = self.rfile.read(int(self.headers.get("Content-Length", 0))).decode(errors="replace")
        answer = self.server.owner.answer(Request(self.command, self.path, dict(self.headers), body))
        if answer:
            status, body, *headers = answer
            content = body.encode()
            self.send_response(status)
            for name, value in headers[0] if headers else ():
                self.send_header(name, value)
            self.send_header("Content-Length", str(len(content)))
            self.end_headers()
            self.wfile.write(content)

    do_GET = do_POST = do_DELETE = _serve

    def log_message(self, *_):
        pass


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("folder", type=pathlib.Path, help="where it keeps its certificate")
    parser.add_argument("--cloud", action="store_true", help="in place of on premises")
    parser.add_argument("--port", type=int, default=9877)
    parser.add_argument("--instance", action="append", default=[], metavar="CLIENT=ID",
                        help="a client that acts for a machine's instance")
    options = parser.parse_args()
    certificate = Certificate(options.folder)
    with ManagementServer(certificate, cloud=options.cloud, port=options.port,
                          password=secrets.token_hex(8)) as server:
        server.instances = dict(text.partition("=")[::2] for text in options.instance)
        server.before_request = lambda request: print(request.line, flush=True)
        print(f"Start zqm-host with --ca-file {certificate.file}, and register with:")
        print(json.dumps({"environment": server.environment, "address": server.address,
                          "port": server.port, "login": server.login, "password": server.password,
                          "apigw_pinnedpubkey": certificate.pin}), flush=True)
        with contextlib.suppress(KeyboardInterrupt):
            threading.Event().wait()


if __name__ == "__main__":
    main()
