#!/usr/bin/env python3
# Plays first_drops over and over in the real game headless (level select ->
# level 1 -> dig -> win -> Levels) and prints the resident memory after each
# cycle; fails when the mean of the last cycles is more than the tolerance
# above that of as many first ones (from the second), which would mean each
# level kept something of its own.
#
# Usage: soak_memory.py [--cycles N] [--tolerance PERCENT] [--build DIR]
#                       [--keep DIR] [-- GAME ARGUMENTS...]
# Game arguments after "--" are added to the headless run (a clock option,
# for example). Fewer than five cycles compare no memory: such a run (CI's
# three) shows only that every cycle still gets through its presses. The
# buttons pressed are found in the widget layouts the game reads, so a
# button moved in its layout is followed. Each step waits for the line the game prints when it is
# reached (the screen's enter line, the level's loading, the win's results),
# as the end-to-end tests do, so a level that plays longer or shorter only
# moves the cycle in time; the saved frame of each cycle's results is checked
# for the pop-up's buttons, so a run that went astray fails instead of
# measuring something else.
#
# The game runs with llvmpipe's rasterising threads off (LP_NUM_THREADS=0)
# unless --gl-threads is given: those threads keep scene and tile memory of
# their own, in malloc arenas of their own, that settles after a few cycles
# at a level that depends on the machine's timing (a one-time step of some
# 30-50 MB between cycles 2 and 6), which would hide what the game keeps.
import argparse
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import zlib
from xml.etree import ElementTree

# Frames from a line heard to the press that follows it (as
# tests/e2e/HeadlessGame.cpp): the screen's buttons take a press only then.
MENU_READY = 70
WORLD_SELECT_READY = 118
LEVEL_SELECT_READY = 90
# From first_drops' loading line to the end of its intro pan onto the hero's home.
FIRST_DROPS_PANNED = 235
# From the results' publishing: the notice and the buttons are in by the
# look, and the look ends before the press on Levels.
RESULTS_LOOK = 250
RESULTS_LOOK_END = 295
LEVELS_PRESS = 300
# Bounds of the waits, in frames, only for a run that went astray.
SCREEN_WAIT = 1500
WIN_WAIT = 3000

# The buttons a cycle presses, each found in the layout its screen reads:
# (layout under Varno/Data, widget id). Their places come from the layouts,
# so a button that moves is followed, and one that goes fails the run.
PLAY_BUTTON = ("SN_MainMenu.xml", 200)
FIRST_PACK_TILE = ("SN_WorldSelect.xml", 1000)
FIRST_LEVEL_BUTTON = ("SN_LevelSelect.xml", 300)
# The results' Levels button (the pop-up centres it when the level holds no find).
LEVELS_BUTTON = ("SN_Popup.xml", 302)
BUTTON_BLUE = (40, 120, 190)
# The screen the layouts are placed on.
SCREEN_SIZE = (1280, 720)


class LayoutError(Exception):
    pass


def screen_coord(text):
    """A layout's "fx fy px py": fractions of the screen plus whole pixels."""
    parts = [float(part) for part in text.split()]
    if len(parts) < 3:
        parts = (parts + [0.0, 0.0])[:2] + [0.0, 0.0]
    parts = (parts + [0.0])[:4]
    return (parts[0] * SCREEN_SIZE[0] + int(parts[2]), parts[1] * SCREEN_SIZE[1] + int(parts[3]))


def find_widget(layouts, button):
    """The middle and size, in screen pixels, of a widget of a layout file."""
    name, wanted = button
    path = os.path.join(layouts, name)
    try:
        root = ElementTree.parse(path).getroot()
    except (OSError, ElementTree.ParseError) as error:
        raise LayoutError(f"layout {path} cannot be read: {error}")

    def walk(element, origin):
        for child in element.findall("Widget"):
            if any(key in child.attrib for key in ("justifyWidget", "posByParentSize", "justifyWidgetByParent")):
                place = None
            else:
                offset = screen_coord(child.get("pos", "0 0 0 0"))
                place = (origin[0] + offset[0], origin[1] + offset[1])
            if child.get("id") == str(wanted):
                if place is None:
                    raise LayoutError(f"widget {wanted} of {path} is placed by its parent or the screen; not followed")
                return place, screen_coord(child.get("size", "0 0 0 0"))
            found = walk(child, place or origin)
            if found:
                return found
        return None

    found = walk(root, (0.0, 0.0))
    if found is None:
        raise LayoutError(f"layout {path} has no widget {wanted}")
    return found


