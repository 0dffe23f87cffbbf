"""The file keys of the main window on the cursor row and on marked rows: F3 F4 F5 F6 F7 F8
F9 and Shift+F6. Each row opens the command by its key, answers its window by keys, and checks
the folders on disk afterwards."""

import os

from harness import DIR, Case, Executable, Failure

TREE = {"left/a.txt": "alpha", "left/b.txt": "bravo", "left/c.txt": "charlie", "left/sub": DIR}


def trashed(app, name) -> bool:
    return os.path.exists(os.path.join(app.home, ".local/share/Trash/files", name))


# Commands that ask a question and then work on the rows: (name, key, rows to mark (none: the
# cursor row is b.txt), the title of the question, what the folders hold afterwards).
QUESTION_COMMANDS = [
    ("F5 copies the cursor row", "F5", [], "^Enable copying$",
     {"left/b.txt": "bravo", "right/b.txt": "bravo", "right/a.txt": None}),
    ("F5 copies the marked rows", "F5", ["a.txt", "c.txt"], "^Enable copying$",
     {"right/a.txt": "alpha", "right/c.txt": "charlie", "right/b.txt": None,
      "left/a.txt": "alpha"}),
    ("F6 moves the cursor row", "F6", [], "^Tandrel$",
     {"left/b.txt": None, "right/b.txt": "bravo", "left/a.txt": "alpha"}),
    ("F6 moves the marked rows", "F6", ["a.txt", "sub"], "^Tandrel$",
     {"left/a.txt": None, "left/sub": None, "right/a.txt": "alpha", "right/sub": DIR,
      "left/b.txt": "bravo"}),
    ("F8 deletes the cursor row to the trash", "F8", [], "^Tandrel$",
     {"left/b.txt": None, "left/a.txt": "alpha", "trash:b.txt": True}),
    ("F8 deletes the marked rows to the trash", "F8", ["a.txt", "c.txt"], "^Tandrel$",
     {"left/a.txt": None, "left/c.txt": None, "left/b.txt": "bravo", "trash:a.txt": True,
      "trash:c.txt": True}),
]


def expect_tree(app, expected):
    def holds():
        for relative, content in expected.items():
            if relative.startswith("trash:"):
                if trashed(app, relative[len("trash:"):]) != content:
                    return False
                continue
            full = app.path(relative)
            if content is None:
                if os.path.lexists(full):
                    return False
            elif content is DIR:
                if not os.path.isdir(full):
                    return False
            else:
                if not os.path.isfile(full):
                    return False
                with open(full, encoding="utf-8") as f:
                    if f.read() != content:
                        return False
        return True
    app.wait_for(holds, "the folders to hold %r" % (expected,))


def question_case(name, key, marks, title, expected):
    def run(app):
        if marks:
            app.mark(*marks)
        else:
            app.cursor_to("b.txt")
        app.key(key)
        # The question is a window of its own over the main window.
        app.wait_for(lambda: app.active_window() != app.window, "the question of " + key)
        app.wait_active(title)
        app.key("Return")
        app.wait_main()
        expect_tree(app, expected)
    return Case(name, run, tree=TREE)


# Commands that take a typed name: (name, key, rows to mark, the text typed, what follows).
NAMED_COMMANDS = [
    ("F7 makes the typed folder", "F7", [], "made", {"left/made": DIR}),
    ("F7 with marked rows makes the typed folder and moves nothing", "F7", ["a.txt"], "made",
     {"left/made": DIR, "left/a.txt": "alpha"}),
    ("F9 renames the cursor row to the typed name", "F9", [], "renamed.txt",
     {"left/b.txt": None, "left/renamed.txt": "bravo"}),
    ("F9 with marked rows renames the cursor row", "F9", ["a.txt"], "renamed.txt",
     {"left/b.txt": None, "left/renamed.txt": "bravo", "left/a.txt": "alpha"}),
    ("Shift+F6 renames the cursor row to the typed name", "shift+F6", [], "other.txt",
     {"left/b.txt": None, "left/other.txt": "bravo"}),
    ("Shift+F6 with marked rows renames the cursor row", "shift+F6", ["c.txt"], "other.txt",
     {"left/b.txt": None, "left/other.txt": "bravo", "left/c.txt": "charlie"}),
]


