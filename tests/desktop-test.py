#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The built program as a user drives it on a real X display: what the title
bar and the task bar show, the keyboard, the field marks, and that a close,
Salir, Ctrl+Q or Escape answer while a long run is in progress; last, under a
window manager (openbox), which gives each new window the keyboard focus,
that Escape cancels a long run and a long export wherever the focus is.

Usage: desktop-test.py PROGRAM (on a display of its own: tests/with-xvfb.sh).
Input goes through XTEST (xdotool, or python3-xlib where it is timed),
properties and the close request through python3-xlib, as a window manager
would send it.

On a busy machine anything may take long: the test waits for what it expects
(a window, a property, the pixels, the end of the program) with generous
limits. Only what the user is promised is timed: that the program answers
within a second. That second runs on the X server's clock, from the input to
the window's going away, so that the time the test itself waits for the
processor is not counted against the program. Where a step that the rest
stands on does not happen (a window that does not open or close, a dialog that
does not show, the keyboard that does not come), the test stops there and says
what the screen shows, instead of waiting out one patience after another."""

import os
import select
import subprocess
import sys
import time

from Xlib import X, XK, Xatom, display, protocol
from Xlib.ext import xtest

PROGRAM = sys.argv[1]
TITLE = "PROGRAMA PARA GRAFICAR EL FIRING DELAY ANGLE Y EL CONDUCTING ANGLE DEL SCR"
DIALOG_TITLE = "Control de fase del SCR"

# Centres of the controls in window pixels: (left + width / 2, top + height / 2) twips, 15 to a pixel.
T3 = (148, 457)
T7 = (444, 425)
T8 = (444, 457)
GRAFICAR = (540, 440)
SALIR = (636, 440)
PIC1 = (200, 244)
PIC1_CORNER = (60, 120)  # clear of a progress dialog over the middle of the window
# The plots' areas: Pic1 at (16, 88), Pic2 at (392, 88), 369 x 313.
PIC2_AREA = (392, 88, 369, 313)
T3_AREA = (128, 448, 41, 19)
T8_AREA = (424, 448, 41, 19)

x = display.Display()
atom = x.intern_atom
failures = []
# What may take long on a loaded machine, in seconds; never what is timed.
PATIENCE = 60


def check(condition, what):
    print(("ok    " if condition else "FAIL  ") + what, flush=True)
    if not condition:
        failures.append(what)


class Stuck(Exception):
    """What the rest of the test stands on did not happen: going on would only
    wait out one patience after another into the runner's time limit."""


def require(condition, what):
    """check(), and on a failure the test ends here, saying what the screen shows."""
    check(condition, what)
    if not condition:
        print(f"stopped here: {screen()}", flush=True)
        raise Stuck(what)


def screen():
    """The viewable windows by name, and which one has the keyboard, for a failure's message."""
    names = [f"{window.id:#x} «{name}»" for window, name in named_windows(x.screen().root)]
    focus = x.get_input_focus().focus
    focus = f"{focus.id:#x}" if hasattr(focus, "id") else str(focus)
    return f"windows shown: {', '.join(names) or 'none'}; keyboard focus: {focus}"


def xdotool(*args):
    subprocess.run(["xdotool", *map(str, args)], check=True)


def text_property(window, name):
    try:
        value = window.get_full_property(atom(name), atom("UTF8_STRING"))
    except Exception:  # the window went away while it was asked
        return None
    return value.value.decode() if value else None


def viewable(window):
    try:
        return window.get_attributes().map_state == X.IsViewable
    except Exception:  # the window went away between the listing and the question
        return False


def named_windows(parent):
    """The viewable windows below `parent` that have a name, with it: also inside
    the frames a window manager puts around the program's windows."""
    try:
        children = parent.query_tree().children
    except Exception:  # the window went away while it was asked
        return
    for window in children:
        if viewable(window):
            name = text_property(window, "_NET_WM_NAME")
            if name is not None:
                yield window, name
            yield from named_windows(window)


def visible_windows(title, prefix=False):
    return [window for window, name in named_windows(x.screen().root)
            if (name.startswith(title) if prefix else name == title)]


def wait_for(predicate, seconds=PATIENCE):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if predicate():
            return True
        time.sleep(0.01)
    return predicate()


# Events of this connection not yet asked for.
received = []
# An unmapped window of the test's own, whose property changes give the server's time.
clock = x.screen().root.create_window(0, 0, 1, 1, 0, X.CopyFromParent, event_mask=X.PropertyChangeMask)


def next_event(wanted, seconds=PATIENCE):
    """The first event received that `wanted` accepts, or None after the time."""
    deadline = time.monotonic() + seconds
    while True:
        while x.pending_events():
            received.append(x.next_event())
        for number, event in enumerate(received):
            if wanted(event):
                return received.pop(number)
        left = deadline - time.monotonic()
        if left <= 0:
            return None
        select.select([x], [], [], left)