def middle(layouts, button):
    place, _ = find_widget(layouts, button)
    return round(place[0]), round(place[1])


def wait(text, frames=SCREEN_WAIT):
    return f'wait "{text}" {frames}\n'


def tap(frame, x, y):
    return f"{frame} press {x} {y}\n{frame + 2} release {x} {y}\n"


def capture(frame, name):
    return f"{frame} capture {name}\n"


def dig(frame):
    """Three strokes down through first_drops' shelf from the frame given."""
    lines = ""
    for stroke in range(3):
        start = frame + stroke * 12
        x = 576 + 60 * stroke
        lines += f"{start} press {x} 280\n"
        for step in range(1, 9):
            lines += f"{start + step} move {x} {280 + 12 * step}\n"
        lines += f"{start + 9} release {x} 376\n"
    return lines


def look_names(number):
    """The captures that open and close a cycle's look at its results."""
    return f"look-{number:03d}", f"look-{number:03d}-end"


def first_play_script(layouts):
    """Play on a fresh folder shows the tutorial once; the run quits there."""
    return (wait("[Screen_MainMenu] enter") + tap(MENU_READY, *middle(layouts, PLAY_BUTTON)) +
            wait("[Screen_Tutorial] enter", 300) + "1 quit\n")


def cycle_script(cycles, layouts):
    """Main menu -> world select -> the first pack; then each cycle: level 1, dig, win, Levels."""
    lines = wait("[Screen_MainMenu] enter") + tap(MENU_READY, *middle(layouts, PLAY_BUTTON))
    lines += wait("[Screen_WorldSelect] enter") + tap(WORLD_SELECT_READY, *middle(layouts, FIRST_PACK_TILE))
    for number in range(1, cycles + 1):
        start, end = look_names(number)
        lines += wait("[Screen_LevelSelect] enter") + tap(LEVEL_SELECT_READY, *middle(layouts, FIRST_LEVEL_BUTTON))
        lines += wait("[Screen_Game] loading /Varno/Levels/LP_ONE/first_drops") + dig(FIRST_DROPS_PANNED)
        lines += wait("_publishLevelResultsToFacebook()", WIN_WAIT)
        lines += capture(RESULTS_LOOK, start) + capture(RESULTS_LOOK_END, end) + tap(LEVELS_PRESS, *middle(layouts, LEVELS_BUTTON))
    return lines + wait("[Screen_LevelSelect] enter") + "1 quit\n"


def button_samples(layouts, button):
    """Points on a button's face clear of its label: a row between its top rim and its label."""
    (x, y), (width, height) = find_widget(layouts, button)
    row = round(y - height * 0.25)
    return [(round(x + width * fraction), row) for fraction in (-0.3, -0.15, 0.15, 0.3)]


def pixel(path, x, y):
    """The colour at (x, y) of an 8-bit RGB or RGBA PNG, top row first."""
    data = open(path, "rb").read()
    pos, idat = 8, b""
    while pos < len(data):
        size, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + size]
        pos += 12 + size
        if kind == b"IHDR":
            width, _, _, colour = struct.unpack(">IIBB", body[:10])
        elif kind == b"IDAT":
            idat += body
    raw = zlib.decompress(idat)
    bpp = 4 if colour == 6 else 3
    stride = width * bpp
    prev = bytearray(stride)
    for row in range(y + 1):
        start = row * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + ((a + b) >> 1)) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        prev = line
    return tuple(prev[x * bpp:x * bpp + 3])


def resident_kib(pid):
    try:
        with open(f"/proc/{pid}/status") as status:
            for line in status:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return None


def run(game, folder, arguments, log, environment):
    return subprocess.Popen([game, "--headless"] + arguments, cwd=folder, stdout=log, stderr=subprocess.STDOUT,
                            env=environment)


