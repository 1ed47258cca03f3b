"""The desktop program through the accessibility bus, as a screen reader
reads it: every focusable control of each screen has a role and a name and
lies on the screen, a report preview's text can be read, a move to another pay period is told by
an event naming the period, and Escape on the interest rate screen stores
nothing.

Usage: atspi_walk.py QUILLMARK QUILLMARK_CLI DATABASE (on a display, inside a
session bus; atspi-test.sh sets both up). Waits are for what is needed; the
one deadline is a guard against a hang."""

import os
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

PROGRAM, CLI, DB = sys.argv[1:4]
# The screen's size in pixels (Xvfb's) and the scale the program runs at.
SCREEN = tuple(int(n) for n in os.environ.get("QM_SCREEN", "1280x1024").split("x"))
HANG_GUARD = float(os.environ.get("QM_HANG_GUARD_S", "300"))
failures = []
events = []


def fail(text):
    failures.append(text)
    print("FAIL: " + text, file=sys.stderr)


def pump():
    ctx = GLib.MainContext.default()
    while ctx.pending():
        ctx.iteration(False)


def wait_for(what, condition):
    """Looks at condition() again and again until it gives something."""
    deadline = time.monotonic() + HANG_GUARD
    while time.monotonic() < deadline:
        pump()
        try:
            found = condition()
        except Exception:  # an object that went away while it was read
            found = None
        if found:
            return found
        time.sleep(0.05)
    raise SystemExit("FAIL: %s did not happen within 5 min (hang guard)" % what)


def states(o):
    return o.getState()


def walk(o, depth=0):
    if o is None or depth > 40:
        return
    yield o
    for i in range(o.childCount):
        try:
            c = o.getChildAtIndex(i)
        except Exception:
            continue
        yield from walk(c, depth + 1)


def application():
    desktop = pyatspi.Registry.getDesktop(0)
    for a in desktop:
        if a is not None and a.name == "Quillmark":
            return a
    return None


def window(title):
    app = application()
    if app is None:
        return None
    for w in app:
        if w is not None and w.name.startswith(title) and states(w).contains(pyatspi.STATE_SHOWING):
            return w
    return None


def find(root, role, name, prefix=False, shown=True):
    for o in walk(root):
        if o.getRole() == role and (o.name.startswith(name) if prefix else o.name == name):
            if not shown or states(o).contains(pyatspi.STATE_SHOWING):
                return o
    return None


def control(root, role, name, prefix=False):
    return wait_for("%s '%s' in '%s'" % (pyatspi.Role(role), name, root.name),
                    lambda: find(root, role, name, prefix))


def press(root, name):
    button = control(root, pyatspi.ROLE_PUSH_BUTTON, name)
    button.queryAction().doAction(0)


INNER_PARTS = (pyatspi.ROLE_TABLE, pyatspi.ROLE_LIST, pyatspi.ROLE_COMBO_BOX, pyatspi.ROLE_TREE,
               pyatspi.ROLE_TREE_TABLE, pyatspi.ROLE_PAGE_TAB_LIST, pyatspi.ROLE_MENU_BAR)


def check_screen(w):
    """Every control that can take the focus and is shown has a role and a
    name (the inner cells of lists and grids are named by their text)."""
    checked = 0

    def visit(o, inside):
        nonlocal checked
        s = states(o)
        if not s.contains(pyatspi.STATE_SHOWING):
            return
        if not inside and s.contains(pyatspi.STATE_FOCUSABLE):
            checked += 1
            x, y, width, height = o.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            if x < 0 or y < 0 or x + width > SCREEN[0] or y + height > SCREEN[1]:
                fail("'%s': '%s' lies off the %dx%d screen at %d,%d %dx%d"
                     % (w.name, o.name, SCREEN[0], SCREEN[1], x, y, width, height))
            role = o.getRole()
            if role in (pyatspi.ROLE_INVALID, pyatspi.ROLE_UNKNOWN):
                fail("'%s': a control without a role (%s)" % (w.name, o.name))
            if not o.name.strip():
                fail("'%s': a %s without a name" % (w.name, o.getRoleName()))
        for i in range(o.childCount):
            c = o.getChildAtIndex(i)
            if c is not None:
                visit(c, inside or o.getRole() in INNER_PARTS)

    visit(w, False)
    if checked == 0:
        fail("'%s': no focusable control found" % w.name)
    print("checked %d controls of '%s'" % (checked, w.name))


