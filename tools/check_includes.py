#!/usr/bin/env python3
"""Checks that every library folder includes only headers of the libraries its
CMake target links (directly or through them), none of a library above it
(one that links it), and that it links each outside library whose headers it
includes. The libraries and their links are read from the CMakeLists.txt files
below platform/, engine/ and game/, so a new library is checked as it is added.
Usage: check_includes.py SOURCE_ROOT     (exit 1 and one line per fault)
       check_includes.py --self-test     (the check catches planted faults)"""
import os
import re
import sys
import tempfile

# The folders that hold libraries, lowest first: none includes anything of a
# later one, library or not (the platform stands in for the television's own
# library, so it reaches into neither the engine nor the game).
TIERS = ('platform', 'engine', 'game')

# Outside libraries whose headers a folder may include only when its own
# target links them (a link through another library is there by chance).
OUTSIDE = {
    'libxml/': 'LibXml2::LibXml2',
    'sqlite3.h': 'SQLite::SQLite3',
    'png.h': 'PNG::PNG',
    'jpeglib.h': 'JPEG::JPEG',
    'GLES/': 'PkgConfig::GLES',
    'EGL/': 'PkgConfig::EGL',
    'SDL': 'PkgConfig::SDL2',
    'zlib.h': 'ZLIB::ZLIB',
    'zip.h': 'PkgConfig::MINIZIP',
    'unzip.h': 'PkgConfig::MINIZIP',
    'minizip/': 'PkgConfig::MINIZIP',
}

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)
SYSTEM_INCLUDE = re.compile(r'^\s*#\s*include\s*<([^>]+)>', re.M)
LIBRARY = re.compile(r'\badd_library\(\s*([\w-]+)')
LINKS = re.compile(r'\btarget_link_libraries\(\s*([\w-]+)([^)]*)\)', re.S)
COMMENT = re.compile(r'#.*')
LINK_KEYWORDS = {'PUBLIC', 'PRIVATE', 'INTERFACE'}


def read_targets(root):
    """Folder -> its library, target -> the targets it links directly, and
    the faults of the CMake files themselves."""
    folder_target, links, faults = {}, {}, []
    for tier in TIERS:
        for folder, _, files in os.walk(os.path.join(root, tier)):
            if 'CMakeLists.txt' not in files:
                continue
            relative = os.path.relpath(folder, root).replace(os.sep, '/')
            text = COMMENT.sub('', open(os.path.join(folder, 'CMakeLists.txt'), encoding='utf-8').read())
            libraries = LIBRARY.findall(text)
            if len(libraries) > 1:
                faults.append('%s/CMakeLists.txt makes %d libraries (%s); a folder is one library' %
                              (relative, len(libraries), ', '.join(libraries)))
            if libraries:
                folder_target[relative] = libraries[0]
            for target, args in LINKS.findall(text):
                links.setdefault(target, set()).update(a for a in args.split() if a not in LINK_KEYWORDS)
    return folder_target, links, faults


def reachable(target, links):
    seen, todo = set(), [target]
    while todo:
        for dep in links.get(todo.pop(), ()):
            if dep not in seen:
                seen.add(dep)
                todo.append(dep)
    return seen


def tier_of(path):
    top = path.split('/', 1)[0]
    return TIERS.index(top) if top in TIERS else None


def check(root):
    folder_target, links, faults = read_targets(root)
    reach = {target: reachable(target, links) for target in folder_target.values()}
    for folder, target in sorted(folder_target.items()):
        allowed = reach[target] | {target}
        own_tier = tier_of(folder)
        for name in sorted(os.listdir(os.path.join(root, folder))):
            if not name.endswith(('.h', '.cpp')):
                continue
            path = folder + '/' + name
            text = open(os.path.join(root, path), encoding='utf-8').read()
            for included in INCLUDE.findall(text):
                other_tier = tier_of(included)
                if other_tier is not None and other_tier > own_tier:
                    faults.append('%s includes %s, but %s/ sits below %s/' %
                                  (path, included, TIERS[own_tier], TIERS[other_tier]))
                    continue
                other = os.path.dirname(included)
                if other not in folder_target or other == folder:
                    continue
                if target in reach[folder_target[other]]:
                    faults.append('%s includes %s, a library above its own' % (path, included))
                elif folder_target[other] not in allowed:
                    faults.append('%s includes %s, but %s does not link %s' %
                                  (path, included, target, folder_target[other]))
            for included in SYSTEM_INCLUDE.findall(text):
                for prefix, outside in OUTSIDE.items():
                    if included.startswith(prefix) and outside not in links.get(target, ()):
                        faults.append('%s includes <%s>, but %s does not link %s' %
                                      (path, included, target, outside))
    return faults


