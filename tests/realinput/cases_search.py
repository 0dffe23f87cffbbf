"""The file search (Alt+F7): a search by mask, its results saved and loaded again, and saving
over an existing saved search. The window's buttons are clicked where the screen shows them;
the file choosers are answered by typing a name and Enter."""

import os

from harness import Case, Failure

TREE = {"left/a.txt": "alpha", "left/sub/b.txt": "bravo", "left/c.dat": "charlie"}

# The buttons under the results, left to right.
BUTTONS = ["F3", "New search", "Properties", "Go to file", "Delete", "ZED", "Save", "Load",
           "Help", "Cancel"]


def search(app, mask):
    app.key("alt+F7")
    app.wait_active("^Search$")
    app.wait_still()
    app.type(mask)
    app.key("Return")
    app.wait_idle()
    app.wait_still()


def click_button(app, name):
    app.click(app.bottom_buttons(len(BUTTONS))[BUTTONS.index(name)])


def save_as(app, name):
    """Save, then the name typed into the file chooser and Enter."""
    click_button(app, "Save")
    app.wait_active("^Save$")
    app.wait_still()
    app.key("ctrl+a")
    app.type(name)
    app.key("Return")


def saved(app, name) -> bytes:
    with open(os.path.join(app.home, "Documents", name), "rb") as f:
        return f.read()


def save_and_load():
    def run(app):
        search(app, "*.txt")
        save_as(app, "found")
        app.wait_active("^Search$")
        target = os.path.join(app.home, "Documents", "found.mnts")
        app.wait_for(lambda: os.path.exists(target), "the saved search")
        lines = saved(app, "found.mnts").lstrip(b"\xef\xbb\xbf").split(b"\r\n")
        expected = [app.path("left/a.txt").encode(), app.path("left/sub/b.txt").encode(), b""]
        if sorted(lines) != sorted(expected):
            raise Failure("the saved search holds %r" % lines)

        click_button(app, "Load")
        app.wait_active("^Load$")
        app.wait_still()
        app.key("ctrl+a")
        app.type("found.mnts")
        app.key("Return")
        app.wait_active("^Search$")
        app.wait_still()

        def shown():
            # The Load tab shows the file's paths.
            app.click(app.active_point(0.5, 0.2))
            app.key("ctrl+a", "ctrl+c")
            return app.path("left/sub/b.txt").encode() in app.clipboard()
        app.wait_for(shown, "the loaded search on the Load tab")
        app.key("alt+F4")
        app.wait_main()
    return Case("Alt+F7 finds by mask; Save writes the results and Load shows them", run,
                tree=TREE)


OLD = {"home/Documents/old.mnts": "kept\r\n"}

# Saving as a name that exists: (name, what is typed, the answer to our question (None: no
# question is asked), whether the old file is replaced).
OVERWRITES = [
    ("saving as an existing search typed without .mnts asks; Yes replaces it", "old",
     "Return", True),
    ("saving as an existing search typed without .mnts asks; No keeps it", "old", "Escape",
     False),
]


def overwrite_case(name, typed, answer, replaced):
    def run(app):
        search(app, "*.txt")
        save_as(app, typed)
        app.wait_active("^Tandrel$")
        app.key(answer)
        if answer == "Escape":
            # No goes back to the file chooser, which Esc closes.
            app.wait_active("^Save$")
            app.key("Escape")
        app.wait_active("^Search$")
        app.wait_idle()
        now = saved(app, "old.mnts")
        if (now != b"kept\r\n") != replaced:
            raise Failure("old.mnts holds %r" % now)
        app.key("alt+F4")
        app.wait_main()
    return Case(name, run, tree=dict(TREE, **OLD))


CASES = [save_and_load()] + [overwrite_case(*row) for row in OVERWRITES]
