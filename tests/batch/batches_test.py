#!/usr/bin/env python3
"""Runs run_batch.py and varno_batch_result on a stand-in test executable
whose tests pass, fail, skip, crash, hang or spoil the exit, and checks that
every test is reported by its own name with its own output; and that the
names listed are those gtest_discover_tests gives.

    batches_test.py REPORTER [--emulator=COMMAND]

COMMAND runs the reporter when it is built for another processor."""

import os
import re
import shlex
import subprocess
import sys
import tempfile
import textwrap
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.dont_write_bytecode = True  # nothing written into the source tree
import discover_tests  # noqa: E402

REPORTER = None  # the command, with its emulator's words first

# Prints what a GoogleTest executable prints for the tests its filter names;
# what a test does comes from its name.
STAND_IN = textwrap.dedent("""\
    import os, signal, sys, time
    names = [a.split("=", 1)[1] for a in sys.argv if a.startswith("--gtest_filter=")][0].split(":")
    if os.environ.get("STAND_IN_START") == "fail":
        print("cannot start", flush=True)
        sys.exit(2)
    print("Running main() from gtest_main.cc", flush=True)
    failed = False
    for name in names:
        print("[ RUN      ] " + name, flush=True)
        print("output of " + name, flush=True)
        if "Crash" in name:
            os.kill(os.getpid(), signal.SIGSEGV)
        if "Hang" in name:
            time.sleep(60)
        if "Fail" in name:
            failed = True
            print("[  FAILED  ] " + name + " (1 ms)", flush=True)
        elif "Skip" in name:
            print("[  SKIPPED ] " + name + " (0 ms)", flush=True)
        else:
            print("[       OK ] " + name + " (0 ms)", flush=True)
    print("[  PASSED  ] %d tests." % len(names), flush=True)
    if failed:
        sys.exit(1)
    if any("Spoil" in name for name in names):
        print("report at exit", flush=True)
        sys.exit(3)
    if len(names) > 1:
        sys.exit(int(os.environ.get("STAND_IN_EXIT_TOGETHER", "0")))
    """)


class BatchTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.addCleanup(self.folder.cleanup)
        self.executable = os.path.join(self.folder.name, "stand_in")
        with open(self.executable, "w") as handle:
            handle.write("#!" + sys.executable + "\n" + STAND_IN)
        os.chmod(self.executable, 0o755)

    def run_batch(self, names, environment=None, timeout=300, emulator=()):
        listed = os.path.join(self.folder.name, "batch.list")
        with open(listed, "w") as handle:
            for index, name in enumerate(names):
                handle.write("%d %s\n" % (index, name))
        run = subprocess.run([sys.executable, os.path.join(HERE, "run_batch.py"), self.executable, listed,
                              self.folder.name, str(timeout)] + list(emulator),
                             env=dict(os.environ, **(environment or {})))
        self.assertEqual(run.returncode, 0)
        results = []
        for index in range(len(names)):
            report = subprocess.run(REPORTER + [os.path.join(self.folder.name, "%d.result" % index), "b"],
                                    stdout=subprocess.PIPE)
            results.append((report.returncode, report.stdout.decode()))
        return results

    def test_each_test_reports_its_own_status_and_output(self):
        names = ["S.Pass", "S.Fail", "S.Skip"]
        results = self.run_batch(names)
        self.assertEqual([code for code, _ in results], [0, 1, 0])
        for name, (_, text) in zip(names, results):
            self.assertIn("output of " + name + "\n", text)
            self.assertEqual(text.count("output of "), 1, text)
        self.assertIn("[  SKIPPED ] S.Skip", results[2][1])

    def test_a_crash_or_a_hang_fails_that_test_and_the_rest_still_run(self):
        for name, reason, timeout in (("S.Crash", "signal 11", 300), ("S.Hang", "time limit of 1 s", 1)):
            with self.subTest(name):
                results = self.run_batch(["S.Pass", name, "S.Fail", "S.Pass2"], timeout=timeout)
                self.assertEqual([code for code, _ in results], [0, 1, 1, 0])
                self.assertIn("output of " + name, results[1][1])
                self.assertIn(reason, results[1][1])
                self.assertIn("output of S.Pass2", results[3][1])

    def test_a_process_that_fails_after_its_tests_passed_fails_the_test_that_spoils_its_exit(self):
        results = self.run_batch(["S.Pass", "S.Spoil", "S.Pass2"])
        self.assertEqual([code for code, _ in results], [0, 1, 0])
        self.assertIn("exited with code 3 after this test", results[1][1])
        self.assertIn("report at exit", results[1][1])

    def test_a_fault_at_exit_only_when_tests_share_a_process_fails_the_last(self):
        results = self.run_batch(["S.Pass", "S.Pass2"], {"STAND_IN_EXIT_TOGETHER": "3"})
        self.assertEqual([code for code, _ in results], [0, 1])
        self.assertIn("exited with code 3 after this test", results[1][1])
        self.assertIn("none of the 2 tests of its process failed so", results[1][1])

    def test_a_process_that_cannot_start_fails_every_test(self):
        results = self.run_batch(["S.Pass", "S.Pass2"], {"STAND_IN_START": "fail"})
        self.assertEqual([code for code, _ in results], [1, 1])
        self.assertIn("cannot start", results[1][1])

    def test_an_executable_for_another_processor_runs_under_its_emulator(self):
        # A script that cannot start by itself: the emulator, here Python, runs it.
        os.chmod(self.executable, 0o644)
        results = self.run_batch(["S.Pass", "S.Fail"], emulator=[sys.executable, "-B"])
        self.assertEqual([code for code, _ in results], [0, 1])
        self.assertIn("output of S.Fail", results[1][1])

    def test_a_test_without_a_result_fails(self):
        report = subprocess.run(REPORTER + [os.path.join(self.folder.name, "none.result"), "b"], stdout=subprocess.PIPE)
        self.assertEqual(report.returncode, 1)
        self.assertIn("did not write one", report.stdout.decode())


