#!/usr/bin/env python3
"""Lists the tests of one GoogleTest executable and writes the CTest file that
registers them in batches: one process runs a run of consecutive tests
(run_batch.py), and every test keeps its own CTest entry, named as
gtest_discover_tests names it, which reports that test's result and output
(varno_batch_result). A process start with the GL driver costs more than most
tests, so a batch pays it once for many; a test that runs long on its own
(--alone) gets a process of its own. Each entry's COST is the seconds its tests
took when last measured (--costs), so that CTest starts the longest first and
a run on few cores is not left waiting on one long test at its end."""

import argparse
import os
import re
import shlex
import subprocess
import sys


def parse_list(output):
    """(gtest name, CTest name, disabled) for each test of --gtest_list_tests,
    with the names gtest_discover_tests gives them."""
    tests = []
    suite = template = None
    for line in output.split("\n"):
        if not line.strip() or "gtest_main.cc" in line:
            continue
        if not line.startswith("  "):
            suite = re.sub(r"\.( *#.*)?$", "", line)
            if "#" in line:
                pretty_suite = re.sub(r"/.*", "", line)
                type_parameter = re.sub(r".*/[0-9]+[ .#]+TypeParam = (.*)", r"\1", line)
                template = (pretty_suite, "<" + type_parameter + ">")
            else:
                template = (suite, "")
            template = (re.sub(r"^DISABLED_", "", template[0]), template[1])
            continue
        test = line.strip()
        if "#" in test:
            pretty_test = re.sub(r"/[0-9]+[ #]+GetParam\(\) = ", "/", test)
        else:
            pretty_test = re.sub(r" +#.*", "", test)
        pretty_test = re.sub(r"^DISABLED_", "", pretty_test)
        test = re.sub(r" +#.*", "", test)
        name = template[0] + "." + pretty_test + template[1]
        disabled = suite.startswith("DISABLED_") or test.startswith("DISABLED_")
        tests.append((suite + "." + test, name, disabled))
    return tests


# A test the cost file does not name: a few milliseconds, as most take.
DEFAULT_SECONDS = 0.05
# A process of its own: the start, and the GL driver's for most executables.
PROCESS_SECONDS = 0.3
# A test run alone runs long; until it is measured it starts among the first.
ALONE_SECONDS = 60.0


def read_costs(path):
    """{gtest name: seconds} from lines "SECONDS NAME"; # starts a comment."""
    costs = {}
    if not path:
        return costs
    with open(path, encoding="utf-8") as handle:
        for line in handle:
            line = line.split("#", 1)[0].strip()
            if line:
                seconds, name = line.split(None, 1)
                costs[name] = float(seconds)
    return costs


def bracket(text):
    """A CMake bracket argument holding text as it is."""
    equals = "="
    while "]" + equals + "]" in text:
        equals += "="
    return "[" + equals + "[" + text + "]" + equals + "]"


