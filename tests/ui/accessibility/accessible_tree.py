# SPDX-FileCopyrightText: 2026 The Lumenkeep developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""The program's windows as AT-SPI shows them, and the tally of checks both
accessibility tests keep. Import it once the accessibility bus is up
(lumenkeep_session.start_accessibility_bus)."""

import pyatspi
from gi.repository import Atspi

failures = []
checks = 0


def check(condition, what):
    global checks
    checks += 1
    if not condition:
        failures.append(what)
        print("FAILED: " + what, flush=True)
    return condition


def summary():
    """Prints the tally; the exit status that goes with it."""
    print("%d passed, %d failed" % (checks - len(failures), len(failures)))
    return 1 if failures else 0


def fresh(accessible):
    # The bindings cache what they read; the program changes it meanwhile.
    Atspi.Accessible.clear_cache(accessible)
    return accessible


def shown(accessible):
    return accessible.getState().contains(pyatspi.STATE_SHOWING)


def descendants(accessible):
    for index in range(accessible.childCount):
        child = accessible.getChildAtIndex(index)
        if child is not None:
            yield child
            yield from descendants(child)


def find_application(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for index in range(desktop.childCount):
        application = desktop.getChildAtIndex(index)
        if application is not None and application.get_process_id() == pid:
            return application
    return None


def top_window(application, title):
    fresh(application)
    for index in range(application.childCount):
        window = application.getChildAtIndex(index)
        if window is not None and window.name == title and shown(window):
            return window
    return None


def focused(window):
    for accessible in descendants(fresh(window)):
        if accessible.getState().contains(pyatspi.STATE_FOCUSED):
            return accessible
    return None