def key(sym):
    pyatspi.Registry.generateKeyboardEvent(sym, None, pyatspi.KEY_SYM)


def type_text(text):
    pyatspi.Registry.generateKeyboardEvent(0, text, pyatspi.KEY_STRING)


def focus(o):
    o.queryComponent().grabFocus()
    wait_for("the focus in '%s'" % o.name, lambda: states(o).contains(pyatspi.STATE_FOCUSED))


def rates():
    return subprocess.run([CLI, "--db", DB, "rates", "list"], check=True, capture_output=True, text=True).stdout


def gone(title):
    wait_for("'%s' closed" % title, lambda: window(title) is None)


KEY_ESCAPE, KEY_TAB, KEY_RETURN, KEY_END, KEY_DOWN, KEY_PAGE_DOWN = 0xff1b, 0xff09, 0xff0d, 0xff57, 0xff54, 0xff56


def open_record(menu_button):
    """The search by SSN from the main menu, the test record chosen by keys."""
    menu = wait_for("the main menu", lambda: window("Main Menu"))
    press(menu, menu_button)
    search = wait_for("the search choice", lambda: window("Search Database"))
    check_screen(search)
    press(search, "Search by Social Security Number")
    by_ssn = wait_for("the search by SSN", lambda: window("Search by Social Security Number"))
    check_screen(by_ssn)
    box = control(by_ssn, pyatspi.ROLE_TEXT, "Social Security Number Identification Code")
    focus(box)
    # Put in whole (typed, the box would offer the SSN in a list that
    # takes the next key for itself).
    box.queryEditableText().setTextContents("123-45-6789")
    wait_for("the SSN in the box", lambda: box.queryText().getText(0, -1) == "123-45-6789")
    key(KEY_TAB)
    code = control(by_ssn, pyatspi.ROLE_COMBO_BOX, "Additional Code")
    wait_for("the focus in the code list", lambda: states(code).contains(pyatspi.STATE_FOCUSED))
    # Down on the closed list picks its first code, and a reader is told
    # (the list's value, or its selection, changed); Enter is OK.
    del events[:]
    key(KEY_DOWN)
    wait_for("an event telling the code picked by Down", lambda: any(
        kind in ("object:selection-changed", "object:property-change:accessible-value",
                 "object:property-change:accessible-name") and name in ("Additional Code", "A")
        for kind, name in events))
    print("told the code: %s" % sorted(set(kind for kind, name in events if name in ("Additional Code", "A"))))
    key(KEY_RETURN)


def main():
    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1", QT_QPA_PLATFORM="xcb",
               QT_SCALE_FACTOR=os.environ.get("QM_SCALE", "1"))
    program = subprocess.Popen([PROGRAM, "--db", DB], env=env)
    try:
        run(program)
    finally:
        if program.poll() is None:
            program.kill()
            program.wait()
    if failures:
        print("%d failure(s)" % len(failures), file=sys.stderr)
        sys.exit(1)
    print("PASS")