def stamp():
    """Asks for the server's time at this point of the requests, sent with the next flush;
    read it with stamped_time()."""
    clock.change_property(atom("_TEST_CLOCK"), Xatom.STRING, 8, b"")


def stamped_time():
    event = next_event(lambda e: e.type == X.PropertyNotify and e.window.id == clock.id)
    return event.time if event else None


def timed(action, gone):
    """Milliseconds on the server's clock from the action's input to the UnmapNotify or
    DestroyNotify of the window `gone`, which is watched from before the input; None when it
    did not go within PATIENCE seconds. The action sends its input on this connection, right
    after the request that marks the start."""
    gone.change_attributes(event_mask=X.StructureNotifyMask)
    received.clear()
    stamp()
    action()
    x.flush()  # the mark and the input in one go
    started = stamped_time()
    went = next_event(lambda e: e.type in (X.UnmapNotify, X.DestroyNotify) and e.window.id == gone.id)
    if went is None or started is None:
        return None
    stamp()
    x.flush()
    ended = stamped_time()
    return (ended - started) & 0xFFFFFFFF if ended is not None else None


def send_keys(*names):
    """Held in order, released in reverse: send_keys("Control_L", "q") is Ctrl+Q."""
    codes = [x.keysym_to_keycode(XK.string_to_keysym(name)) for name in names]
    for code in codes:
        xtest.fake_input(x, X.KeyPress, code)
    for code in reversed(codes):
        xtest.fake_input(x, X.KeyRelease, code)


def pixels(window, area):
    left, top, width, height = area
    data = window.get_image(left, top, width, height, X.ZPixmap, 0xFFFFFFFF).data
    # Depth 24: blue, green, red and a pad byte per pixel.
    return [(data[i + 2], data[i + 1], data[i]) for i in range(0, len(data), 4)]


