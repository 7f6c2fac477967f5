#!/usr/bin/env python3
"""jotter-host end to end, as a person uses it, on a virtual X display.

Run under xvfb-run: end_to_end.py <jotter-host> <directory for screenshots>

Types programs into the Jotter dialog with xdotool, runs them with RUN or
with Enter, reads the output field back through the clipboard (select all,
copy; read with Xlib through ctypes, so nothing beyond xdotool and
ImageMagick is needed), checks that a long message is shown from its start
and that Qt's own texts are Japanese, types the next line straight after a
run (the source field has the keyboard again), takes screenshots, closes
the main window while a program runs: the dialog must stop the run, close,
and let the program end normally; and last closes the dialog with its own
close box under openbox, which ends jotter-host.
"""
import ctypes
import os
import subprocess
import sys
import time

HOST, OUT_DIR = sys.argv[1], sys.argv[2]
# The dialog is 211 x 30 dialog units: the source field on top, below it the
# output field (0..166), RUN (166..188) and STOP (189..211).
SOURCE, OUTPUT, RUN = (105, 7), (80, 22), (177, 22)
# Just inside the output field's left edge: a click there puts the cursor
# before the first character that the field shows.
OUTPUT_LEFT_EDGE = (1, 22)


def xdotool(*args):
    return subprocess.run(["xdotool", *args], check=True, capture_output=True, text=True).stdout


def find_window(name, timeout=30):
    deadline = time.time() + timeout
    while time.time() < deadline:
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", f"^{name}$"],
                               capture_output=True, text=True).stdout.split()
        if found:
            return found[0]
        time.sleep(0.2)
    sys.exit(f"no window named {name!r} appeared")


def geometry(window):
    """The client area on the screen. (xwininfo, since xdotool counts a
    window manager's frame offset twice.)"""
    said = dict(line.strip().split(":", 1) for line in
                subprocess.run(["xwininfo", "-id", window], check=True, capture_output=True,
                               text=True).stdout.splitlines() if ":" in line)
    return (int(said["Absolute upper-left X"]), int(said["Absolute upper-left Y"]),
            int(said["Width"]), int(said["Height"]))


