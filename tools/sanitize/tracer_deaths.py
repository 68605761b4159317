#!/usr/bin/env python3
"""Prints, one a line, the failed tests of a CTest JUnit report whose only
fault is that LeakSanitizer's exit-time tracer died before it could look.

Such a run checked nothing about leaks, so it is neither a pass nor a leak:
the caller runs those tests again. A test that also failed an assertion, or
whose leak check did run and found something, is not printed."""

import sys
import xml.etree.ElementTree as ET

TRACER_DIED = "LeakSanitizer has encountered a fatal error"
OTHER_FAULTS = (
    "ERROR: LeakSanitizer: detected memory leaks",
    "ERROR: AddressSanitizer",
    "runtime error:",
    "[  FAILED  ]",
)


def main(path):
    for case in ET.parse(path).getroot().iter("testcase"):
        if case.get("status") != "fail":
            continue
        output = "".join(node.text or "" for node in case.iter("system-out"))
        if TRACER_DIED in output and not any(fault in output for fault in OTHER_FAULTS):
            print(case.get("name"))


if __name__ == "__main__":
    main(sys.argv[1])
