"""The README's tour, run as it stands against a host of this build, gives what it shows."""

import datetime
import json
import os
import re
import subprocess
import unittest

from harness import HOST_PROGRAM, SOURCE_DIR, TIMEOUT, HostTestCase

# Where scripts/serve listens, which the tour says to change where the host listens elsewhere.
_SERVED = "ADDRESS=127.0.0.1:8700"
_GUID = "[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}"
_TIME = r"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z"
_MARK = "--- the command above ended with"
_RUNNING = '"state":"running"'
# What the tour shows, by its shape, and what it stands for in an output.
_STAND_INS = {r"\.\.\.": ".*", _GUID: _GUID, _TIME: _TIME}


def tour():
    """The commands of the README's tour, each with the lines that it shows as its output."""
    text = (SOURCE_DIR / "README.md").read_text()
    section = text.split("\n## A tour\n", 1)[1].split("\n## ", 1)[0]
    steps = []
    for kind, block in re.findall(r"```(sh|console)\n(.*?)```", section, re.DOTALL):
        if kind == "sh":
            steps.append((block, []))
            continue
        for line in block.splitlines():
            if line.startswith("$ "):
                steps.append((line[2:], []))
            else:
                steps[-1][1].append(line)
    return steps


def finish_time(steps, outputs):
    """When the run ended, in seconds since the epoch, as the tour's read of its activity says."""
    for index, (command, _) in enumerate(steps):
        if command == "zqm activities/$ACTIVITY":
            stamp = json.loads(outputs[index][0])["data"][0]["finishTime"]
            return datetime.datetime.fromisoformat(stamp.replace("Z", "+00:00")).timestamp()
    raise AssertionError("the tour reads no activity")


def shown(lines):
    """The pattern of what the output may be: "..." marks what is cut, and a GUID or a time shown
    stands for any."""
    parts = re.split(f"({'|'.join(_STAND_INS)})", "\n".join(lines))
    return "".join(
        re.escape(part) if index % 2 == 0 else
        next(pattern for shape, pattern in _STAND_INS.items() if re.fullmatch(shape, part))
        for index, part in enumerate(parts))


class Tour(HostTestCase):
    def test_the_tour_runs_as_it_stands_and_shows_what_it_says(self):
        steps = tour()
        self.assertIn(_SERVED, steps[0][0])
        host = self.new_host()
        # The tour runs beside the programs that it names, with scripts/serve's state folder.
        folder = host.folder
        (folder / "build/release/bin").mkdir(parents=True)
        (folder / "build/release/bin/zqm-host").symlink_to(HOST_PROGRAM)
        (folder / "docs").mkdir()
        (folder / "docs/example-policy.json").symlink_to(SOURCE_DIR / "docs/example-policy.json")
        (folder / ".state").symlink_to("state")
        host.start()
        address = "%s:%d" % host.address
        script = "".join(
            (command.replace(_SERVED, f"ADDRESS={address}", 1) if index == 0 else command)
            + f"\necho; echo '{_MARK}' $? $(date +%s.%N)\n"
            for index, (command, _) in enumerate(steps))
        result = subprocess.run(["bash"], input=script, cwd=folder, capture_output=True,
                                text=True, timeout=TIMEOUT * 2, check=False,
                                env=os.environ | {"TMPDIR": str(folder)})
        self.assertEqual((result.returncode, result.stderr), (0, ""))
        parts = re.split(rf"\n?\n{re.escape(_MARK)} (\d+) ([\d.]+)\n", result.stdout)
        self.assertEqual(len(parts), 3 * len(steps) + 1, result.stdout)
        # Each step's output, its status, and when it ended.
        outputs = [(parts[3 * index], parts[3 * index + 1], float(parts[3 * index + 2]))
                   for index in range(len(steps))]
        for (command, lines), (output, status, ended) in zip(steps, outputs):
            with self.subTest(command=command):
                self.assertEqual(status, "0", output)
                if _RUNNING in "".join(lines) and _RUNNING not in output:
                    # A step that a loaded machine reached only once the run had ended shows what
                    # is true then, and shows it only after the end.
                    self.assertLessEqual(finish_time(steps, outputs), ended, output)
                    continue
                self.assertRegex(output, re.compile(rf"\A{shown(lines)}\Z", re.DOTALL))


if __name__ == "__main__":
    unittest.main()