def self_test():
    with tempfile.TemporaryDirectory() as root:
        def write(path, text):
            os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
            open(os.path.join(root, path), 'w', encoding='utf-8').write(text)
        write('engine/core/CMakeLists.txt', 'add_library(tavrin_core STATIC x)\n'
              'target_link_libraries(tavrin_core PRIVATE SQLite::SQLite3)\n')
        write('engine/graphics/CMakeLists.txt', 'add_library(tavrin_graphics STATIC x)\n'
              'target_link_libraries(tavrin_graphics PUBLIC tavrin_core)\n')
        write('engine/sound/CMakeLists.txt', 'add_library(tavrin_sound STATIC x)\n'
              '# target_link_libraries(tavrin_sound PUBLIC tavrin_graphics)\n'
              'target_link_libraries(tavrin_sound PUBLIC tavrin_core)\n')
        write('engine/core/A.h', '#pragma once\n#include <sqlite3.h>\n')
        write('engine/graphics/B.cpp', '#include "engine/core/A.h"\n#include "engine/sound/C.h"\n'
              '#include <sqlite3.h>\n#include <libxml/tree.h>\n#include <GLES/gl.h>\n')
        write('engine/sound/C.h', '#include "engine/graphics/B.h"\n')
        write('engine/core/D.cpp', '#include "engine/graphics/B.h"\n#include "game/app/G.h"\n')
        # A family in a folder of its own, known to the check only through its CMake file.
        write('game/screens/CMakeLists.txt', 'add_library(varno_screens STATIC x)\n'
              'target_link_libraries(varno_screens PUBLIC tavrin_graphics)\n'
              'add_subdirectory(editor)\n')
        write('game/screens/P.h', '#include "game/screens/editor/Q.h"\n')
        write('game/screens/editor/CMakeLists.txt', 'add_library(varno_screens_editor STATIC x)\n'
              'add_library(varno_editor_extra STATIC y)\n'
              'target_link_libraries(varno_screens_editor\n    PUBLIC varno_screens PRIVATE LibXml2::LibXml2)\n')
        write('game/screens/editor/Q.cpp', '#include "game/screens/P.h"\n#include "engine/sound/C.h"\n'
              '#include "engine/core/A.h"\n#include <libxml/parser.h>\n')
        # Even a link that should not be there does not let the platform include the engine.
        write('platform/CMakeLists.txt', 'add_library(ovtv_platform STATIC x)\n'
              'target_link_libraries(ovtv_platform PRIVATE tavrin_core)\n')
        write('platform/E.cpp', '#include "platform/F.h"\n#include "engine/core/A.h"\n'
              '#include "game/world/World.h"\n')
        faults = check(root)
        expected = [
            'engine/core/D.cpp includes engine/graphics/B.h, a library above its own',
            'engine/core/D.cpp includes game/app/G.h, but engine/ sits below game/',
            'engine/graphics/B.cpp includes <GLES/gl.h>, but tavrin_graphics does not link PkgConfig::GLES',
            'engine/graphics/B.cpp includes <libxml/tree.h>, but tavrin_graphics does not link LibXml2::LibXml2',
            'engine/graphics/B.cpp includes <sqlite3.h>, but tavrin_graphics does not link SQLite::SQLite3',
            'engine/graphics/B.cpp includes engine/sound/C.h, but tavrin_graphics does not link tavrin_sound',
            'engine/sound/C.h includes engine/graphics/B.h, but tavrin_sound does not link tavrin_graphics',
            'game/screens/P.h includes game/screens/editor/Q.h, a library above its own',
            'game/screens/editor/CMakeLists.txt makes 2 libraries (varno_screens_editor, varno_editor_extra); '
            'a folder is one library',
            'game/screens/editor/Q.cpp includes engine/sound/C.h, but varno_screens_editor does not link tavrin_sound',
            'platform/E.cpp includes engine/core/A.h, but platform/ sits below engine/',
            'platform/E.cpp includes game/world/World.h, but platform/ sits below game/',
        ]
        if sorted(faults) != sorted(expected):
            print('self-test: expected\n  %s\ngot\n  %s' % ('\n  '.join(sorted(expected)), '\n  '.join(sorted(faults))))
            return 1
    print('self-test: the planted faults are found')
    return 0


def main():
    if len(sys.argv) == 2 and sys.argv[1] == '--self-test':
        return self_test()
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    faults = check(sys.argv[1])
    for fault in faults:
        print(fault)
    if not faults:
        folder_target = read_targets(sys.argv[1])[0]
        print('each of the %d libraries includes only the libraries below it that it links' % len(folder_target))
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main())
