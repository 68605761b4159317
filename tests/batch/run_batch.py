#!/usr/bin/env python3
"""Runs a batch of one GoogleTest executable's tests in as few processes as
possible and writes each test's result and output to its own file, for that
test's CTest entry to report (varno_batch_result).

    run_batch.py EXECUTABLE LIST RESULT_DIR TEST_TIMEOUT [EMULATOR...]

EMULATOR, when given, is the command the executable runs under (one built
for another processor). LIST has one "INDEX SUITE.TEST" a line. A test that crashes, hangs past
TEST_TIMEOUT seconds or ends the process fails by its own name, and the tests
after it run on in a new process. A process that fails after its last test
passed (a leak check at exit, a fault in a destructor) runs its tests again,
each in a process of its own, so the fault is charged to the test that makes
it; one that appears only when the tests share a process is charged to the
last of them. The batch itself fails only when it cannot run at all."""

import os
import selectors
import signal
import subprocess
import sys
import time

STARTED = "[ RUN      ] "
ENDINGS = (("[       OK ] ", "PASSED"), ("[  FAILED  ] ", "FAILED"), ("[  SKIPPED ] ", "SKIPPED"))


def write_result(directory, index, status, text):
    path = os.path.join(directory, "%d.result" % index)
    with open(path + ".part", "w", encoding="utf-8", errors="replace") as handle:
        handle.write(status + "\n" + text)
    os.replace(path + ".part", path)


def ending(line, name):
    """The status a line gives the running test, None when it gives none."""
    for prefix, status in ENDINGS:
        if line.startswith(prefix + name) and line[len(prefix) + len(name):len(prefix) + len(name) + 1] in (" ", ",", ""):
            return status
    return None


def describe(code):
    if code is None:
        return "was still running"
    if code < 0:
        try:
            return "was ended by signal %d (%s)" % (-code, signal.Signals(-code).name)
        except ValueError:
            return "was ended by signal %d" % -code
    return "exited with code %d" % code


def run(executable, tests, directory, timeout, charge_exit=False, emulator=()):
    """Runs tests (a list of (index, name)) in one process; returns those it
    did not get to, and the tests it ran when the process failed after the
    last of them (empty otherwise). With charge_exit, such a failure is
    written to the last test's result at once."""
    names = {name: index for index, name in tests}
    command = list(emulator) + [executable, "--gtest_also_run_disabled_tests", "--gtest_color=no",
               "--gtest_filter=" + ":".join(name for _, name in tests)]
    child = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, start_new_session=True)
    selector = selectors.DefaultSelector()
    selector.register(child.stdout, selectors.EVENT_READ)
    pending = b""
    current = None  # (index, name, lines, started)
    before = []  # output before the first test: belongs to each test that fails with it
    after = []  # output after the last test ended, such as a leak report at exit
    done = set()
    statuses = []
    last = None  # (index, status, text) of the last test ended, for a fault at exit
    timed_out = False
    open_stream = True
    while open_stream:
        wait = None
        if current is not None:
            wait = max(0.0, current[3] + timeout - time.monotonic())
        events = selector.select(wait)
        if not events:
            timed_out = True
            os.killpg(child.pid, signal.SIGKILL)
            break
        chunk = os.read(child.stdout.fileno(), 65536)
        if not chunk:
            open_stream = False
            chunk = b"\n" if pending else b""
        pending += chunk
        *complete, pending = pending.split(b"\n")
        for raw in complete:
            line = raw.decode("utf-8", "replace")
            if current is None:
                if line.startswith(STARTED) and line[len(STARTED):] in names:
                    name = line[len(STARTED):]
                    current = (names[name], name, [line], time.monotonic())
                elif not done:
                    before.append(line)
                else:
                    after.append(line)
                continue
            current[2].append(line)
            status = ending(line, current[1])
            if status is not None:
                text = "\n".join(current[2]) + "\n"
                write_result(directory, current[0], status, text)
                done.add(current[0])
                statuses.append(status)
                last = (current[0], status, text)
                current = None
    child.wait()
    code = child.returncode
    if current is not None:
        if timed_out:
            reason = "The test ran past its time limit of %d s and was stopped." % timeout
        else:
            reason = "The test process %s during this test." % describe(code)
        write_result(directory, current[0], "FAILED", "\n".join(before + current[2]) + "\n" + reason + "\n")
        done.add(current[0])
        return [test for test in tests if test[0] not in done], []
    rest = [test for test in tests if test[0] not in done]
    # gtest exits with 1 when a test failed; anything else is a fault of the process.
    expected = 1 if any(status == "FAILED" for status in statuses) else 0
    if code != expected and last is not None and not rest:
        ran = [test for test in tests if test[0] in done]
        if charge_exit or len(ran) == 1:
            together = "" if len(ran) == 1 else (
                "\nRun alone, none of the %d tests of its process failed so; together they did.\n" % len(ran))
            write_result(directory, last[0], "FAILED", last[2] + "\n".join(before + after) +
                         "\nThe test process %s after this test, the last it ran.\n" % describe(code) + together)
            return [], []
        return [], ran
    if rest and not done:
        # Nothing ran: the process cannot start these tests at all.
        for index, name in rest:
            write_result(directory, index, "FAILED", "\n".join(before) +
                         "\nThe test process %s before it ran %s.\n" % (describe(code), name))
        return [], []
    return rest, []


def main():
    executable, listed, directory, timeout = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
    emulator = sys.argv[5:]
    tests = []
    with open(listed) as handle:
        for line in handle:
            index, name = line.rstrip("\n").split(" ", 1)
            tests.append((int(index), name))
    for index, _ in tests:
        try:
            os.remove(os.path.join(directory, "%d.result" % index))
        except FileNotFoundError:
            pass
    while tests:
        tests, spoiled = run(executable, tests, directory, timeout, emulator=emulator)
        if spoiled:
            # Which of them spoils the exit: each again in a process of its own.
            for test in spoiled:
                run(executable, [test], directory, timeout, emulator=emulator)
            if not any(failed(directory, index) for index, _ in spoiled):
                run(executable, spoiled, directory, timeout, charge_exit=True, emulator=emulator)
    return 0


def failed(directory, index):
    with open(os.path.join(directory, "%d.result" % index), encoding="utf-8", errors="replace") as handle:
        return handle.readline().strip() == "FAILED"


if __name__ == "__main__":
    sys.exit(main())