def run(program):
    def listener(e):
        if e.source is not None:
            try:
                events.append((e.type, e.source.name))
            except Exception:
                pass

    pyatspi.Registry.registerEventListener(listener, "object:property-change:accessible-name",
                                           "object:property-change:accessible-value", "object:selection-changed",
                                           "object:state-changed:focused", "focus:")

    menu = wait_for("the main menu", lambda: window("Main Menu"))
    check_screen(menu)
    if os.environ.get("QM_MAIN_MENU_ONLY"):
        # (At twice the size only the main menu is asked to fit.)
        exit_program(program, menu)
        return

    # The identification screen of a new record, and back.
    press(menu, "Create a New Back Pay Interest Computation Record for an Employee")
    ident = wait_for("the identification screen", lambda: window("ID Information"))
    check_screen(ident)
    press(ident, "<< Back")
    menu = wait_for("the main menu again", lambda: window("Main Menu"))

    # Escape on the rate screen after a rate was typed stores nothing.
    before = rates()
    press(menu, "Update Interest Rate")
    rate_screen = wait_for("the rate screen", lambda: window("Interest Rate"))
    check_screen(rate_screen)
    rate = control(rate_screen, pyatspi.ROLE_TEXT, "Interest Rate")
    shown = rate.queryText().getText(0, -1)
    focus(rate)
    key(KEY_END)
    type_text("5")
    wait_for("the typed digit in the rate box", lambda: rate.queryText().getText(0, -1) == shown + "5")
    key(KEY_ESCAPE)
    gone("Interest Rate")
    if rates() != before:
        fail("Escape on the rate screen stored the rate typed")

    # A preview's report, read as text.
    open_record("Preview or Print a Report for a Record")
    preview = wait_for("the first report preview", lambda: window("Back Pay Interest Computation (1 of 4)"))
    check_screen(preview)
    text_tab = control(preview, pyatspi.ROLE_PAGE_TAB, "Text")
    text_tab.queryAction().doAction(0)
    report = wait_for("the report text", lambda: next(
        (o for o in walk(preview) if o.name == "Report text" and states(o).contains(pyatspi.STATE_SHOWING)), None))
    text = report.queryText().getText(0, -1)
    for expected in ("Back Pay Interest Computation", "123-45-6789", "01/04/2015", "1,500.00", "1,600.00"):
        if expected not in text:
            fail("the report text lacks %r: %r" % (expected, text[:300]))
    for n in range(1, 5):
        title = " (%d of 4)" % n
        w = wait_for("report preview %d" % n, lambda: next(
            (x for x in application() if x is not None and x.name.endswith(title)
             and states(x).contains(pyatspi.STATE_SHOWING)), None))
        close = wait_for("Close in the File menu", lambda: find(w, pyatspi.ROLE_MENU_ITEM, "Close", shown=False))
        close.queryAction().doAction(0)
    menu = wait_for("the main menu after the previews", lambda: window("Main Menu"))

    # The edit screen: a move to the next period is told, naming it.
    open_record("View or Edit an Existing Record")
    pay = wait_for("the pay period screen", lambda: window("Pay Period Data"))
    check_screen(pay)
    first = "Pay period 1, 01/04/2015 to 01/17/2015, pay date 01/22/2015"
    second = "Pay period 2, 01/18/2015 to 01/31/2015, pay date 02/05/2015"
    a_box = control(pay, pyatspi.ROLE_TEXT, first)
    back = control(pay, pyatspi.ROLE_PUSH_BUTTON, "<< Back")
    if not states(back).contains(pyatspi.STATE_ENABLED):
        fail("<< Back is not available on period 1 of an opened record")
    focus(a_box)
    del events[:]
    key(KEY_PAGE_DOWN)
    wait_for("an event naming period 2", lambda: any(name == second for _, name in events))
    print("told: %s" % [e for e in events if e[1] == second][0][0])
    del events[:]
    press(pay, "Previous")
    wait_for("an event naming period 1 after the navigator's Previous",
             lambda: any(name == first for _, name in events))
    press(pay, "Save & Return to Main Menu")
    menu = wait_for("the main menu after the edit", lambda: window("Main Menu"))
    exit_program(program, menu)


def exit_program(program, menu):
    press(menu, "Exit")
    deadline = time.monotonic() + HANG_GUARD
    while program.poll() is None and time.monotonic() < deadline:
        time.sleep(0.05)
    if program.poll() != 0:
        fail("Exit did not end the program cleanly (%s)" % program.poll())


main()