def main():
    parser = argparse.ArgumentParser(description="Resident memory of the game over level cycles.")
    parser.add_argument("--cycles", type=int, default=10)
    parser.add_argument("--tolerance", type=float, default=5.0, help="percent of the last cycles' mean over the first ones'")
    parser.add_argument("--build", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "build"))
    parser.add_argument("--keep", help="run in this folder and keep it (frames, log)")
    parser.add_argument("--gl-threads", action="store_true", help="leave llvmpipe's rasterising threads on")
    parser.add_argument("extra", nargs="*", help="arguments for the game, after --")
    options = parser.parse_args()
    if options.cycles < 1:
        parser.error("--cycles needs at least 1")
    game = os.path.abspath(os.path.join(options.build, "varno"))
    content = os.path.abspath(os.path.join(options.build, "content", "Varno"))
    if not os.access(game, os.X_OK) or not os.path.isdir(content):
        sys.exit(f"soak_memory: no built game in {options.build}")
    layouts = os.path.join(content, "Data")
    try:
        first_script = first_play_script(layouts)
        soak_script = cycle_script(options.cycles, layouts)
        levels_samples = button_samples(layouts, LEVELS_BUTTON)
    except LayoutError as error:
        sys.exit(f"soak_memory: {error}")

    environment = dict(os.environ)
    if not options.gl_threads:
        environment["LP_NUM_THREADS"] = "0"
    folder = options.keep or tempfile.mkdtemp(prefix="varno-soak-")
    os.makedirs(folder, exist_ok=True)
    if not os.path.lexists(os.path.join(folder, "Varno")):
        os.symlink(content, os.path.join(folder, "Varno"))
    frames = os.path.join(folder, "frames")
    shutil.rmtree(frames, ignore_errors=True)
    os.makedirs(frames)
    log = open(os.path.join(folder, "soak.log"), "w")
    try:
        # The tutorial comes on a fresh folder's first Play; pass it once.
        with open(os.path.join(folder, "first.txt"), "w") as first:
            first.write(first_script)
        if run(game, folder, ["--script=first.txt", "--quit-frame=3000"] + options.extra, log, environment).wait() != 0:
            sys.exit("soak_memory: the first run failed (see soak.log)")

        with open(os.path.join(folder, "soak.txt"), "w") as script:
            script.write(soak_script)
        # The waits bound the run; the quit frame only one that hangs between them.
        arguments = ["--script=soak.txt", f"--quit-frame={options.cycles * 4000 + 4000}", "--capture-dir=frames"] + options.extra
        started = time.time()
        game_run = run(game, folder, arguments, log, environment)
        saved = lambda name: os.path.exists(os.path.join(frames, name + ".png"))
        resident = []
        while len(resident) < options.cycles and game_run.poll() is None:
            start, end = look_names(len(resident) + 1)
            if not saved(start):
                time.sleep(0.05)
                continue
            readings = []
            while not saved(end) and game_run.poll() is None:
                readings.append(resident_kib(game_run.pid))
                time.sleep(0.05)
            readings = [r for r in readings if r is not None]
            if not readings:
                break
            resident.append(min(readings))
            print(f"cycle {len(resident):2d}: {resident[-1] / 1024:7.1f} MB resident "
                  f"({time.time() - started:5.0f} s)", flush=True)
        status = game_run.wait()
        if status != 0 or len(resident) < options.cycles:
            sys.exit(f"soak_memory: the run ended with status {status} after {len(resident)} cycles (see soak.log)")
        with open(os.path.join(folder, "soak.log")) as said:
            ran_out = [line.strip() for line in said if "not printed within" in line]
        if ran_out:
            sys.exit(f"soak_memory: {ran_out[0]}: the play went astray")
        for number in range(1, options.cycles + 1):
            for point in levels_samples:
                colour = pixel(os.path.join(frames, look_names(number)[0] + ".png"), *point)
                if any(abs(got - wanted) > 8 for got, wanted in zip(colour, BUTTON_BLUE)):
                    sys.exit(f"soak_memory: cycle {number} shows no results' Levels button at {point} "
                             f"({colour}): the play went astray")
        if len(resident) < 5:
            # Too few cycles for two means apart: the run shows only that every
            # cycle's presses still land where the layouts put the buttons.
            print(f"{len(resident)} cycles played through; at least 5 are needed to compare memory")
            return 0
        # One cycle's figure swings by some 15 MB from one level to the next
        # with no trend, so the first and the last cycles are compared by their
        # means over an even number of them, each near half of the run, in
        # which such a swing cancels. The first cycle, still loading what every
        # level shares, is left out.
        window = (len(resident) - 1) // 2
        if window % 2 == 1:
            window -= 1
        first = resident[1:1 + window]
        last = resident[-window:]
        first_mean = sum(first) / len(first)
        last_mean = sum(last) / len(last)
        growth = 100.0 * (last_mean - first_mean) / first_mean
        verdict = "pass" if growth <= options.tolerance else "FAIL"
        print(f"cycles {len(resident) - window + 1}-{len(resident)} against cycles 2-{1 + window}, mean resident "
              f"{last_mean / 1024:.1f} MB against {first_mean / 1024:.1f} MB: {growth:+.1f} % "
              f"(at most {options.tolerance:g} %): {verdict}")
        return 0 if verdict == "pass" else 1
    finally:
        log.close()
        if not options.keep:
            shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