class Program:
    started = []  # ended when the test stops early

    def __init__(self):
        self.process = subprocess.Popen([PROGRAM], stderr=subprocess.DEVNULL)
        Program.started.append(self)
        # Found by the start of its title, so that a title with more in it is reported, not waited for.
        if not wait_for(lambda: visible_windows(TITLE, prefix=True)):
            status = self.process.poll()
            self.process.kill()
            raise SystemExit(f"the window did not appear (program status {status})")
        self.window = visible_windows(TITLE, prefix=True)[0]
        xdotool("windowfocus", "--sync", self.window.id)

    def click(self, point):
        xdotool("mousemove", "--window", self.window.id, point[0], point[1], "click", "1")

    def send_click(self, point):
        """As click(), on this connection, for timed()."""
        at = self.window.translate_coords(x.screen().root, 0, 0)
        xtest.fake_input(x, X.MotionNotify, x=point[0] - at.x, y=point[1] - at.y)
        xtest.fake_input(x, X.ButtonPress, 1)
        xtest.fake_input(x, X.ButtonRelease, 1)

    def type_into(self, point, text):
        self.click(point)
        xdotool("key", "ctrl+a", "BackSpace")
        xdotool("type", "--delay", "5", text)

    def exited(self, seconds=PATIENCE):
        """The exit status if the program ended within the time, else None."""
        try:
            return self.process.wait(seconds)
        except subprocess.TimeoutExpired:
            return None

    def close_request(self):
        protocols = atom("WM_PROTOCOLS")
        event = protocol.event.ClientMessage(
            window=self.window, client_type=protocols, data=(32, [atom("WM_DELETE_WINDOW"), X.CurrentTime, 0, 0, 0])
        )
        self.window.send_event(event)

    def end(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()


def title_and_icon():
    program = Program()
    check(text_property(program.window, "_NET_WM_NAME") == TITLE, "the title bar shows exactly the caption")
    icon = program.window.get_full_property(atom("_NET_WM_ICON"), Xatom.CARDINAL)
    sizes = []
    values = list(icon.value) if icon else []
    while len(values) >= 2:
        width, height = values[0], values[1]
        sizes.append((width, height))
        values = values[2 + width * height :]
    check((32, 32) in sizes and (16, 16) in sizes, f"the window has an icon, sizes {sizes}")
    program.end()


def return_plots_and_ctrl_q_exits():
    program = Program()
    program.click(T8)
    xdotool("key", "Return")
    magenta = lambda: pixels(program.window, PIC2_AREA).count((255, 0, 255))
    check(wait_for(lambda: magenta() > 50), "Return in a field plots")
    # The field would take Ctrl+E as "end of line".
    xdotool("key", "Home", "ctrl+e")
    require(wait_for(lambda: visible_windows("Exportar puntos")), "Ctrl+E in a field opens Exportar puntos")
    # Without a window manager the dialog may not have the keyboard yet, above all in the slower sanitizer build.
    keyboard_to(visible_windows("Exportar puntos")[0])
    xdotool("key", "Escape")
    check(wait_for(lambda: not visible_windows("Exportar puntos")), "Escape closes the save dialog")
    xdotool("windowfocus", "--sync", program.window.id)  # no window manager gives it back
    xdotool("key", "ctrl+q")
    status = program.exited()
    check(status == 0, f"Ctrl+Q ends the program with status 0 (status {status})")
    program.end()


def plot_with(program, point, area, text):
    """Types the text into the field and plots; the test whether the field then shows its mark."""
    program.type_into(point, text)
    xdotool("key", "Return")
    # The warning colour of the field's background.
    return lambda: pixels(program.window, area).count((255, 220, 160)) > 300


def field_mark():
    program = Program()
    marked = plot_with(program, T3, T3_AREA, "0,165")
    check(wait_for(marked), "a decimal comma marks Frecuencia after the plot")
    before = {w.id for w in x.screen().root.query_tree().children}
    xdotool("mousemove", "--window", program.window.id, T3[0], T3[1])
    xdotool("mousemove_relative", "1", "0")

    def tooltip_shown():
        for window in x.screen().root.query_tree().children:
            if window.id not in before and viewable(window):
                return True
        return False

    check(wait_for(tooltip_shown), "hovering the marked field shows a tooltip")
    program.type_into(T3, "0.165")
    check(wait_for(lambda: not marked()), "correcting the text removes the mark")
    program.end()


def step_mark():
    program = Program()
    # With the window's R and L, 10 steps are beyond what the method keeps stable, 12 are not.
    marked = plot_with(program, T8, T8_AREA, "10")
    check(wait_for(marked), "a step beyond the stability limit marks Iteraciones after the plot")
    plot_with(program, T8, T8_AREA, "12")
    check(wait_for(lambda: not marked()), "the next stable plot removes the mark")
    program.end()


def during_run(action, shown, what):
    """Starts a run with no end in sight, does the action (sent on this
    connection) a moment after the start or once the progress dialog is
    `shown`, and checks that the window went within a second of the input and
    the program ended with status 0."""
    program = Program()
    program.type_into(T8, "1e10")
    program.click(GRAFICAR)
    if shown:
        require(wait_for(lambda: visible_windows(DIALOG_TITLE)), f"{what}: the progress dialog shows")
    else:
        time.sleep(0.3)  # not a wait for anything: the moment to act, before the dialog
    took = timed(lambda: action(program), program.window)
    status = program.exited()
    check(took is not None and took <= 1000 and status == 0,
          f"{what}: ends with status 0 within a second (status {status}, {took} ms on the server's clock)")
    program.end()


def escape_after_click_on_blocked_window():
    program = Program()
    program.type_into(T8, "1e10")
    program.click(GRAFICAR)
    time.sleep(0.3)
    program.click(PIC1)  # held back: the window is busy
    dialogs = []
    require(wait_for(lambda: dialogs.extend(visible_windows(DIALOG_TITLE)) or dialogs), "Escape: the progress dialog shows")
    # The keyboard stays with the window the user clicked, as window managers
    # that keep new windows from taking the focus do.
    xdotool("windowfocus", "--sync", program.window.id)
    took = timed(lambda: send_keys("Escape"), dialogs[0])
    check(took is not None and took <= 1000,
          f"Escape after a click on the busy window cancels the run within a second ({took} ms on the server's clock)")
    check(program.process.poll() is None, "the program stays open after Escape")
    program.click(SALIR)
    check(program.exited() == 0, "the window answers again: Salir ends it")


def focused_window():
    return x.get_input_focus().focus


def keyboard_to(window):
    """Gives the window the keyboard where nothing has, as a user's click on it would."""
    if focused_window() != window:
        print(f"note  the keyboard was at {screen()}; given to {window.id:#x}", flush=True)
        xdotool("windowfocus", "--sync", window.id)


def escape_under_window_manager(program, started, where, what):
    """With a long run or export `started` and its dialog shown (which the
    window manager gives the focus), a click on the main window's `where`
    (held back by the run, but the manager moves the focus), then Escape."""
    dialogs = []
    require(wait_for(lambda: dialogs.extend(visible_windows(DIALOG_TITLE)) or dialogs), f"{what}: the progress dialog shows")
    if where:
        program.click(where)
        require(wait_for(lambda: focused_window() == program.window), f"{what}: the main window has the focus")
    else:
        require(wait_for(lambda: focused_window() == dialogs[0]), f"{what}: the dialog has the focus")
    cancelled_at = time.monotonic() - started
    took = timed(lambda: send_keys("Escape"), dialogs[0])
    gone = took is not None and took <= 1000
    check(gone, f"{what}: Escape cancels within a second ({took} ms on the server's clock, {cancelled_at:.1f} s in)")
    check(program.process.poll() is None, f"{what}: the program stays open")
    return took is not None


def escape_cancels_under_window_manager():
    manager = subprocess.Popen(["openbox", "--sm-disable"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        # A window mapped before the manager takes in new windows was, once in a
        # while, never shown: the first program starts once a window of the
        # test's own has been framed.
        probe = x.screen().root.create_window(0, 0, 8, 8, 0, X.CopyFromParent, event_mask=X.StructureNotifyMask)
        received.clear()
        probe.map()
        x.flush()
        framed = next_event(lambda e: e.type == X.ReparentNotify and e.window.id == probe.id)
        probe.destroy()
        x.flush()
        require(framed is not None, "openbox starts and frames a new window")
        cyan = lambda program: pixels(program.window, (16, 88, 369, 313)).count((0, 255, 255))
        # A plot command with no end in sight, started from a field with Return
        # (the focus stays in it) or with a click on Graficar (the focus on the button).
        for start, where, focus in (
            ("Return", None, "the dialog"),
            ("Return", PIC1_CORNER, "a field"),
            ("Graficar", PIC1_CORNER, "the window"),
        ):
            what = f"plot command under openbox, focus on {focus}"
            program = Program()
            program.type_into(T8, "1e10")
            started = time.monotonic()
            if start == "Return":
                xdotool("key", "Return")
            else:
                program.click(GRAFICAR)
            if escape_under_window_manager(program, started, where, what):
                check(wait_for(lambda: cyan(program) > 0), f"{what}: what was drawn stays")
            program.end()
        # A long export, from a field (Ctrl+E there) or from Graficar's button (Tab to it).
        program = Program()
        program.type_into(T8, "3e7")
        xdotool("key", "Return")
        require(wait_for(lambda: visible_windows(DIALOG_TITLE)), "a plot of 3e7 steps shows its progress")
        require(wait_for(lambda: not visible_windows(DIALOG_TITLE), 4 * PATIENCE), "a plot of 3e7 steps ends")
        # The save dialog starts in the documents folder of the test's own home:
        # only a file name is typed, which nothing there completes, so that no
        # completion list can take the Return that should save.
        folder = os.path.join(os.environ["HOME"], "Documents")
        os.makedirs(folder, exist_ok=True)
        for number, (where, focus) in enumerate(((None, "the dialog"), (PIC1_CORNER, "a field"), (PIC1_CORNER, "the window"))):
            what = f"export under openbox, focus on {focus}"
            program.click(T7)
            require(wait_for(lambda: focused_window() == program.window), f"{what}: a click on a field gives the window the keyboard")
            if focus == "the window":
                xdotool("key", "Tab")  # from Escala to Graficar
            xdotool("key", "ctrl+e")
            saving = []
            require(wait_for(lambda: saving.extend(visible_windows("Exportar puntos")) or saving),
                    f"{what}: Ctrl+E opens Exportar puntos")
            # What is typed next must reach the save dialog: the test does not count
            # on the manager having moved the keyboard to it by the time it shows.
            keyboard_to(saving[0])
            target = f"puntos{number}.csv"
            xdotool("key", "ctrl+a")
            xdotool("type", "--delay", "2", target)
            started = time.monotonic()
            xdotool("key", "Return")
            require(wait_for(lambda: not visible_windows("Exportar puntos")), f"{what}: Return in the save dialog closes it")
            escape_under_window_manager(program, started, where, what)
            # The temp file goes once the cancelled export has unwound.
            wait_for(lambda: os.listdir(folder) == [])
            left = os.listdir(folder)
            check(left == [], f"{what}: nothing is left in the folder {left if left else ''}".rstrip())
        program.end()
    finally:
        manager.terminate()
        manager.wait()


try:
    title_and_icon()
    return_plots_and_ctrl_q_exits()
    field_mark()
    step_mark()
    for shown in (False, True):
        during_run(Program.close_request, shown, "close request " + ("with the progress dialog shown" if shown else "early in a run"))
    during_run(lambda p: p.send_click(SALIR), False, "Salir early in a run")
    during_run(lambda p: send_keys("Control_L", "q"), False, "Ctrl+Q early in a run")
    escape_after_click_on_blocked_window()
    escape_cancels_under_window_manager()
except Stuck:
    for program in Program.started:
        program.end()

if failures:
    sys.exit(f"{len(failures)} failed")
print("desktop test passed")
