"""Compare and synchronise folders by their keys: Shift+F2 marks what differs in both panels
(F5 then copies the marks), Ctrl+Shift+F2 opens the synchronise window, whose plan is changed
from the keyboard and run; what the folders hold afterwards is checked on disk."""

import os

from harness import DIR, Case, Failure

# A time of the past, and a minute after it.
OLD = 1_700_000_000
NEW = OLD + 60


def content(app, relative) -> bytes:
    with open(app.path(relative), "rb") as f:
        return f.read()


def dated(app, relative, seconds):
    os.utime(app.path(relative), (seconds, seconds))


def marks_then_f5(app):
    for side in ("left", "right"):
        dated(app, side + "/same.txt", OLD)
    dated(app, "left/newer.txt", NEW)
    dated(app, "right/newer.txt", OLD)
    app.key("F11")  # both panels read again, with the dates set above
    app.wait_idle()
    app.key("shift+F2")
    app.wait_idle()
    # The left panel's marks: newer.txt, only-left.txt, only-folder; same.txt is not marked,
    # or its copy would ask about the name as well.
    app.key("F5")
    app.wait_active("^Enable copying$")
    app.key("Return")
    app.wait_active("name conflict")
    app.key("Tab", "space")  # past Do this for all: Replace
    app.wait_main()
    app.wait_file("right/newer.txt", "new")
    app.wait_file("right/only-left.txt", "l")
    app.wait_file("right/only-folder/inner.txt", "i")
    app.wait_idle()
    # Compared again: what is left is in the right panel only.
    app.key("shift+F2")
    app.wait_idle()
    app.switch_panel()
    app.key("F5")
    app.wait_active("^Enable copying$")
    app.key("Return")
    app.wait_main()
    app.wait_file("left/only-right.txt", "r")
    if content(app, "right/same.txt") != b"same" or \
            int(os.stat(app.path("right/same.txt")).st_mtime) != OLD:
        raise Failure("same.txt was copied")


def synchronise(app):
    dated(app, "left/a.txt", NEW)
    dated(app, "right/a.txt", OLD)
    for side in ("left", "right"):
        dated(app, side + "/size.txt", OLD)
    app.key("ctrl+shift+F2")
    app.wait_active("^Synchronise folders$")
    app.wait_idle()
    # The lines: a.txt, only-left.txt, size.txt, sub. The second is left as it is.
    app.key("Home", "Down", "ctrl+BackSpace")
    app.wait_idle()
    app.key("alt+s")
    app.wait_active("^Tandrel$")  # the question with what will happen
    app.key("alt+y")
    app.wait_file("right/a.txt", "newer on the left")
    app.wait_file("left/sub/only-right.txt", "r")
    app.wait_idle()
    app.wait_active("^Tandrel$")  # the report
    app.key("Return")
    app.wait_active("^Synchronise folders$")
    if app.exists("right/only-left.txt"):
        raise Failure("only-left.txt was copied though its line was left as it is")
    if content(app, "left/size.txt") != b"short" or content(app, "right/size.txt") != b"longer":
        raise Failure("size.txt, of one date on both sides, was changed")
    app.wait_idle()
    app.key("Escape")
    app.wait_main()


def one_way(app):
    dated(app, "left/a.txt", NEW)
    dated(app, "right/a.txt", OLD)
    dated(app, "left/mine.txt", OLD)
    dated(app, "right/mine.txt", NEW)
    os.symlink("a.txt", app.path("left/link"))
    app.key("ctrl+shift+F2")
    app.wait_active("^Synchronise folders$")
    app.wait_idle()
    app.key("alt+m", "Down")  # Left to right
    app.key("alt+d")  # what is only on the target goes
    app.key("alt+h", "End")  # the preview: what will be done
    app.wait_idle()
    app.key("alt+s")
    app.wait_active("^Tandrel$")
    app.key("alt+y")
    app.wait_file("right/a.txt", "new")
    app.wait_file(b"right/caf\xe9.txt", "latin-1 name")
    app.wait_gone("right/only-right.txt")
    app.wait_idle()
    app.wait_active("^Tandrel$")  # the report
    app.key("Return")
    app.wait_active("^Synchronise folders$")
    if os.readlink(app.path("right/link")) != "a.txt":
        raise Failure("the link did not come over as a link")
    if content(app, "right/mine.txt") != b"newer on the right":
        raise Failure("a file newer on the target was replaced")
    trash = app.path("home/.local/share/Trash/files/only-right.txt")
    if not os.path.exists(trash):
        raise Failure("only-right.txt did not go to the trash")
    app.wait_idle()
    app.key("Escape")
    app.wait_main()


CASES = [
    Case("Shift+F2 marks what differs in both panels, and F5 copies the marks", marks_then_f5,
         tree={"left/same.txt": "same", "right/same.txt": "same", "left/newer.txt": "new",
               "right/newer.txt": "old", "left/only-left.txt": "l",
               "left/only-folder/inner.txt": "i", "right/only-right.txt": "r"}),
    Case("Ctrl+Shift+F2 synchronises both ways, a line left as it is by its key", synchronise,
         tree={"left/a.txt": "newer on the left", "right/a.txt": "older",
               "left/only-left.txt": "l", "right/sub/only-right.txt": "r",
               "left/size.txt": "short", "right/size.txt": "longer"}),
    Case("One way with deleting, from the keyboard: the target made like the source", one_way,
         tree={"left/a.txt": "new", "right/a.txt": "old", "left/mine.txt": "older",
               "right/mine.txt": "newer on the right", b"left/caf\xe9.txt": "latin-1 name",
               "right/only-right.txt": "r"}),
]
