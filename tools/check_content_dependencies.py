#!/usr/bin/env python3
# Checks that building the game alone also makes every content file the build
# generates: each custom target of the content tools (tools/ and below) has to
# be in the dependency closure of the game's target in a configured Ninja tree.
# Usage: check_content_dependencies.py NINJA BUILD_DIR TARGET
#        (exit 1 and one line per content target the game does not wait for)
import os
import re
import subprocess
import sys

# CMake writes a custom target NAME of folder DIR as "build DIR/NAME: phony
# DIR/CMakeFiles/NAME ..."; its built-in helpers (test, edit_cache) end in .util.
UTILITY = re.compile(r'^build (tools(?:/[\w.-]+)*)/([\w.-]+): phony \1/CMakeFiles/\2(?:\s|$)', re.M)


def content_targets(build_dir):
    with open(os.path.join(build_dir, 'build.ninja')) as f:
        text = f.read()
    return sorted('%s/%s' % (folder, name) for folder, name in UTILITY.findall(text))


def closure(ninja, build_dir, target):
    out = subprocess.run([ninja, '-C', build_dir, '-t', 'inputs', target],
                         check=True, stdout=subprocess.PIPE, universal_newlines=True).stdout
    return set(out.split())


def main(argv):
    if len(argv) != 4:
        print('usage: check_content_dependencies.py NINJA BUILD_DIR TARGET', file=sys.stderr)
        return 2
    ninja, build_dir, target = argv[1:]
    targets = content_targets(build_dir)
    if not targets:
        print('no content targets found in %s/build.ninja' % build_dir)
        return 1
    inputs = closure(ninja, build_dir, target)
    missing = [t for t in targets if t not in inputs]
    for t in missing:
        print('%s does not depend on the content target %s' % (target, os.path.basename(t)))
    if not missing:
        print('%s depends on all %d content targets' % (target, len(targets)))
    return 1 if missing else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
