#!/usr/bin/python3
"""The accessibility tree of a running program over AT-SPI, for the end-to-end checks.

Usage: atspi_tool.py APP COMMAND [ARG]
  ready                exit 0 once APP is on the accessibility bus
  press NAME           does the first action (press, click, toggle) of the element named NAME
  focus NAME           gives the element named NAME the keyboard focus
  text NAME            prints the text of the element named NAME (its Text, else its name)
  has-text PREFIX      exit 0 when a showing label or field's text starts with PREFIX
  count-text PREFIX    prints how many showing labels' texts start with PREFIX
  described WORDS...   exit 0 when, for each of WORDS, a showing label's description holds it
  descriptions         prints the accessible words of every showing label that has them, a line
                       each
  labels               prints each showing label's text and description (its tooltip when it has
                       none), tab-separated, one label a line
  windows              prints the role and name of each showing top-level window, one a line
  focused SECONDS      prints the name of each element that takes the focus within SECONDS, one
                       a line, as it happens (APP may be "-": any program's); a popup menu's
                       items, which the tree does not hold, are read this way; says
                       "listening" on stderr once it listens

Elements are matched by their accessible name or, for a label read out as the text it shows,
its accessible description, exactly; the first one in the tree (depth first) counts. Exit code 1: not found (the caller waits and asks again), 2: usage. The program must run
with accessibility on (QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 for Qt) on the same session bus, with
an AT-SPI bus (at-spi-bus-launcher) on it.
"""
import sys

import pyatspi

MAX_NODES = 5000  # a tree of junk must not keep the check busy
MAX_FOCUS_SECONDS = 60  # the longest a focus watch may last


def application(name):
    desktop = pyatspi.Registry.getDesktop(0)
    for index in range(desktop.childCount):
        app = desktop.getChildAtIndex(index)
        if app is not None and app.name == name:
            return app
    return None


def walk(root):
    seen = 0
    stack = [root]
    while stack and seen < MAX_NODES:
        node = stack.pop()
        if node is None:
            continue
        seen += 1
        yield node
        try:
            children = [node.getChildAtIndex(i) for i in range(node.childCount)]
        except Exception:  # an element gone while walking: skip it
            continue
        stack.extend(reversed(children))


def text_of(node):
    try:
        text = node.queryText()
        return text.getText(0, text.characterCount)
    except NotImplementedError:
        return node.name or ""


def showing(node):
    return node.getState().contains(pyatspi.STATE_SHOWING)


def named(app, name):
    return next((n for n in walk(app) if name in (n.name, n.description)), None)


def watch_focus(app_name, seconds):
    from gi.repository import GLib

    def on_focus(event):
        try:
            if event.detail1 != 1:
                return
            if app_name != "-" and event.host_application.name != app_name:
                return
            print(event.source.name or "", flush=True)
        except Exception:  # an element gone before it was read: nothing to say of it
            pass

    pyatspi.Registry.registerEventListener(on_focus, "object:state-changed:focused")
    print("listening", file=sys.stderr, flush=True)
    GLib.timeout_add(int(min(seconds, MAX_FOCUS_SECONDS) * 1000), pyatspi.Registry.stop)
    pyatspi.Registry.start()
    return 0


def main(argv):
    if len(argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    if argv[2] == "focused":
        try:
            return watch_focus(argv[1], float(argv[3]))
        except (IndexError, ValueError):
            print(__doc__, file=sys.stderr)
            return 2
    app = application(argv[1])
    if app is None:
        return 1
    command, arg = argv[2], (argv[3] if len(argv) > 3 else "")
    if command == "ready":
        return 0
    if command == "count-text":
        print(sum(1 for n in walk(app) if n.getRole() == pyatspi.ROLE_LABEL
                  and showing(n) and text_of(n).startswith(arg)))
        return 0
    if command == "described":
        descriptions = [n.description or "" for n in walk(app)
                        if n.getRole() == pyatspi.ROLE_LABEL and showing(n)]
        return 0 if all(any(w in d for d in descriptions) for w in argv[3:]) else 1
    if command == "descriptions":
        for n in walk(app):
            if n.getRole() == pyatspi.ROLE_LABEL and showing(n) and n.description:
                print(n.description.replace("\n", " "))
        return 0
    if command == "labels":
        for n in walk(app):
            if n.getRole() == pyatspi.ROLE_LABEL and showing(n):
                print(f"{text_of(n)}\t{n.description or ''}")
        return 0
    if command == "windows":
        for i in range(app.childCount):
            window = app.getChildAtIndex(i)
            if window is not None and showing(window):
                print(f"{window.getRoleName()}\t{window.name or ''}")
        return 0
    if command == "has-text":
        return 0 if any(text_of(n).startswith(arg) for n in walk(app)
                        if n.getRole() in (pyatspi.ROLE_LABEL, pyatspi.ROLE_TEXT)
                        and showing(n)) else 1
    node = named(app, arg)
    if node is None:
        return 1
    if command == "press":
        action = node.queryAction()
        return 0 if action.nActions > 0 and action.doAction(0) else 1
    if command == "focus":
        return 0 if node.queryComponent().grabFocus() else 1
    if command == "text":
        print(text_of(node))
        return 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
