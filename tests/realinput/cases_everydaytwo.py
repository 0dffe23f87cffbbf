"""What two-panel users reach for every day, the second half, by its keys: the Trash as a place
to work in (Ctrl+Shift+R restore, Ctrl+Shift+Del empty), links (Ctrl+Shift+F5), the
command line's history and insertions (Ctrl+E, Ctrl+X, Ctrl+Enter, Ctrl+Shift+Enter,
Ctrl+P), checking checksum files (Enter, Ctrl+Shift+K, Shift+Enter) and the Unix permissions
of the attribute dialog (Ctrl+Shift+A)."""

import hashlib
import os

from harness import DIR, Case, Executable, Failure

TREE = {"left/a.txt": "alpha", "left/b.txt": "bravo", "left/sub/inner.txt": "inner"}


def trash_files(app) -> list:
    folder = os.path.join(app.home, ".local/share/Trash/files")
    return sorted(os.listdir(folder)) if os.path.isdir(folder) else []


def trash_records(app) -> list:
    folder = os.path.join(app.home, ".local/share/Trash/info")
    return sorted(os.listdir(folder)) if os.path.isdir(folder) else []


def content(app, relative) -> bytes:
    with open(app.path(relative), "rb") as f:
        return f.read()


def delete_to_trash(app, *names):
    app.mark(*names)
    app.key("F8")
    app.wait_active("^Tandrel$")
    app.key("Return")
    app.wait_main()
    for name in names:
        app.wait_gone("left/" + name)
    app.wait_for(lambda: len(trash_files(app)) == len(names), "the items in the trash")


def open_trash(app):
    """The left panel's drive menu (Alt+F1), then its Trash entry. The menu opens on the
    panel's drive, "/", the second entry after the computer; the places close the menu, Trash
    before Recent and Network: four steps up, round the top."""
    app.key("alt+F1")
    app.wait_idle()
    for _ in range(4):
        app.key("Up")
        app.wait_idle()
    app.key("Return")
    app.wait_idle()
    app.wait_still()


def restore(app):
    delete_to_trash(app, "a.txt", "sub")
    # Meanwhile the folder the items came from holds a new a.txt: the name is asked about.
    with open(app.path("left/a.txt"), "w") as f:
        f.write("newer")
    open_trash(app)
    app.key("ctrl+a")
    app.key("ctrl+shift+r")
    app.wait_active("^Restore from the trash$")
    app.key("Return")
    app.wait_active("^Restore: name conflict$")
    app.key("Tab", "Tab", "Tab", "space")  # past Do this for all, Replace and Skip
    app.wait_main()
    app.wait_file("left/sub/inner.txt", "inner")
    app.wait_file("left/a (2).txt", "alpha")
    if content(app, "left/a.txt") != b"newer":
        raise Failure("the new a.txt was replaced")
    app.wait_for(lambda: not trash_files(app) and not trash_records(app),
                 "the trash to be empty, records and all")


def restore_refused(app):
    delete_to_trash(app, "b.txt")
    open_trash(app)
    app.key("End")
    app.key("ctrl+shift+r")
    app.wait_active("^Restore from the trash$")
    app.key("Escape")
    app.wait_main()
    app.wait_idle()
    if app.exists("left/b.txt") or trash_files(app) != ["b.txt"]:
        raise Failure("Esc restored the item")


def empty(app):
    delete_to_trash(app, "a.txt", "sub")
    app.key("ctrl+shift+Delete")
    app.wait_active("^Empty the trash$")
    app.key("Escape")
    app.wait_main()
    app.wait_idle()
    if len(trash_files(app)) != 2:
        raise Failure("Esc emptied the trash")
    app.key("ctrl+shift+Delete")
    app.wait_active("^Empty the trash$")
    app.key("alt+y")
    app.wait_main()
    app.wait_for(lambda: not trash_files(app) and not trash_records(app), "an empty trash")
    if content(app, "left/b.txt") != b"bravo":
        raise Failure("an item outside the trash went too")


def symbolic_link(app):
    app.cursor_to("a.txt")
    app.key("ctrl+shift+F5")
    app.wait_active("^Make link$")
    # The name without its extension is selected: typing replaces it.
    app.type("alias")
    app.key("Return")
    app.wait_main()
    app.wait_file("right/alias.txt")
    target = os.readlink(app.path("right/alias.txt"))
    if target != app.path("left/a.txt"):
        raise Failure("the link leads to %r" % target)


def hard_link(app):
    app.cursor_to("b.txt")
    app.key("ctrl+shift+F5")
    app.wait_active("^Make link$")
    app.type("second")
    app.key("alt+h")
    app.wait_idle()
    app.key("Return")
    app.wait_main()
    app.wait_file("right/second.txt", "bravo")
    if os.path.islink(app.path("right/second.txt")) or \
            os.stat(app.path("right/second.txt")).st_ino != os.stat(app.path("left/b.txt")).st_ino:
        raise Failure("right/second.txt is no second name of left/b.txt")


def history_across_starts(app):
    # Ctrl+E takes the keys to the command line even while its history is empty.
    # A command that ran stays in the box: the next one is typed over it.
    for command in ("echo one > one.txt", "echo two > two.txt"):
        app.key("ctrl+e")
        app.wait_idle()
        app.key("ctrl+a", "BackSpace")
        app.type(command)
        app.key("Return")
    app.wait_file("left/one.txt", "one\n")
    app.wait_file("left/two.txt", "two\n")
    app.quit()
    os.remove(app.path("left/one.txt"))
    os.remove(app.path("left/two.txt"))
    app.start()
    # Back two, forward one: the newer of the two.
    app.key("ctrl+e", "ctrl+e", "ctrl+x", "Return")
    app.wait_file("left/two.txt", "two\n")
    if app.exists("left/one.txt"):
        raise Failure("the older command ran too")
    # The command that ran stays in the box; Ctrl+E goes past it to the one before.
    app.key("ctrl+e", "Return")
    app.wait_file("left/one.txt", "one\n")