def click(window, units, button="1"):
    x, y, width, height = geometry(window)
    target = (x + width * units[0] // 211, y + height * units[1] // 30)
    pointer = dict(line.split("=") for line in xdotool("getmouselocation", "--shell").split())
    # A synchronous move waits for the pointer to move: not when it is there.
    if (int(pointer["X"]), int(pointer["Y"])) != target:
        xdotool("mousemove", "--sync", str(target[0]), str(target[1]))
    xdotool("click", button)


def run_program(window, program, enter=False):
    """Types the program and runs it with RUN, or with Enter in the field."""
    click(window, SOURCE)
    xdotool("key", "ctrl+a", "BackSpace")
    xdotool("type", "--delay", "20", program)
    if enter:
        xdotool("key", "Return")
    else:
        click(window, RUN)


def output_text(window):
    display.clear_clipboard()
    click(window, OUTPUT)
    xdotool("key", "ctrl+a", "ctrl+c")
    return display.clipboard_text()


def expect_output(window, program, expected, enter=False):
    """Runs the program (None: it has been started already) and waits until
    the output field shows what is expected."""
    if program is not None:
        run_program(window, program, enter)
    deadline = time.time() + 20
    text = None
    while time.time() < deadline:
        time.sleep(0.5)
        text = output_text(window)
        if text == expected:
            return
    sys.exit(f"{program!r} shows {text!r}, expected {expected!r}")


def expect_shown_from_start(window, program, expected):
    """Runs the program with Enter and copies the output field from where
    its view starts to the end of the text: all of it when the field shows
    the message from its first character. The copy moves the cursor to the
    end, so it is made once, as soon as the message is there; while the run
    lasts the field is empty and disabled, and copies nothing."""
    run_program(window, program, enter=True)
    deadline = time.time() + 20
    text = ""
    while time.time() < deadline and not text:
        time.sleep(0.3)
        display.clear_clipboard()
        click(window, OUTPUT_LEFT_EDGE)
        xdotool("key", "shift+End", "ctrl+c")
        text = display.clipboard_text()
    if text != expected:
        sys.exit(f"{program!r} shows its message from {text!r}, expected all of {expected!r}")


def expect_japanese_qt_texts(process):
    """The program holds Qt's own texts in Japanese (the translation is
    mapped into it), so the fields' context menus speak the dialog's
    language."""
    with open(f"/proc/{process.pid}/maps") as maps:
        if not any(line.rstrip().endswith("/qtbase_ja.qm") for line in maps):
            sys.exit("jotter-host has not loaded Qt's Japanese texts")


class Display:
    """The few Xlib calls that xdotool lacks: the clipboard and a polite close."""

    CLIENT_MESSAGE, SELECTION_NOTIFY = 33, 31

    class Event(ctypes.Union):
        class ClientMessage(ctypes.Structure):
            _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                        ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                        ("message_type", ctypes.c_ulong), ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]

        class Selection(ctypes.Structure):
            _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                        ("display", ctypes.c_void_p), ("requestor", ctypes.c_ulong),
                        ("selection", ctypes.c_ulong), ("target", ctypes.c_ulong),
                        ("property", ctypes.c_ulong), ("time", ctypes.c_ulong)]

        _fields_ = [("type", ctypes.c_int), ("client", ClientMessage), ("selection", Selection),
                    ("pad", ctypes.c_long * 24)]

    def __init__(self):
        x = self.x = ctypes.cdll.LoadLibrary("libX11.so.6")
        pointer, ulong, integer = ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int
        for name, result, arguments in [
                ("XOpenDisplay", pointer, [ctypes.c_char_p]),
                ("XCloseDisplay", integer, [pointer]),
                ("XInternAtom", ulong, [pointer, ctypes.c_char_p, integer]),
                ("XDefaultRootWindow", ulong, [pointer]),
                ("XCreateSimpleWindow", ulong, [pointer, ulong, integer, integer, ctypes.c_uint,
                                                ctypes.c_uint, ctypes.c_uint, ulong, ulong]),
                ("XGetSelectionOwner", ulong, [pointer, ulong]),
                ("XSetSelectionOwner", integer, [pointer, ulong, ulong, ulong]),
                ("XConvertSelection", integer, [pointer, ulong, ulong, ulong, ulong, ulong]),
                ("XNextEvent", integer, [pointer, pointer]),
                ("XSendEvent", integer, [pointer, ulong, integer, ctypes.c_long, pointer]),
                ("XGetWindowProperty", integer, [pointer, ulong, ulong, ctypes.c_long, ctypes.c_long, integer,
                                                 ulong, pointer, pointer, pointer, pointer, pointer]),
                ("XFree", integer, [pointer]),
                ("XFlush", integer, [pointer])]:
            getattr(x, name).restype = result
            getattr(x, name).argtypes = arguments
        self.display = x.XOpenDisplay(None)
        if not self.display:
            sys.exit("cannot open the X display")
        self.window = x.XCreateSimpleWindow(self.display, x.XDefaultRootWindow(self.display),
                                            0, 0, 1, 1, 0, 0, 0)
        self.clipboard = x.XInternAtom(self.display, b"CLIPBOARD", 0)

    def clear_clipboard(self):
        """Nobody owns the clipboard afterwards, so copying an empty field
        is not mistaken for older text."""
        self.x.XSetSelectionOwner(self.display, self.clipboard, 0, 0)
        self.x.XFlush(self.display)

    def clipboard_text(self):
        x = self.x
        if x.XGetSelectionOwner(self.display, self.clipboard) == 0:
            return ""
        target = x.XInternAtom(self.display, b"UTF8_STRING", 0)
        into = x.XInternAtom(self.display, b"JOTTER_TEST_CLIPBOARD", 0)
        x.XConvertSelection(self.display, self.clipboard, target, into, self.window, 0)
        event = self.Event()
        while True:
            x.XNextEvent(self.display, ctypes.byref(event))
            if event.type == self.SELECTION_NOTIFY:
                break
        if event.selection.property == 0:
            return ""
        kind, unit, count, left = ctypes.c_ulong(), ctypes.c_int(), ctypes.c_ulong(), ctypes.c_ulong()
        data = ctypes.c_void_p()
        x.XGetWindowProperty(self.display, self.window, into, 0, 1 << 20, 1, 0, ctypes.byref(kind),
                             ctypes.byref(unit), ctypes.byref(count), ctypes.byref(left), ctypes.byref(data))
        if not data.value:
            return ""
        text = ctypes.string_at(data.value, count.value).decode("utf-8")
        x.XFree(data)
        return text

    def close_window(self, window):
        """Asks a window to close as a window manager does (WM_DELETE_WINDOW)."""
        event = self.Event()
        event.client.type = self.CLIENT_MESSAGE
        event.client.window = int(window)
        event.client.message_type = self.x.XInternAtom(self.display, b"WM_PROTOCOLS", 0)
        event.client.format = 32
        event.client.data[0] = self.x.XInternAtom(self.display, b"WM_DELETE_WINDOW", 0)
        self.x.XSendEvent(self.display, int(window), 0, 0, ctypes.byref(event))
        self.x.XFlush(self.display)


