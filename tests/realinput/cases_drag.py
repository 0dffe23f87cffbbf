"""Dragging rows with the mouse from one panel to the other: the pressed row alone when it is
not marked, all marked rows when it is; a drop copies, after the copy question."""

import os

from harness import DIR, Case, Failure

TREE = {"left/a.txt": "alpha", "left/b.txt": "bravo", "left/c.txt": "charlie", "left/sub": DIR,
        "right/r.txt": "romeo"}

# (name, panel dragged from, rows marked first, the row pressed, what the target then holds,
#  what it must not hold)
DRAGS = [
    ("a drag of an unmarked row copies that row", "left", [], "b.txt",
     ["right/b.txt"], ["right/a.txt", "right/c.txt"]),
    ("a drag of an unmarked row while others are marked copies the pressed row", "left",
     ["a.txt", "c.txt"], "b.txt", ["right/b.txt"], ["right/a.txt", "right/c.txt"]),
    ("a drag of a marked row copies every marked row", "left", ["a.txt", "c.txt"], "c.txt",
     ["right/a.txt", "right/c.txt"], ["right/b.txt"]),
    ("a drag of an unmarked folder copies the folder", "left", [], "sub", ["right/sub"], []),
    ("a drag from the right panel copies to the left", "right", [], "r.txt", ["left/r.txt"],
     []),
]


def other(side):
    return "right" if side == "left" else "left"


def drag_case(name, side, marks, pressed, present, absent):
    def run(app):
        start = app.row_point(side, app.row_of(side, pressed))
        # Anywhere over the other panel's list, below its rows.
        target = app.row_point(other(side), 8)
        if app.active_side != side:
            app.switch_panel()
        app.mark(*marks)
        app.drag(start, target)
        app.wait_active("^Enable copying$")
        app.key("Return")
        app.wait_main()
        for relative in present:
            app.wait_file(relative)
        for relative in absent:
            if app.exists(relative):
                raise Failure("%s was copied too" % relative)
        for relative in present:
            source = relative.replace(other(side) + "/", side + "/", 1)
            if not app.exists(source):
                raise Failure("a drop copies: %s is gone" % source)
    return Case(name, run, tree=TREE)


def own_half_case():
    """A drag let go over its own panel asks nothing and copies nothing."""
    def run(app):
        start = app.row_point("left", app.row_of("left", "b.txt"))
        app.drag(start, app.row_point("left", 8))
        app.wait_main()
        app.wait_still()
        if app.active_window() != app.window:
            raise Failure("a window opened: %r" % app.active_title())
        if os.listdir(app.path("right")) != ["r.txt"]:
            raise Failure("something was copied: %r" % os.listdir(app.path("right")))
    return Case("a drag let go over its own panel copies nothing", run, tree=TREE)


CASES = [drag_case(*row) for row in DRAGS] + [own_half_case()]
