"""What two-panel users reach for every day, by its keys: the destination box of F5 and F6,
Shift+F4 new file, Shift+Del and Shift+F8 delete for good, Alt+Enter properties, Alt+F1 and
Alt+F2 drive menus, Ctrl+D hotlist, find in the viewer (Ctrl+F, F7, F3, Shift+F3) and its
steps through the panel's files (N, P, Ctrl+arrows, Alt+arrows), Ctrl+Q quick view."""

import os
import re

from harness import DIR, Case, Failure
from cases_files import EDITOR

TREE = {"left/a.txt": "alpha", "left/b.txt": "bravo", "left/sub": DIR}


def trashed(app, name) -> bool:
    return os.path.lexists(os.path.join(app.home, ".local/share/Trash/files", name))


def content(app, relative) -> bytes:
    with open(app.path(relative), "rb") as f:
        return f.read()


def edited(app) -> str:
    record = app.path("opened.txt")
    app.wait_for(lambda: os.path.exists(record) and os.path.getsize(record) > 0,
                 "the editor to be started")
    with open(record, encoding="utf-8") as f:
        return f.read().strip()


def copy_under_a_new_name(app):
    # The box holds the right panel's folder, the cursor at its end: the name is typed after it.
    app.cursor_to("b.txt")
    app.key("F5")
    app.wait_active("^Enable copying$")
    app.type("copy of b.txt")
    app.key("Return")
    app.wait_main()
    app.wait_file("right/copy of b.txt", "bravo")
    if app.exists("right/b.txt") or not app.exists("left/b.txt"):
        raise Failure("the copy did not go under the typed name alone")


def move_into_a_made_folder(app):
    app.mark("a.txt", "b.txt")
    app.key("F6")
    app.wait_active("^Tandrel$")
    app.key("ctrl+a")
    app.type("sub/inner/")  # relative to the active panel's folder
    app.key("Return")
    # "The folder ... does not exist. Create it?"
    app.wait_for(lambda: app.active_window() != app.window, "the folder question")
    app.wait_idle()
    app.key("Return")
    app.wait_main()
    app.wait_file("left/sub/inner/a.txt", "alpha")
    app.wait_file("left/sub/inner/b.txt", "bravo")
    app.wait_gone("left/a.txt")
    app.wait_gone("left/b.txt")


def new_file(app):
    app.cursor_to("sub")
    app.key("shift+F4")
    app.wait_active("^New file$")
    app.type("notes.txt")
    app.key("Return")
    app.wait_file("left/notes.txt", "")
    if edited(app) != app.path("left/notes.txt"):
        raise Failure("the editor was given %r" % edited(app))


def new_file_keeps_existing(app):
    # The name under the cursor is offered; Enter opens that file as it is.
    app.cursor_to("b.txt")
    app.key("shift+F4")
    app.wait_active("^New file$")
    app.key("Return")
    if edited(app) != app.path("left/b.txt"):
        raise Failure("the editor was given %r" % edited(app))
    if content(app, "left/b.txt") != b"bravo":
        raise Failure("the existing file was changed")


def delete_for_good(key):
    def run(app):
        app.mark("a.txt", "sub")
        app.key(key)
        app.wait_active("^Delete permanently$")
        app.key("Return")
        app.wait_main()
        app.wait_gone("left/a.txt")
        app.wait_gone("left/sub")
        if trashed(app, "a.txt") or trashed(app, "sub"):
            raise Failure("the items went to the trash")
        if content(app, "left/b.txt") != b"bravo":
            raise Failure("an unmarked file went too")
    return run


def delete_for_good_refused(app):
    app.cursor_to("b.txt")
    app.key("shift+F8")
    app.wait_active("^Delete permanently$")
    app.key("Escape")
    app.wait_main()
    app.key("F11")
    app.wait_idle()
    if not app.exists("left/b.txt"):
        raise Failure("Esc deleted the file")


def properties(app):
    app.cursor_to("b.txt")
    app.key("alt+Return")
    app.wait_active("^Properties of b.txt$")
    app.key("Escape")
    app.wait_main()


