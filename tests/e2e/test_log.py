"""What the host's log holds of the requests without an accepted token."""

import contextlib
import http.client
import re
import time

from harness import TIMEOUT, HostTestCase

HELD_BACK = re.compile(r"host: held back [0-9]+ lines? of ([0-9]+) requests? without an accepted "
                       r"token since the last such line: ")
# Long enough that a flood spends the budget of its outcome in a few hundred requests.
PAD = "x" * 2000


class HeldBack(HostTestCase):
    def test_every_request_is_written_whole_or_counted_by_the_next_line_and_the_stop(self):
        """Floods of requests refused and served, with pauses longer than a second between them and
        a stop right after the last: each request is either written whole or counted in a line
        that counts those held back, those of a flood before the line of a token holder's request
        that follows its pause, and the last ones before the host exits."""
        host = self.start_host("--log-level", "1", env={"OSL_SERVERLESS": "1"})
        holder = {"Authorization": f"Bearer {host.token('protection:readonly')}"}
        refused = ("/api/zqm/account", {"Authorization": "Bearer bad.token.signature"}, 401)
        served = ("/api/zqm/registration", {}, 200)
        floods = [[refused] * 150, [served] * 200, [served, refused] * 100]
        numbers = []  # Of the requests of each flood.
        connection = http.client.HTTPConnection(*host.address, timeout=TIMEOUT)

        def send(path, headers, status):
            connection.request("GET", path, headers=headers)
            response = connection.getresponse()
            response.read()
            self.assertEqual(response.status, status)

        with contextlib.closing(connection):
            for flood in floods:
                if numbers:
                    time.sleep(1.5)  # Longer than a second; the count is exact whatever it is.
                    send(f"/api/zqm/registration?holder={len(numbers)}", holder, 200)
                first = sum(map(len, numbers))
                numbers.append(range(first, first + len(flood)))
                for number, (path, headers, status) in zip(numbers[-1], flood):
                    send(f"{path}?request={number}&pad={PAD}", headers, status)
        host.stop()

        written, counted, holders = set(), 0, []
        for line in host.log.splitlines():
            if match := HELD_BACK.search(line):
                counted += int(match[1])
            elif match := re.search(r"\?request=([0-9]+)&", line):
                written.add(int(match[1]))
            elif match := re.search(r"\?holder=([0-9]+) ", line):
                holders.append((int(match[1]), len(written) + counted))
        for flood in numbers:
            self.assertTrue(set(flood) - written, "each flood is held back in part")
        self.assertEqual(len(written) + counted, numbers[-1].stop)
        self.assertEqual(holders, [(1, numbers[1].start), (2, numbers[2].start)])

    def test_requests_that_end_during_the_stop_are_written_whole_or_counted(self):
        """Requests without a token whose bodies are still to come when the host is told to stop
        end with the stop, more of them than the budget holds: each is written whole or counted in
        the line that the stop writes."""
        host = self.start_host("--log-level", "1", env={"OSL_SERVERLESS": "1"})
        sent = 12
        for number in range(sent):
            connection = self.enterContext(host.connect())
            connection.sendall(f"POST /api/zqm/registration?request={number}&pad={PAD * 2} "
                               "HTTP/1.1\r\nContent-Length: 10\r\nExpect: 100-continue\r\n\r\n"
                               .encode())
            stream = self.enterContext(connection.makefile("rb"))
            self.assertEqual(stream.readline(), b"HTTP/1.1 100 Continue\r\n")
        host.stop()

        written, counted = set(), 0
        for line in host.log.splitlines():
            if match := HELD_BACK.search(line):
                counted += int(match[1])
            elif match := re.search(r"\?request=([0-9]+)&", line):
                written.add(int(match[1]))
        self.assertTrue(counted, "the budget holds some of them only")
        self.assertEqual(len(written) + counted, sent)
