"""The arithmetic of scripts/bench, on figures given in place of its runs."""

import pathlib
import subprocess
import tempfile
import unittest

from harness import SOURCE_DIR, TIMEOUT

# Each run's figures in turn, by what is run and on which server: requests a second, processor
# time a request and wrk's share of its cores for a rate, milliseconds for a latency. The plan's
# path is measured both ways, as scripts/bench does. The second round of nginx saturates wrk.
FIXTURE = {
    "run-10": ["100 5.0 10", "300 1.0 10", "200 3.0 10"],
    "run-nginx": ["1000 2.0 50", "9000 9.9 90", "2000 4.0 50"],
    "latency-10": ["0.205", "0.168", "0.175"],
    "latency-10000": ["0.300", "0.200", "0.250"],
}

SCRIPT = """
set -euo pipefail
source bench/figures.sh
rounds=3 connections=64 saturation_percent=80 status=0
# The next figures of the file, counting in a file, as each run is a subshell of its own.
next_figures() {
  local used=$(($(cat "$fixture/$1.used" 2>/dev/null || echo 0) + 1))
  echo "$used" >"$fixture/$1.used"
  sed -n "${used}p" "$fixture/$1"
}
run() { next_figures "run-$1"; }
latency() { next_figures "latency-$1"; }
compare_with_nginx /plans/5 0.2
compare_sizes /plans/5 10 10000 2
echo "status $status"
"""


class Figures(unittest.TestCase):
    def test_each_median_is_the_median_of_its_own_figures(self):
        folder = pathlib.Path(self.enterContext(tempfile.TemporaryDirectory()))
        (folder / "work").mkdir()
        (folder / "fixture").mkdir()
        for name, lines in FIXTURE.items():
            (folder / "fixture" / name).write_text("".join(line + "\n" for line in lines))
        result = subprocess.run(["bash", "-c", SCRIPT], cwd=SOURCE_DIR, capture_output=True,
                                text=True, timeout=TIMEOUT, check=False,
                                env={"PATH": "/usr/bin:/bin", "LC_ALL": "C.UTF-8",
                                     "work": str(folder / "work"),
                                     "fixture": str(folder / "fixture")})
        self.assertEqual(result.returncode, 0, result.stderr)
        lines = [line.split() for line in result.stdout.splitlines()]
        medians = [line for line in lines if line[0] == "median"]
        self.assertEqual(medians, [
            # 100, 200 and 300; 1.0, 3.0 and 5.0.
            ["median", "zqm-host", "200", "requests/s", "3.0", "µs/request"],
            # The refused round counts for nothing: the mean of the other two.
            ["median", "nginx", "1500", "requests/s", "3.0", "µs/request"],
            ["median", "10", "plans", "0.175", "ms"],
            ["median", "10000", "plans", "0.250", "ms"],
        ])
        self.assertIn(["zqm-host", "at", "0.13", "of", "nginx", "(target:", "at", "least", "0.2)"],
                      lines)
        self.assertIn(["1.43", "times", "as", "long", "(target:", "at", "most", "2)"], lines)
        self.assertEqual(sum(line[-1] == "saturated" for line in lines), 1)
        self.assertEqual(lines[-1], ["status", "1"])


if __name__ == "__main__":
    unittest.main()
