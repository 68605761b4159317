#!/usr/bin/env python3
# Checks that every library folder includes only headers of the libraries its
# CMake target links (directly or through them) and none of a layer above it.
# Usage: check_includes.py SOURCE_ROOT     (exit 1 and one line per fault)
#        check_includes.py --self-test     (the check catches a planted fault)
import os
import re
import sys
import tempfile

# The folders that are libraries, and their layer: a folder may never include
# one of a higher layer, even through a link that should not be there.
LAYERS = {
    'platform': 0,
    'engine/core': 1,
    'engine/graphics': 2,
    'engine/animation': 3,
    'engine/sound': 3,
    'engine/screens': 3,
    'engine/widgets': 3,
    'engine/particles': 3,
    'engine/content': 3,
    'game/app': 4,
}

# The platform stands in for the television's own library, so nothing of the
# engine or the game may reach into it, library or not.
BELOW_EVERYTHING = {'platform': ('engine/', 'game/')}

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)
LIBRARY = re.compile(r'add_library\(\s*(\w+)')
LINKS = re.compile(r'target_link_libraries\(\s*(\w+)([^)]*)\)', re.S)


def read_targets(root):
    """Folder -> target, and target -> the targets it links directly."""
    folder_target, links = {}, {}
    for folder in LAYERS:
        path = os.path.join(root, folder, 'CMakeLists.txt')
        if not os.path.exists(path):
            continue
        text = open(path, encoding='utf-8').read()
        library = LIBRARY.search(text)
        if not library:
            continue
        folder_target[folder] = library.group(1)
        for target, args in LINKS.findall(text):
            links.setdefault(target, set()).update(args.split())
    return folder_target, links


def reachable(target, links):
    seen, todo = set(), [target]
    while todo:
        for dep in links.get(todo.pop(), ()):
            if dep not in seen:
                seen.add(dep)
                todo.append(dep)
    return seen


def check(root):
    folder_target, links = read_targets(root)
    faults = []
    for folder, target in sorted(folder_target.items()):
        allowed = reachable(target, links) | {target}
        for name in sorted(os.listdir(os.path.join(root, folder))):
            if not name.endswith(('.h', '.cpp')):
                continue
            path = os.path.join(folder, name)
            text = open(os.path.join(root, path), encoding='utf-8').read()
            for included in INCLUDE.findall(text):
                if included.startswith(BELOW_EVERYTHING.get(folder, ())):
                    faults.append('%s includes %s, but %s is the lowest layer' % (path, included, folder))
                    continue
                other = os.path.dirname(included)
                if other not in folder_target or other == folder:
                    continue
                if LAYERS[other] > LAYERS[folder]:
                    faults.append('%s includes %s, a library above its own' % (path, included))
                elif folder_target[other] not in allowed:
                    faults.append('%s includes %s, but %s does not link %s' %
                                  (path, included, target, folder_target[other]))
    return faults


def self_test():
    with tempfile.TemporaryDirectory() as root:
        def write(path, text):
            os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
            open(os.path.join(root, path), 'w', encoding='utf-8').write(text)
        write('engine/core/CMakeLists.txt', 'add_library(tavrin_core STATIC x)\n')
        write('engine/graphics/CMakeLists.txt', 'add_library(tavrin_graphics STATIC x)\n'
              'target_link_libraries(tavrin_graphics PUBLIC tavrin_core)\n')
        write('engine/sound/CMakeLists.txt', 'add_library(tavrin_sound STATIC x)\n'
              'target_link_libraries(tavrin_sound PUBLIC tavrin_core)\n')
        write('engine/core/A.h', '#pragma once\n')
        write('engine/graphics/B.cpp', '#include "engine/core/A.h"\n#include "engine/sound/C.h"\n')
        write('engine/sound/C.h', '#include "engine/graphics/B.h"\n')
        write('engine/core/D.cpp', '#include "engine/graphics/B.h"\n')
        # Even a link that should not be there does not let the platform include the engine.
        write('platform/CMakeLists.txt', 'add_library(ovtv_platform STATIC x)\n'
              'target_link_libraries(ovtv_platform PRIVATE tavrin_core)\n')
        write('platform/E.cpp', '#include "platform/F.h"\n#include "engine/core/A.h"\n'
              '#include "game/world/World.h"\n')
        faults = check(root)
        expected = [
            'engine/core/D.cpp includes engine/graphics/B.h, a library above its own',
            'engine/graphics/B.cpp includes engine/sound/C.h, a library above its own',
            'engine/sound/C.h includes engine/graphics/B.h, but tavrin_sound does not link tavrin_graphics',
            'platform/E.cpp includes engine/core/A.h, but platform is the lowest layer',
            'platform/E.cpp includes game/world/World.h, but platform is the lowest layer',
        ]
        if sorted(faults) != expected:
            print('self-test: expected\n  %s\ngot\n  %s' % ('\n  '.join(expected), '\n  '.join(faults)))
            return 1
    print('self-test: the planted faults are found')
    return 0


def main():
    if len(sys.argv) == 2 and sys.argv[1] == '--self-test':
        return self_test()
    if len(sys.argv) != 2:
        print(__doc__ or 'usage: check_includes.py SOURCE_ROOT | --self-test')
        return 2
    faults = check(sys.argv[1])
    for fault in faults:
        print(fault)
    if not faults:
        print('every library includes only the libraries below it that it links')
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main())
