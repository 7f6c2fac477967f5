#!/usr/bin/env python3
"""jotter-host end to end, as a person uses it, on a virtual X display.

Run under xvfb-run: end_to_end.py <jotter-host> <directory for screenshots>

Types programs into the Jotter dialog with xdotool, clicks RUN, reads the
output field back through the clipboard (select all, copy), takes a
screenshot, and finally closes the main window while a program runs: the
dialog must stop the run, close, and let the program end normally.
"""
import ctypes
import subprocess
import sys
import time
import tkinter

HOST, OUT_DIR = sys.argv[1], sys.argv[2]
# The dialog is 211 x 30 dialog units: the source field on top, below it the
# output field (0..166), RUN (166..188) and STOP (189..211).
SOURCE, OUTPUT, RUN = (105, 7), (80, 22), (177, 22)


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
    values = dict(line.split("=") for line in xdotool("getwindowgeometry", "--shell", window).split())
    return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])


def click(window, units):
    x, y, width, height = geometry(window)
    xdotool("mousemove", "--sync", str(x + width * units[0] // 211), str(y + height * units[1] // 30))
    xdotool("click", "1")


def clipboard(clear=False):
    """The clipboard's text ("" when nobody holds it); clear=True lets it go
    first, so that copying an empty field is not mistaken for older text."""
    root = tkinter.Tk()
    root.withdraw()
    try:
        if clear:
            root.clipboard_clear()
            root.update()
            return ""
        return root.clipboard_get()
    except tkinter.TclError:
        return ""
    finally:
        root.destroy()


def run_program(window, program):
    click(window, SOURCE)
    xdotool("key", "ctrl+a", "BackSpace")
    xdotool("type", "--delay", "20", program)
    click(window, RUN)


def output_text(window):
    clipboard(clear=True)
    click(window, OUTPUT)
    xdotool("key", "ctrl+a", "ctrl+c")
    time.sleep(0.3)
    return clipboard()


def expect_output(window, program, expected):
    run_program(window, program)
    deadline = time.time() + 20
    text = None
    while time.time() < deadline:
        time.sleep(0.5)
        text = output_text(window)
        if text == expected:
            return
    sys.exit(f"{program!r} shows {text!r}, expected {expected!r}")


def send_close(window):
    """Asks the window to close as a window manager does (WM_DELETE_WINDOW)."""
    x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]

    class ClientMessage(ctypes.Structure):
        _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                    ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                    ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                    ("data", ctypes.c_long * 5), ("pad", ctypes.c_long * 12)]

    display = x11.XOpenDisplay(None)
    event = ClientMessage()
    event.type = 33  # ClientMessage
    event.window = int(window)
    event.message_type = x11.XInternAtom(display, b"WM_PROTOCOLS", 0)
    event.format = 32
    event.data[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
    x11.XSendEvent(display, int(window), 0, 0, ctypes.byref(event))
    x11.XFlush(display)
    x11.XCloseDisplay(display)


host = subprocess.Popen([HOST])
try:
    main_window = find_window("jotter-host")
    jotter = find_window("Jotter")
    xdotool("windowfocus", "--sync", jotter)

    expect_output(jotter, "@print 1/3", "0.3333333333333333")
    expect_output(jotter, "n = 6", "")
    expect_output(jotter, "@print n * 7", "42")
    subprocess.run(["import", "-window", "root", f"{OUT_DIR}/jotter-host-run.png"], check=True)
    expect_output(jotter, "if 1/0 then a = 1",
                  "if の条件式で Quill のエラーが発生しました ... 除数ゼロの除算・剰余計算が行われました")
    subprocess.run(["import", "-window", "root", f"{OUT_DIR}/jotter-host-error.png"], check=True)

    # Closing the owner while a program runs: the run is stopped, the dialog
    # closes, then the program ends by itself with status 0.
    run_program(jotter, "$top: n = n + 1: goto top")
    time.sleep(1)
    if host.poll() is not None:
        sys.exit("jotter-host ended before it was closed")
    send_close(main_window)
    status = host.wait(timeout=30)
    if status != 0:
        sys.exit(f"jotter-host ended with status {status}")
    print("jotter-host: printed, failed, stopped and closed as expected")
finally:
    if host.poll() is None:
        host.kill()
