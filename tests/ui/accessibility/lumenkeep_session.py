# SPDX-FileCopyrightText: 2026 The Lumenkeep developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""The real program on a private D-Bus session with the accessibility bus,
seen the way a screen reader sees it (AT-SPI), and driven by real key presses
(xdotool, through the X server)."""

import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import zlib

SKIP = 77
SESSION_MARK = "LUMENKEEP_PRIVATE_DBUS"


def skip(reason):
    print("SKIP: " + reason, flush=True)
    sys.exit(SKIP)


def in_private_session(argv):
    """Runs this script again inside its own D-Bus session bus, so that the
    accessibility bus it starts is its own and ends with it."""
    if os.environ.get(SESSION_MARK):
        return
    runner = shutil.which("dbus-run-session")
    if runner is None:
        skip("dbus-run-session is missing (Debian package dbus)")
    env = dict(os.environ)
    env[SESSION_MARK] = "1"
    os.execve(runner, [runner, "--", sys.executable] + argv, env)


def start_accessibility_bus():
    """Asks the session bus for the accessibility bus, which D-Bus starts on
    demand (at-spi-bus-launcher, with the registry); skips when it cannot."""
    try:
        import gi
        gi.require_version("Atspi", "2.0")
        from gi.repository import Gio, GLib
    except (ImportError, ValueError) as error:
        skip("the AT-SPI bindings are missing (gir1.2-atspi-2.0, python3-gi): %s" % error)
    try:
        session = Gio.bus_get_sync(Gio.BusType.SESSION, None)
        reply = session.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", None,
                                  GLib.VariantType.new("(s)"), Gio.DBusCallFlags.NONE, 10000, None)
        address = reply.unpack()[0]
    except GLib.Error as error:
        skip("the accessibility bus does not start (at-spi2-core): %s" % error.message)
    if not address:
        skip("the accessibility bus gave no address")
    return address


def write_png(path, width, height):
    """A small RGB picture with some texture."""
    rows = b"".join(b"\0" + bytes((x * 7 + y * 3) % 256 for x in range(width) for _ in range(3))
                    for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
                  chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def keys(*names):
    subprocess.run(["xdotool", "key", "--delay", "80"] + list(names), check=True)
    time.sleep(0.4)


def type_text(text):
    subprocess.run(["xdotool", "type", "--delay", "30", text], check=True)
    time.sleep(0.4)


def activate(title):
    """Gives the window the keyboard focus, whatever window had it before: a
    window left by an earlier test keeps it otherwise."""
    subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^%s$" % title, "windowactivate", "--sync"],
                   check=False, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=10)
    time.sleep(0.3)


def wait_for(what, predicate, seconds=15):
    deadline = time.monotonic() + seconds
    while True:
        result = predicate()
        if result:
            return result
        if time.monotonic() > deadline:
            raise TimeoutError("waited %d s for %s" % (seconds, what))
        time.sleep(0.1)


class Program:
    """build/ui/lumenkeep with an image, its settings in a folder of its own."""

    def __init__(self, program, extra_env=None, width=64, height=48):
        self.folder = tempfile.mkdtemp(prefix="lumenkeep-a11y-")
        self.image = os.path.join(self.folder, "photo.png")
        write_png(self.image, width, height)
        env = dict(os.environ)
        env["XDG_CONFIG_HOME"] = os.path.join(self.folder, "config")
        # The toolkit's bridge to the accessibility bus stays on.
        env.pop("NO_AT_BRIDGE", None)
        # The texts checked are the English ones, with the numbers grouped
        # by a comma.
        env.pop("LANGUAGE", None)
        env["LC_ALL"] = "C.UTF-8"
        env.update(extra_env or {})
        # Relative to its folder, so that the path field reads well.
        self.process = subprocess.Popen([os.path.abspath(program), "photo.png"], cwd=self.folder, env=env)

    def close(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        shutil.rmtree(self.folder, ignore_errors=True)