def start_window_manager():
    """openbox, as a person's desktop has a window manager: focus and the
    title bar's close box only mean something under one."""
    ready = f"{OUT_DIR}/openbox-ready"
    if os.path.exists(ready):
        os.remove(ready)
    manager = subprocess.Popen(["openbox", "--startup", f"touch {ready}"],
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    deadline = time.time() + 10
    while not os.path.exists(ready):
        if time.time() > deadline or manager.poll() is not None:
            sys.exit("openbox did not start")
        time.sleep(0.05)
    return manager


def frame_extents(window):
    """The left, right, top and bottom widths of the frame around a window."""
    said = xdotool_free(["xprop", "-id", window, "_NET_FRAME_EXTENTS"])
    return [int(part) for part in said.split("=")[1].split(",")]


def xdotool_free(command):
    return subprocess.run(command, check=True, capture_output=True, text=True).stdout


def click_close_box(window):
    """A click on the close box at the right end of the title bar."""
    x, y, width, _ = geometry(window)
    left, right, top, _ = frame_extents(window)
    if top == 0:
        sys.exit("the window has no title bar")
    xdotool("mousemove", "--sync", str(x + width + right - 1 - top // 2), str(y - top // 2))
    time.sleep(0.3)
    xdotool("click", "1")


display = Display()
manager = start_window_manager()
host = subprocess.Popen([HOST])
try:
    main_window = find_window("jotter-host")
    jotter = find_window("Jotter")
    xdotool("windowfocus", "--sync", jotter)

    expect_japanese_qt_texts(host)

    expect_output(jotter, "@print 1/3", "0.3333333333333333")
    # After a run the source field has the keyboard again: the next line is
    # typed straight away, and Enter runs it. (Reading the output field
    # puts the keyboard there, so each line is typed before the output is
    # read.)
    for how, line, expected in [("RUN", "@print 6 * 7", "42"), ("Enter", "@print 2 ^ 10", "1024")]:
        run_program(jotter, "@print 1", enter=how == "Enter")
        time.sleep(1)
        xdotool("key", "ctrl+a", "BackSpace")
        xdotool("type", "--delay", "20", line)
        xdotool("key", "Return")
        expect_output(jotter, None, expected)
    expect_output(jotter, "n = 6", "", enter=True)
    expect_output(jotter, "@print n * 7", "42", enter=True)
    subprocess.run(["import", "-window", "root", f"{OUT_DIR}/jotter-host-run.png"], check=True)
    expect_shown_from_start(jotter, "if 1/0 then a = 1",
                            "if の条件式で Quill のエラーが発生しました ... 除数ゼロの除算・剰余計算が行われました")
    subprocess.run(["import", "-window", "root", f"{OUT_DIR}/jotter-host-error.png"], check=True)

    # The source field's context menu, in Qt's Japanese texts.
    click(jotter, SOURCE, button="3")
    time.sleep(0.5)
    subprocess.run(["import", "-window", "root", f"{OUT_DIR}/jotter-host-menu.png"], check=True)
    xdotool("key", "Escape")

    # Closing the owner while a program runs: the run is stopped, the dialog
    # closes, then the program ends by itself with status 0.
    run_program(jotter, "$top: n = n + 1: goto top")
    time.sleep(1)
    if host.poll() is not None:
        sys.exit("jotter-host ended before it was closed")
    display.close_window(main_window)
    status = host.wait(timeout=30)
    if status != 0:
        sys.exit(f"jotter-host ended with status {status}")

    # The dialog's own close box, where the window manager shows one, ends
    # jotter-host: the dialog is all there is to use.
    host = subprocess.Popen([HOST])
    find_window("jotter-host")
    jotter = find_window("Jotter")
    time.sleep(0.5)
    subprocess.run(["import", "-window", "root", f"{OUT_DIR}/jotter-host-framed.png"], check=True)
    click_close_box(jotter)
    status = host.wait(timeout=30)
    if status != 0:
        sys.exit(f"jotter-host ended with status {status} after the dialog's close box")
    print("jotter-host: printed, failed, stopped and closed as expected")
finally:
    if host.poll() is None:
        host.kill()
    manager.terminate()
    manager.wait()