def labels(emulator, names):
    """The LABELS property, under an emulator only."""
    return " LABELS %s" % bracket(";".join(names)) if emulator else ""


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--executable", required=True)
    parser.add_argument("--working-dir", required=True)
    parser.add_argument("--ctest-file", required=True)
    parser.add_argument("--batch-dir", required=True)
    parser.add_argument("--runner", required=True)
    parser.add_argument("--reporter", required=True)
    parser.add_argument("--batch-size", type=int, default=24)
    parser.add_argument("--timeout", type=float, default=60)
    # Seconds a test may run; empty for the default.
    parser.add_argument("--test-timeout", default="")
    # Tests whose gtest names match this expression each run alone.
    parser.add_argument("--alone", default="")
    # Only tests whose gtest names match this expression are registered.
    parser.add_argument("--only", default="")
    parser.add_argument("--costs", default="")
    # The command that runs the executable and the reporter (built for another
    # processor), and the variables NAME=VALUE each of their tests runs with
    # (an empty one is none).
    parser.add_argument("--emulator", default="")
    parser.add_argument("--environment", action="append", default=[])
    # Every time limit is this many times longer (an emulator runs a program
    # several times slower).
    parser.add_argument("--time-scale", type=int, default=1)
    # Tests whose gtest names match this expression cannot run under the
    # emulator: registered disabled, so CTest names them among those not run.
    parser.add_argument("--not-emulated", default="")
    # Under the emulator every entry carries the executable's name as a CTest
    # label, and a test's entry its suite's too, so that a run can pick some
    # of them (ctest -L); natively none, which keeps CTest's summary short.
    options = parser.parse_args()
    options.test_timeout = int(options.test_timeout or 300) * options.time_scale
    options.timeout *= options.time_scale

    emulator = shlex.split(options.emulator)
    listing = subprocess.run(emulator + [options.executable, "--gtest_list_tests"], cwd=options.working_dir,
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=options.timeout)
    output = listing.stdout.decode("utf-8", "replace")
    if listing.returncode != 0:
        sys.exit("Error running test executable %s (%d):\n%s" % (options.executable, listing.returncode, output))
    tests = parse_list(output)

    program = os.path.basename(options.executable)
    if emulator and options.not_emulated:
        not_emulated = re.compile(options.not_emulated)
        tests = [(gtest, name, disabled or bool(not_emulated.search(gtest))) for gtest, name, disabled in tests]
    environment = ""
    variables = [variable for variable in options.environment if variable]
    if variables:
        environment = " ENVIRONMENT %s" % bracket(";".join(variables))
    os.makedirs(options.batch_dir, exist_ok=True)
    alone = re.compile(options.alone) if options.alone else None
    if options.only:
        only = re.compile(options.only)
        tests = [test for test in tests if only.search(test[0])]
    costs = read_costs(options.costs)
    enabled = [index for index, test in enumerate(tests) if not test[2]]
    singles = [index for index in enabled if alone is not None and alone.search(tests[index][0])]
    grouped = [index for index in enabled if index not in singles]
    count = max(1, -(-len(grouped) // options.batch_size))
    batches = [grouped[number * len(grouped) // count:(number + 1) * len(grouped) // count] for number in range(count)]
    batches += [[index] for index in singles]
    lines = []
    batch_of = {}
    for number, members in enumerate(batches):
        if not members:
            continue
        # A test alone names its process after itself, so a pattern that picks
        # the test (.ci/run's) picks its process too.
        if members[0] in singles:
            batch = "%s.alone.%s" % (program, tests[members[0]][1])
        else:
            batch = "%s.batch%02d" % (program, number + 1)
        listed = os.path.join(options.batch_dir, "batch%02d.list" % (number + 1))
        with open(listed, "w") as handle:
            for index in members:
                handle.write("%d %s\n" % (index, tests[index][0]))
                batch_of[index] = batch
        lines.append("add_test(%s %s %s %s %s %s %d%s)" % (
            bracket(batch), bracket(sys.executable), bracket(options.runner), bracket(options.executable),
            bracket(listed), bracket(options.batch_dir), options.test_timeout,
            "".join(" " + bracket(word) for word in emulator)))
        # The batch holds each test to its own time limit; its own is their sum.
        default = ALONE_SECONDS if members[0] in singles else DEFAULT_SECONDS
        cost = PROCESS_SECONDS + sum(costs.get(tests[index][0], default) for index in members)
        lines.append("set_tests_properties(%s PROPERTIES WORKING_DIRECTORY %s FIXTURES_SETUP %s COST %.2f TIMEOUT %d%s%s)" % (
            bracket(batch), bracket(options.working_dir), bracket(batch), cost,
            len(members) * options.test_timeout + 60, labels(emulator, [program]), environment))
    for index, (gtest_name, name, disabled) in enumerate(tests):
        result = os.path.join(options.batch_dir, "%d.result" % index)
        lines.append("add_test(%s %s %s %s)" % (
            bracket(name), " ".join(bracket(word) for word in emulator + [options.reporter]), bracket(result),
            bracket(batch_of.get(index, ""))))
        properties = "WORKING_DIRECTORY %s SKIP_REGULAR_EXPRESSION %s%s" % (
            bracket(options.working_dir), bracket(r"\[  SKIPPED \]"),
            labels(emulator, [program, gtest_name.split(".", 1)[0]]))
        if disabled:
            properties += " DISABLED TRUE"
        else:
            properties += " FIXTURES_REQUIRED %s" % bracket(batch_of[index])
        lines.append("set_tests_properties(%s PROPERTIES %s)" % (bracket(name), properties))
    with open(options.ctest_file, "w") as handle:
        handle.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