def insertions(app):
    app.key("ctrl+e")
    app.type("cp ")
    app.key("Escape")  # back to the panel; the command stays
    app.cursor_to("my file.txt")
    app.key("ctrl+Return")
    app.type("copy.txt")
    app.key("Return")
    app.wait_file("left/copy.txt", "mine")
    # The full path, then the other panel's folder, run in that panel.
    app.key("Escape")
    app.cursor_to("my file.txt")
    app.key("ctrl+e")
    app.key("ctrl+a", "BackSpace")
    app.type("cp ")
    app.key("Escape")
    app.key("ctrl+shift+Return")
    app.key("Escape")
    app.switch_panel()
    app.key("ctrl+p", "Return")
    app.wait_file("right/my file.txt", "mine")


def sums_tree() -> dict:
    """Three files and a SHA256SUMS as sha256sum writes it; one file changed afterwards, one
    missing."""
    files = {"left/good.txt": "good", "left/bad.txt": "before", "left/gone.txt": "gone"}
    lines = "".join("%s  %s\n" % (hashlib.sha256(content.encode()).hexdigest(), name[5:])
                    for name, content in files.items())
    tree = {"left/good.txt": "good", "left/bad.txt": "after", "left/SHA256SUMS": lines,
            "left/list.txt": lines}
    tree.update(EDITOR_ANY)
    return tree


# An application that writes down the file it was given, the default for files of no type.
EDITOR_ANY = {
    "open.sh": Executable("#!/bin/sh\nprintf '%s\\n' \"$1\" > {root}/opened.txt\n"),
    "home/.local/share/applications/open.desktop":
        "[Desktop Entry]\nType=Application\nName=Open\nExec={root}/open.sh %f\n"
        "Terminal=false\nMimeType=application/octet-stream;text/plain;\n",
    "home/.config/mimeapps.list":
        "[Default Applications]\napplication/octet-stream=open.desktop\ntext/plain=open.desktop\n",
}

SUMMARY = "3 files: 1 OK, 1 FAILED, 1 missing"


def verify_by_enter(app):
    app.cursor_to("SHA256SUMS")
    app.key("Return")
    app.wait_active("^Verify checksums – " + SUMMARY + "$")
    app.key("Escape")
    app.wait_main()
    if app.exists("opened.txt"):
        raise Failure("Enter opened the checksum file as well")
    # Shift+Enter opens it with its application, as Enter opens any other file.
    app.key("shift+Return")
    app.wait_file("opened.txt", app.path("left/SHA256SUMS") + "\n")


def verify_by_key(app):
    # A list of any name is checked by the command.
    app.cursor_to("list.txt")
    app.key("ctrl+shift+k")
    app.wait_active("^Verify checksums – " + SUMMARY + "$")
    app.key("Return")  # Close
    app.wait_main()


def mode_of(app, relative) -> int:
    return os.stat(app.path(relative)).st_mode & 0o7777


def permissions(app):
    # A folder and everything inside: the mode typed as chmod takes it.
    os.chmod(app.path("left/sub"), 0o755)
    os.chmod(app.path("left/sub/inner.txt"), 0o644)
    app.cursor_to("sub")
    app.key("ctrl+shift+a")
    app.wait_active("^Modify attributes$")
    app.key("alt+m", "ctrl+a")
    app.type("750")
    # A shortcut letter presses its box a moment later, as a click does.
    app.key("alt+i")
    app.wait_idle()
    app.key("Return")
    app.wait_main()
    app.wait_for(lambda: mode_of(app, "left/sub") == 0o750 and
                 mode_of(app, "left/sub/inner.txt") == 0o640,
                 "the folder and what is inside to lose the others' bits (they are %o and %o)"
                 % (mode_of(app, "left/sub"), mode_of(app, "left/sub/inner.txt")))
    # Read only on a file is its owner's write bit.
    os.chmod(app.path("left/a.txt"), 0o664)
    app.cursor_to("a.txt")
    app.key("ctrl+shift+a")
    app.wait_active("^Modify attributes$")
    app.key("alt+r")  # Read only
    app.wait_idle()
    app.key("Return")
    app.wait_main()
    app.wait_for(lambda: mode_of(app, "left/a.txt") == 0o444, "a.txt to be read only")


CASES = [
    Case("Ctrl+Shift+R puts the marked trash items back, asking about a taken name", restore,
         tree=TREE),
    Case("Ctrl+Shift+R answered with Esc restores nothing", restore_refused, tree=TREE),
    Case("Ctrl+Shift+Del empties the trash after its question", empty, tree=TREE),
    Case("Ctrl+Shift+F5 makes a symbolic link in the other panel", symbolic_link, tree=TREE),
    Case("Ctrl+Shift+F5 with Hard link makes a second name", hard_link, tree=TREE),
    Case("Ctrl+E and Ctrl+X walk the command line's history of the last start",
         history_across_starts, tree=TREE),
    Case("Ctrl+Enter, Ctrl+Shift+Enter and Ctrl+P put names and folders into the command",
         insertions, tree=dict(TREE, **{"left/my file.txt": "mine"})),
    Case("Enter checks a checksum file and Shift+Enter opens it", verify_by_enter,
         tree=sums_tree()),
    Case("Ctrl+Shift+K checks the file under the cursor", verify_by_key, tree=sums_tree()),
    Case("Ctrl+Shift+A sets a folder's permissions and those of everything inside",
         permissions, tree=TREE),
]
