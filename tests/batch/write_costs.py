#!/usr/bin/env python3
"""Writes the measured seconds of every test that took a tenth of a second or
more, read from the result files of a build's last CTest run, as the cost
file that orders the next runs (tests/test_costs.txt; discover_tests.py
--costs). Run it after a full `ctest` of the normal build:

    tests/batch/write_costs.py build [tests/test_costs.txt]"""

import os
import re
import sys

# gtest's closing line of a test, with its time.
ENDED = re.compile(r"^\[ +(?:OK|FAILED|SKIPPED) +\] (\S+) \((\d+) ms\)")
SMALLEST = 0.1


def measured(build):
    """{gtest name: seconds} of every result file under build/tests/batches."""
    seconds = {}
    root = os.path.join(build, "tests", "batches")
    for executable in sorted(os.listdir(root)):
        folder = os.path.join(root, executable)
        for name in os.listdir(folder):
            if not name.endswith(".result"):
                continue
            with open(os.path.join(folder, name), encoding="utf-8", errors="replace") as handle:
                for line in handle:
                    found = ENDED.match(line)
                    if found:
                        seconds[found.group(1)] = int(found.group(2)) / 1000.0
    return seconds


def main():
    build = sys.argv[1]
    target = sys.argv[2] if len(sys.argv) > 2 else os.path.join(os.path.dirname(__file__), "..", "test_costs.txt")
    seconds = measured(build)
    if not seconds:
        sys.exit("no results under %s/tests/batches: run ctest there first" % build)
    lines = ["# Seconds each test took in the last measured run of the normal build, the",
             "# longest first; tests under %.1f s are left out (counted as a few ms)." % SMALLEST,
             "# Written by tests/batch/write_costs.py; CTest starts the costliest first."]
    for name, value in sorted(seconds.items(), key=lambda item: (-item[1], item[0])):
        if value >= SMALLEST:
            lines.append("%.1f %s" % (value, name))
    with open(target, "w", encoding="utf-8") as handle:
        handle.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