def named_case(name, key, marks, typed, expected):
    def run(app):
        if marks:
            app.mark(*marks)
        app.cursor_to("b.txt")
        app.key(key)
        if key == "F7":
            app.wait_active("^Create new folder$")
        # The rename editor opens inside the main window with the name selected; typing
        # replaces it.
        app.key("ctrl+a")
        app.type(typed)
        app.key("Return")
        app.wait_main()
        expect_tree(app, expected)
    return Case(name, run, tree=TREE)


# How the rename editor is left: (name, what ends it, what the folder then holds).
RENAME_ENDS = [
    ("F9 then a click on another row keeps the typed name", "click",
     {"left/b.txt": None, "left/typed.txt": "bravo"}),
    ("F9 then Esc keeps the old name", "Escape", {"left/b.txt": "bravo", "left/typed.txt": None}),
]


def rename_end_case(name, end, expected):
    def run(app):
        other_row = app.row_point("left", app.row_of("left", "c.txt"))
        app.cursor_to("b.txt")
        app.key("F9")
        app.key("ctrl+a")
        app.type("typed.txt")
        if end == "click":
            app.click(other_row)
        else:
            app.key(end)
        app.wait_main()
        app.wait_idle()
        expect_tree(app, expected)
    return Case(name, run, tree=TREE)


def view_case(name, marks, cursor, shown):
    """F3 shows the cursor row, marked or not (marks without the cursor: the first marked)."""
    def run(app):
        if marks:
            app.mark(*marks)
        app.cursor_to(cursor)
        app.key("F3")
        app.wait_active("^" + app.path("left/" + shown) + "$")
        app.key("Escape")
        app.wait_main()
    return Case(name, run, tree=TREE)


VIEW = [
    view_case("F3 views the cursor row", [], "b.txt", "b.txt"),
    view_case("F3 with marked rows views the marked row under the cursor", ["a.txt", "c.txt"],
              "c.txt", "c.txt"),
    view_case("F3 with the cursor off the marked rows views the first marked", ["c.txt"],
              "a.txt", "c.txt"),
]


def edit_case(name, marks, cursor, edited):
    """F4 hands the file to the default application for text, here a small program of the
    case's own that writes down what it was given."""
    def run(app):
        if marks:
            app.mark(*marks)
        app.cursor_to(cursor)
        app.key("F4")
        record = app.path("opened.txt")
        app.wait_for(lambda: os.path.exists(record), "the editor to be started")
        with open(record, encoding="utf-8") as f:
            given = f.read().strip()
        if given != app.path("left/" + edited):
            raise Failure("the editor was given %r" % given)
    return Case(name, run, tree=dict(TREE, **EDITOR))


# A text editor that writes down the file it was given, made the default for text.
EDITOR = {
    "edit.sh": Executable("#!/bin/sh\nprintf '%s\\n' \"$1\" > {root}/opened.txt\n"),
    "home/.local/share/applications/edit.desktop":
        "[Desktop Entry]\nType=Application\nName=Edit\nExec={root}/edit.sh %f\n"
        "Terminal=false\nMimeType=text/plain;\n",
    "home/.config/mimeapps.list": "[Default Applications]\ntext/plain=edit.desktop\n",
}

EDIT = [
    edit_case("F4 edits the cursor row", [], "b.txt", "b.txt"),
    edit_case("F4 with marked rows edits the marked row under the cursor", ["a.txt"], "a.txt",
              "a.txt"),
]

CASES = ([question_case(*row) for row in QUESTION_COMMANDS] +
         [named_case(*row) for row in NAMED_COMMANDS] +
         [rename_end_case(*row) for row in RENAME_ENDS] + VIEW + EDIT)
