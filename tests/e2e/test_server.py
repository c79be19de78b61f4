"""HTTP on the wire."""

import concurrent.futures
import re

import api_description
from harness import HostTestCase, read_answers

VALIDATE = "/api/zqm/local_encryption/validate_password"
BODY_LIMIT = 1024 * 1024
READ_SIZE = 16384


class Server(HostTestCase):
    def setUp(self):
        self.host = self.start_host()
        token = self.host.token(":agent")
        self.head = f"POST {VALIDATE} HTTP/1.1\r\nAuthorization: Bearer {token}\r\n"

    def statuses(self, text):
        """Of all the answers to the text, up to the server's closing the connection. Each final
        one must fit the description of the request that it answers."""
        with self.host.connect() as connection, connection.makefile("rb") as stream:
            connection.sendall(text.encode())
            answers = read_answers(stream)
        requests = re.findall(r"([A-Z]+) (/\S*) HTTP/1\.1\r\n", text)
        final = [answer for answer in answers if answer.status >= 200]
        for answer, (method, target) in zip(final, requests + [(None, None)] * len(final)):
            api_description.check(method, target, answer.status,
                                  answer.headers["Content-Type"], answer.text)
        return [answer.status for answer in answers]

    def test_one_connection_carries_many_requests(self):
        self.assertEqual(self.statuses(
            self.head + 'Content-Length: 16\r\n\r\n{"password":"x"}'
            + "BREW /api/zqm/dwip HTTP/1.1\r\n\r\n"
            + self.head + "Expect: 100-continue\r\nTransfer-Encoding: chunked\r\n\r\n"
            + '4\r\n{"pa\r\nc\r\nssword":"x"}\r\n0\r\n\r\n'
            + "GET /nowhere HTTP/1.1\r\nConnection: close\r\n\r\n"), [200, 404, 100, 200, 404])

    def test_what_cannot_be_read_is_refused(self):
        chunked = self.head + "Transfer-Encoding: chunked\r\n\r\n"
        # Each of the server's reads ends one byte into the next field.
        aligned = "".join(start.ljust(READ_SIZE - 3, "x") + "\r\nA"
                          for start in [self.head + "A: "] + [": "] * 5)
        cases = {
            "not HTTP": ("\x16\x03\x01 hello\r\n\r\n", 400),
            "two lengths": (self.head + "Content-Length: 1\r\nContent-Length: 2\r\n\r\nab", 400),
            "a bad chunk": (chunked + "zz\r\n", 400),
            "a long target": ("GET /" + "x" * 100_000 + " HTTP/1.1\r\n\r\n", 431),
            "a long header": (self.head + "A: " + "x" * 100_000 + "\r\n\r\n", 431),
            "many headers": (self.head + "A: b\r\n" * 20_000 + "\r\n", 431),
            "a field for each read": (aligned + ": b\r\nConnection: close\r\n\r\n", 431),
            "an endless chunk line": (chunked + "1;" + "x" * 100_000, 431),
            "a large chunk": (chunked + f"{BODY_LIMIT + 1:x}\r\n", 413),
        }
        for name, (text, status) in cases.items():
            with self.subTest(name):
                self.assertEqual(self.statuses(text), [status])

    def test_a_field_after_the_last_chunk_is_no_header(self):
        self.assertEqual(self.statuses(
            f"POST {VALIDATE} HTTP/1.1\r\nConnection: close\r\nTransfer-Encoding: chunked\r\n\r\n"
            f"0\r\nAuthorization: Bearer {self.host.token(':agent')}\r\n\r\n"), [401])

    def test_a_body_may_have_1_mib_unless_the_host_is_told_otherwise(self):
        body = '{"password":"x"}'.ljust(BODY_LIMIT)
        self.ok(self.host.post(VALIDATE, body))
        self.assertEqual(self.host.post(VALIDATE, body + " ").status, 413)
        self.host.restart("--body-limit", str(4 * BODY_LIMIT))
        self.ok(self.host.post(VALIDATE, body.ljust(4 * BODY_LIMIT)))
        self.assertEqual(self.host.post(VALIDATE, body.ljust(4 * BODY_LIMIT + 1)).status, 413)

    def test_stalled_clients_hold_up_neither_others_nor_the_shutdown(self):
        for _ in range(50):
            self.enterContext(self.host.connect()).sendall(self.head.encode())

        def call(number):
            self.ok(self.host.post(f"/api/zqm/scheduler_operations/suspend?timeout={number}"))
            self.ok(self.host.get("/api/zqm/scheduler/state"))

        with concurrent.futures.ThreadPoolExecutor(8) as pool:
            list(pool.map(call, range(40)))
        self.host.stop()