def folder_of(app, key) -> str:
    """A panel's folder as the configuration keeps it, without a trailing slash."""
    value = app.config_value("MainForm", key) or ""
    return value.rstrip("/") or "/"


def drive_menu(key, side):
    """The menu's second entry is always the root drive "/" (the computer comes first)."""
    def run(app):
        app.key(key)
        app.wait_idle()
        app.key("2")
        app.wait_idle()
        app.quit()
        other = "JobbDirectory" if side == "BalDirectory" else "BalDirectory"
        if folder_of(app, side) != "/":
            raise Failure("%s is %r" % (side, folder_of(app, side)))
        expected = app.right if other == "JobbDirectory" else app.left
        if folder_of(app, other) != expected:
            raise Failure("the other panel moved: %r" % folder_of(app, other))
    return run


def drive_menu_escape(app):
    app.key("alt+F1")
    app.wait_idle()
    app.key("Escape")
    app.wait_idle()
    app.quit()
    if folder_of(app, "BalDirectory") != app.left:
        raise Failure("Esc moved the left panel to %r" % folder_of(app, "BalDirectory"))


def hotlist_add_and_open(app):
    app.key("ctrl+d")
    app.wait_idle()
    app.key("a")  # &Add "left" to the hotlist
    app.wait_idle()
    app.key("BackSpace")
    app.wait_idle()
    app.key("ctrl+d")
    app.wait_idle()
    app.key("1")
    app.wait_idle()
    app.quit()
    if folder_of(app, "BalDirectory") != app.left:
        raise Failure("the entry did not open: the left panel shows %r" %
                      folder_of(app, "BalDirectory"))
    if app.config_value("Hotlist", "Folder1") != app.left:
        raise Failure("the hotlist holds %r" % app.config_value("Hotlist", "Folder1"))


def hotlist_configure(app):
    app.key("ctrl+d")
    app.wait_idle()
    app.key("c")  # &Configure...
    app.wait_active("^Folder hotlist$")
    app.key("Down", "ctrl+Up")  # B above A
    app.key("End", "Delete")  # C goes
    app.key("Escape")
    app.wait_main()
    app.quit()
    listed = [app.config_value("Hotlist", "Folder%d" % i) for i in (1, 2, 3)]
    if listed != [app.path("b"), app.path("a"), None]:
        raise Failure("the hotlist holds %r" % listed)


HOTLIST = ("[Hotlist]\nFolder1={root}/a\nName1=A\nFolder2={root}/b\nName2=B\n"
           "Folder3={root}/c\nName3=C\n")

def copied_by_the_viewer(app, wanted):
    """Ctrl+C in the viewer until the clipboard holds what wanted() accepts (a search ends on
    a worker)."""
    def copies():
        app.key("ctrl+c")
        return wanted(app.clipboard())
    app.wait_for(copies, "the viewer to select the match")


def viewer_finds_text(app):
    viewer = "^" + re.escape(app.path("left/notes.txt")) + "$"
    app.cursor_to("notes.txt")
    app.key("F3")
    app.wait_active(viewer)
    app.key("ctrl+f")
    app.wait_active("^Find$")
    app.type("beta")
    app.key("Return")
    app.wait_active(viewer)
    copied_by_the_viewer(app, lambda text: text == b"Beta")
    app.key("F3")
    copied_by_the_viewer(app, lambda text: text == b"beta")
    app.key("shift+F3")
    copied_by_the_viewer(app, lambda text: text == b"Beta")
    app.key("Escape")
    app.wait_main()


def viewer_finds_bytes(app):
    app.cursor_to("data.bin")
    app.key("F3")
    app.wait_active(r"^Lister - \[")
    app.key("F7")
    app.wait_active("^Find$")
    app.type("4D 5A 90")
    app.key("Return")
    app.wait_active(r"^Lister - \[")
    # The match is at 0x1234: the hex line of 0x1230 is selected.
    copied_by_the_viewer(app, lambda text: text.startswith(b"000001230:"))
    app.key("Escape")
    app.wait_main()


