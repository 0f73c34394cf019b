#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Times the analysis window on a real X server, as the user sees it: from
the key press to the last damage the X server reports for the window (the
DAMAGE extension on the root window, every rectangle drawn).

- The first Ctrl+T: from the key to the window's MapNotify, and to the last
  damage of its first drawing.
- One step of α: the window at each size asked for, the slider (the first
  control, which has the focus) moved by Right, a tenth of a degree, each run.

The program starts on an Xvfb server of its own, large enough for the sizes;
a drawing is over once nothing has been drawn for --quiet ms, which is not
counted: the time is the last damage's.

Usage: bench/analysis-update-time.py [--runs N] [--size WxH ...] PROGRAM
Example: bench/analysis-update-time.py --size 1120x760 --size 1920x1080 \\
    build/release/app/control-fase-scr"""

import argparse
import os
import select
import statistics
import subprocess
import sys
import tempfile
import time

from Xlib import X, XK, display
from Xlib.ext import damage, xtest


class Screen:
    """A private Xvfb server and a connection that sees every map and damage on it."""

    def __init__(self, width, height):
        read, write = os.pipe()
        self.server = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", f"{width}x{height}x24", "-nolisten", "tcp"],
            pass_fds=(write,), stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as answer:
            number = answer.readline().strip()
        if not number:
            raise SystemExit("Xvfb did not start")
        self.name = f":{number}"
        self.x = display.Display(self.name)
        self.root = self.x.screen().root
        self.root.change_attributes(event_mask=X.SubstructureNotifyMask)
        self.x.damage_query_version()  # before any other request of the extension
        self.damage = self.root.damage_create(damage.DamageReportRawRectangles)
        self.x.sync()

    def close(self):
        self.x.close()
        self.server.terminate()
        self.server.wait()

    def events(self, until):
        """The events that arrive before `until` (perf_counter seconds), each with its arrival time."""
        while True:
            if not self.x.pending_events():
                left = until - time.perf_counter()
                if left <= 0 or not select.select([self.x.fileno()], [], [], left)[0]:
                    return
                continue
            event = self.x.next_event()
            yield time.perf_counter(), event

    def wait_for_map(self, timeout=20):
        """The next top-level window mapped (not a menu or a tooltip), and when."""
        for arrived, event in self.events(time.perf_counter() + timeout):
            if event.type == X.MapNotify and not event.override:
                return arrived, event.window
        raise SystemExit(f"no window mapped within {timeout} s")

    def last_damage(self, window, quiet, timeout=20):
        """When the last damage of the window arrived, once it has had none for `quiet` seconds;
        None if it had none within `timeout`. A text cursor's blink (a rectangle a few pixels
        wide) is left out."""
        geometry = window.get_geometry()
        origin = window.translate_coords(self.root, 0, 0)
        left, top = -origin.x, -origin.y
        right, bottom = left + geometry.width, top + geometry.height
        last = None
        started = time.perf_counter()
        while True:
            newest = None
            for arrived, event in self.events(last + quiet if last is not None else started + timeout):
                if event.type != self.x.extension_event.DamageNotify:
                    continue
                area = event.area
                if area.width > 3 and area.x < right and area.x + area.width > left and area.y < bottom \
                        and area.y + area.height > top:
                    newest = arrived
                    break
            if newest is None:
                return last
            last = newest

    def press(self, *names):
        """Presses the keys in turn and lets them go in reverse, as a chord."""
        codes = [self.x.keysym_to_keycode(XK.string_to_keysym(name)) for name in names]
        for code in codes:
            xtest.fake_input(self.x, X.KeyPress, code)
        for code in reversed(codes):
            xtest.fake_input(self.x, X.KeyRelease, code)
        self.x.flush()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--runs", type=int, default=30, help="steps of α at each size (default 30)")
    parser.add_argument("--size", action="append", help="window sizes, WxH (default 1120x760 and 1920x1080)")
    parser.add_argument("--quiet", type=float, default=300, help="ms without damage that end a drawing (default 300)")
    parser.add_argument("program")
    arguments = parser.parse_args()
    sizes = [tuple(int(n) for n in size.split("x")) for size in (arguments.size or ["1120x760", "1920x1080"])]
    quiet = arguments.quiet / 1e3

    screen = Screen(max(w for w, _ in sizes) + 80, max(h for _, h in sizes) + 80)
    with tempfile.TemporaryDirectory() as home:
        environment = dict(os.environ, DISPLAY=screen.name, QT_QPA_PLATFORM="xcb", LC_ALL="C", HOME=home,
                           XDG_CONFIG_HOME=os.path.join(home, ".config"), XDG_RUNTIME_DIR=home)
        process = subprocess.Popen([arguments.program], env=environment, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        try:
            _, main_window = screen.wait_for_map()
            screen.last_damage(main_window, quiet)
            screen.x.set_input_focus(main_window, X.RevertToParent, X.CurrentTime)
            screen.x.sync()
            # Nothing drawn by the focus before the key.
            screen.last_damage(main_window, quiet, timeout=2)

            pressed = time.perf_counter()
            screen.press("Control_L", "t")
            mapped, analysis = screen.wait_for_map()
            drawn = screen.last_damage(analysis, quiet)
            print(f"first Ctrl+T: {(mapped - pressed) * 1e3:.1f} ms to MapNotify, "
                  f"{(drawn - pressed) * 1e3:.1f} ms to its last damage")

            screen.x.set_input_focus(analysis, X.RevertToParent, X.CurrentTime)
            screen.x.sync()
            for width, height in sizes:
                analysis.configure(width=width, height=height)
                screen.x.sync()
                screen.last_damage(analysis, quiet, timeout=5)
                times = []
                for _ in range(arguments.runs):
                    pressed = time.perf_counter()
                    screen.press("Right")
                    drawn = screen.last_damage(analysis, quiet)
                    if drawn is None:
                        raise SystemExit("a step of α drew nothing: is the slider not the focus?")
                    times.append((drawn - pressed) * 1e3)
                low, median, high = statistics.quantiles(times, n=4)
                print(f"one step of α at {width}x{height}: median {median:.1f} ms "
                      f"[quartiles {low:.1f} .. {high:.1f}, max {max(times):.1f}], {arguments.runs} steps")
        finally:
            process.terminate()
            process.wait()
            screen.close()


if __name__ == "__main__":
    sys.exit(main())