class ListTest(unittest.TestCase):
    def test_names_are_those_gtest_discover_tests_gives(self):
        listing = "\n".join([
            "Running main() from ./googletest/src/gtest_main.cc",
            "Plain.",
            "  One",
            "  DISABLED_Two",
            "Typed/0.  # TypeParam = Tavrin::RibbonParticleSet<10>",
            "  Steps",
            "Lines/Valid.",
            "  Parses/0  # GetParam() = \"3 wheel -1\r\"",
            "  Parses/1  # GetParam() = \"wait \"[Screen] enter\"\"",
            ""])
        self.assertEqual(discover_tests.parse_list(listing), [
            ("Plain.One", "Plain.One", False),
            ("Plain.DISABLED_Two", "Plain.Two", True),
            ("Typed/0.Steps", "Typed.Steps<Tavrin::RibbonParticleSet<10>>", False),
            ("Lines/Valid.Parses/0", "Lines/Valid.Parses/\"3 wheel -1\r\"", False),
            ("Lines/Valid.Parses/1", "Lines/Valid.Parses/\"wait \"[Screen] enter\"\"", False),
        ])


class AloneTest(unittest.TestCase):
    LISTING = "Plain.\\n  One\\n  Two\\n  Three\\nLong/Play.\\n  Runs/0\\n  Runs/1\\nLonger.\\n  Tail"

    def discover(self, *arguments, runnable=True):
        """The batches' member lists and COST by batch name."""
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        lister = os.path.join(folder.name, "lister")
        with open(lister, "w") as handle:
            handle.write("#!" + sys.executable + "\nprint(\"" + self.LISTING + "\")\n")
        os.chmod(lister, 0o755 if runnable else 0o644)
        batches = os.path.join(folder.name, "batches")
        ctest_file = os.path.join(folder.name, "tests.cmake")
        costs = os.path.join(folder.name, "costs.txt")
        with open(costs, "w") as handle:
            handle.write("# seconds, name\n100 Plain.Two\n2.5 Long/Play.Runs/1  # measured\n")
        arguments = [argument.replace("COSTS", costs) for argument in arguments]
        subprocess.run([sys.executable, os.path.join(HERE, "discover_tests.py"), "--executable", lister,
                        "--working-dir", folder.name, "--ctest-file", ctest_file, "--batch-dir", batches,
                        "--runner", "run", "--reporter", "report"] + arguments, check=True)
        lists = {}
        for name in sorted(os.listdir(batches)):
            with open(os.path.join(batches, name)) as handle:
                lists[name.replace(".list", "")] = [line.split(" ", 1)[1] for line in handle.read().splitlines()]
        with open(ctest_file) as handle:
            text = handle.read()
        found = re.findall(r"set_tests_properties\(\[=\[lister\.(batch\d+|alone\.\S+)\]=\] PROPERTIES .* COST ([0-9.]+) ", text)
        # The list files go by number; a test alone's process by its name.
        alone = {"alone." + members[0]: batch for batch, members in lists.items() if len(members) == 1}
        return lists, {alone.get(batch, batch): float(cost) for batch, cost in found}, text

    def test_tests_named_alone_run_one_to_a_batch_that_starts_before_the_others(self):
        lists, costs, _ = self.discover("--alone", r"^Long/Play\.")
        self.assertEqual(sorted(lists.values()),
                         [["Long/Play.Runs/0"], ["Long/Play.Runs/1"], ["Plain.One", "Plain.Two", "Plain.Three", "Longer.Tail"]])
        # A pattern that picks a test alone picks its process by the same name.
        _, _, text = self.discover("--alone", r"^Long/Play\.")
        self.assertIn("add_test([=[lister.alone.Long/Play.Runs/0]=]", text)
        grouped = [batch for batch, members in lists.items() if len(members) > 1][0]
        self.assertEqual(len(costs), 3)
        for batch, cost in costs.items():
            if batch != grouped:
                self.assertGreater(cost, costs[grouped], batch)

    def test_each_batch_costs_the_measured_seconds_of_its_tests(self):
        lists, costs, _ = self.discover("--alone", r"^Long/Play\.", "--costs", "COSTS")
        by_members = {tuple(lists[batch]): cost for batch, cost in costs.items()}
        # A process start, then each test: measured, or a few milliseconds.
        self.assertAlmostEqual(by_members[("Plain.One", "Plain.Two", "Plain.Three", "Longer.Tail")], 0.3 + 100 + 3 * 0.05)
        self.assertAlmostEqual(by_members[("Long/Play.Runs/1",)], 0.3 + 2.5)
        # Alone and not yet measured: among the first.
        self.assertAlmostEqual(by_members[("Long/Play.Runs/0",)], 0.3 + 60)

    def test_under_an_emulator_every_program_runs_through_it_and_tests_it_cannot_run_are_listed_disabled(self):
        emulator = shlex.quote(sys.executable) + " -B"
        lists, _, text = self.discover("--emulator", emulator, "--not-emulated", r"^Plain\.Two$",
                                       "--environment", "GALLIUM_DRIVER=softpipe", runnable=False)
        # The listing ran through it too: the lister cannot start by itself.
        self.assertEqual(list(lists.values()), [["Plain.One", "Plain.Three", "Long/Play.Runs/0", "Long/Play.Runs/1",
                                                 "Longer.Tail"]])
        words = "[=[%s]=] [=[-B]=]" % sys.executable
        self.assertRegex(text, r"add_test\(\[=\[lister\.batch01\]=\] .* 300 %s\)" % re.escape(words))
        # Slower there: each test's limit three times as long.
        _, _, slower = self.discover("--emulator", emulator, "--time-scale", "3", runnable=False)
        self.assertRegex(slower, r"add_test\(\[=\[lister\.batch01\]=\] .* 900 %s\)" % re.escape(words))
        self.assertIn("add_test([=[Plain.One]=] %s [=[report]=]" % words, text)
        self.assertRegex(text, r"set_tests_properties\(\[=\[Plain\.Two\]=\] PROPERTIES .* DISABLED TRUE")
        # Picked by executable or by suite (ctest -L), the batch with its environment.
        self.assertRegex(text, r"lister\.batch01\]=\] PROPERTIES .* LABELS \[=\[lister\]=\] "
                               r"ENVIRONMENT \[=\[GALLIUM_DRIVER=softpipe\]=\]")
        self.assertRegex(text, r"\[=\[Long/Play\.Runs/1\]=\] PROPERTIES .* LABELS \[=\[lister;Long/Play\]=\]")

    def test_natively_the_tests_the_emulator_cannot_run_run(self):
        lists, _, text = self.discover("--not-emulated", r"^Plain\.Two$", "--emulator=", "--environment=")
        self.assertIn("Plain.Two", lists["batch01"])
        self.assertNotIn("DISABLED", text)
        self.assertNotIn("LABELS", text)
        self.assertNotIn("ENVIRONMENT", text)

    def test_only_the_tests_named_are_registered(self):
        lists, _, text = self.discover("--only", r"^(Plain\.Two|Longer\.)")
        self.assertEqual(list(lists.values()), [["Plain.Two", "Longer.Tail"]])
        self.assertNotIn("Plain.One", text)
        self.assertIn("Longer.Tail", text)


if __name__ == "__main__":
    REPORTER = [sys.argv.pop(1)]
    if len(sys.argv) > 1 and sys.argv[1].startswith("--emulator="):
        REPORTER = shlex.split(sys.argv.pop(1).split("=", 1)[1]) + REPORTER
    unittest.main()