def viewer_steps_through_files(app):
    def shows(name, hex_view=False):
        path = re.escape(app.path("left/" + name))
        app.wait_active(r"^Lister - \[%s\]" % path if hex_view else "^%s$" % path)
    app.cursor_to("b.bin")
    app.key("F3")
    shows("b.bin", True)
    app.key("n")
    shows("c.txt")
    # The text view takes letters and Ctrl+arrows: Alt+Left steps back there.
    app.key("alt+Left")
    shows("b.bin", True)
    app.key("ctrl+Left")
    shows("a.txt")
    app.key("Escape")
    app.wait_main()
    # The panel's cursor followed to the file shown last.
    app.key("F3")
    shows("a.txt")
    app.key("Escape")
    app.wait_main()


def quick_view(app):
    # The right panel's own state first: r2.txt marked.
    app.switch_panel()
    app.mark("r2.txt")
    app.switch_panel()
    app.cursor_to("a.txt")
    app.key("ctrl+q")

    def shows(text):
        def copies():
            app.key("ctrl+a", "ctrl+c")
            return app.clipboard() == text
        app.key("Tab")  # into the quick view
        app.wait_for(copies, "the quick view to show %r" % text)
        app.key("Tab")  # back to the panel
    shows(b"alpha")
    app.key("Down")
    shows(b"bravo")
    app.key("ctrl+q")
    app.wait_idle()
    # The right panel is back with its mark: F5 from it copies r2.txt.
    app.switch_panel()
    app.key("F5")
    app.wait_active("^Enable copying$")
    app.key("Return")
    app.wait_main()
    app.wait_file("left/r2.txt", "two")
    if app.exists("left/r1.txt"):
        raise Failure("the right panel's mark was lost")


VIEWER_TREE = {
    "left/notes.txt": "alpha\nBeta one\nbeta two\n",
    "left/data.bin": b"\x00" * 0x1234 + b"\x4d\x5a\x90" + b"\x00" * 100,
}

CASES = [
    Case("Ctrl+Q shows the cursor's file in the other panel, which comes back as it was",
         quick_view, tree=dict(TREE, **{"right/r1.txt": "one", "right/r2.txt": "two"})),
    Case("Ctrl+F in the viewer's text view selects the match, F3 and Shift+F3 go on and back",
         viewer_finds_text, tree=VIEWER_TREE),
    Case("F7 in the viewer's hex view finds bytes", viewer_finds_bytes, tree=VIEWER_TREE),
    Case("N, Alt+Left and Ctrl+Left in the viewer step through the panel's files",
         viewer_steps_through_files,
         tree={"left/a.txt": "first", "left/b.bin": b"\x01\x02", "left/c.txt": "third"}),
    Case("F5 with a name typed after the folder copies under that name", copy_under_a_new_name,
         tree=TREE),
    Case("F6 into a typed relative folder that is made after asking", move_into_a_made_folder,
         tree=TREE),
    Case("Shift+F4 makes an empty file and opens it in the editor", new_file,
         tree=dict(TREE, **EDITOR)),
    Case("Shift+F4 on an existing file opens it unchanged", new_file_keeps_existing,
         tree=dict(TREE, **EDITOR)),
    Case("Shift+Del deletes the marked rows for good", delete_for_good("shift+Delete"),
         tree=TREE),
    Case("Shift+F8 deletes the marked rows for good", delete_for_good("shift+F8"), tree=TREE),
    Case("Shift+F8 answered with Esc deletes nothing", delete_for_good_refused, tree=TREE),
    Case("Alt+Enter shows the properties of the cursor row", properties, tree=TREE),
    Case("Alt+F1 and 2 open the root drive in the left panel", drive_menu("alt+F1", "BalDirectory"),
         tree=TREE),
    Case("Alt+F2 and 2 open the root drive in the right panel",
         drive_menu("alt+F2", "JobbDirectory"), tree=TREE),
    Case("Alt+F1 and Esc leave the left panel where it was", drive_menu_escape, tree=TREE),
    Case("Ctrl+D adds the folder and its entry brings the panel back", hotlist_add_and_open,
         tree=TREE),
    Case("Ctrl+D Configure moves an entry up and removes one", hotlist_configure,
         tree=dict(TREE, a=DIR, b=DIR, c=DIR), config=HOTLIST),
]
