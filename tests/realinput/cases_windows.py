"""The program's other windows, each opened by its key, menu or button, its main action done,
what it made checked on disk (or in the window a user then sees), and closed by its key: the
properties window (F2, and the Properties commands of the search windows), the picture search,
zip and unzip, encryption, the checksum file and the settings dialog."""

import hashlib
import io
import os
import subprocess
import zipfile

from harness import Case, Failure
import cases_search
from cases_viewer import png

# Where a command sits in a menu opened by its key: the key, then Down this many times from
# the first item (which the keyboard opens highlighted).
MENU = {
    "picture search": ("alt+c", 1),
    "checksum": ("alt+f", 3),
    "settings": ("alt+s", 0),
}

TEXT = "The quick brown fox jumps over the lazy dog, twice over.\n"
TREE = {"left/a.txt": TEXT, "left/b.txt": "bravo", "left/p.png": png(20, 10)}


def from_menu(app, command):
    key, downs = MENU[command]
    app.key(key)
    app.wait_idle()
    app.wait_still()
    app.key(*(["Down"] * downs), "Return")


def next_box(app, previous=None) -> str:
    """Waits for a message box of the program (titled "Tandrel") other than previous."""
    def shown():
        return app.active_title() == "Tandrel" and app.active_window() != previous
    app.wait_for(shown, "a message box (%r has the focus)" % app.active_title())
    return app.active_window()


# ---- The properties window.

# (name, rows marked first (none: the cursor row a.txt), the window's title)
PROPERTIES = [
    ("F2 shows the properties of the cursor row", [], "^Properties of a.txt$"),
    ("F2 shows the properties of the marked rows", ["a.txt", "b.txt"],
     "^Properties of 2 items$"),
]


def properties_case(name, marks, title):
    def run(app):
        app.mark(*marks)
        app.cursor_to("a.txt")
        app.key("F2")
        app.wait_active(title)
        app.key("Escape")
        app.wait_main()
    return Case(name, run, tree=TREE)


def search_properties_case(marks_all, title, name):
    """Properties of the search window's results: the F2 window, over the search window."""
    def run(app):
        cases_search.search(app, "*.txt")
        # A click into the result list below its rows, then the first result or all of them.
        x, y, width, height = app.geometry(app.active_window())
        app.click((x + width // 4, y + height * 3 // 5))
        app.key("ctrl+a" if marks_all else "Home")
        cases_search.click_button(app, "Properties")
        app.wait_active(title)
        app.key("Escape")
        app.wait_active("^Search$")
        app.key("alt+F4")
        app.wait_main()
    return Case(name, run, tree=cases_search.TREE)


def zed_properties_case():
    """ZED's Properties: the F2 window for every file of the archive window."""
    def run(app):
        cases_search.search(app, "*.txt")
        cases_search.click_button(app, "ZED")
        app.wait_for(lambda: not app.active_title().startswith("Search"), "the archive window")
        app.wait_still()
        zed = app.active_window()
        # Zip, UnZip, Encrypt, Decrypt / Delete, Cancel, Properties, Close / ...
        app.click(app.button_rows()[1][2])
        app.wait_active("^Properties of 2 items$")
        app.key("Escape")
        app.wait_for(lambda: app.active_window() == zed, "the archive window again")
        app.key("Escape")
        app.wait_active("^Search$")
        app.key("alt+F4")
        app.wait_main()
    return Case("ZED's Properties shows the properties window for its files", run,
                tree=cases_search.TREE)


# ---- The picture search.

def picture_search_case():
    """Commands > Picture search: Start lists the pictures below the active folder; F2 on one
    shows its properties, Ctrl+C puts it on the clipboard; Esc closes the window."""
    def run(app):
        from_menu(app, "picture search")
        window = app.wait_active("^Picture search$")
        app.wait_still()
        app.key("Return")  # Start
        app.wait_idle()
        app.wait_still()
        # The first picture of the list on the left.
        x, y, width, height = app.geometry(app.active_window())
        app.click((x + width // 6, y + 60))
        app.key("Home", "ctrl+c")
        app.wait_for(lambda: app.path("left/p.png").encode() in app.clipboard("text/uri-list"),
                     "the picture on the clipboard")
        app.key("F2")
        app.wait_active("^Properties of p.png$")
        app.key("Escape")
        # The window's title now names the picture shown.
        app.wait_for(lambda: app.active_window() == window, "the picture search again")
        app.key("Escape")
        app.wait_main()
    return Case("the picture search lists, copies and shows the properties of a picture", run,
                tree=dict(TREE, **{"left/deeper/q.png": png(8, 8)}))


# ---- Zip and unzip (Alt+F9): the buttons down the right of the window.
ZIP_BUTTONS = ["Zip", "UnZip", "Cancel", "Save Password", "Load Password", "Close"]


def zip_button(app, name):
    app.click(app.column_buttons(0.92)[ZIP_BUTTONS.index(name)])


def packed(name, text) -> bytes:
    data = io.BytesIO()
    with zipfile.ZipFile(data, "w") as archive:
        archive.writestr(name, text)
    return data.getvalue()


def zip_case():
    def run(app):
        app.cursor_to("a.txt")
        app.key("alt+F9")
        app.wait_active("Zip / UnZip$")
        app.wait_still()
        app.type("secret")  # the password
        zip_button(app, "Zip")
        next_box(app)
        app.key("Return")
        app.wait_active("Zip / UnZip$")
        app.key("Escape")
        app.wait_main()
        unpacked = subprocess.run(["unzip", "-P", "secret", "-p", app.path("left/a.txt.zip"),
                                   "a.txt"], capture_output=True)
        if unpacked.stdout.decode() != TEXT:
            raise Failure("unzip -P secret gives %r (%s)" % (unpacked.stdout, unpacked.stderr))
    return Case("Alt+F9 zips the cursor row with the typed password", run, tree=TREE)


def unzip_case():
    def run(app):
        app.cursor_to("packed.zip")
        app.key("alt+F9")
        app.wait_active("Zip / UnZip$")
        app.wait_still()
        zip_button(app, "UnZip")
        next_box(app)
        app.key("Return")
        app.wait_active("Zip / UnZip$")
        app.key("Escape")
        app.wait_main()
        app.wait_file("left/inner.txt", "packed text\n")
    return Case("Alt+F9 unzips the archive under the cursor beside it", run,
                tree=dict(TREE, **{"left/packed.zip": packed("inner.txt", "packed text\n")}))


# ---- Encryption ("E/D").
ENCRYPTION_BUTTONS = ["Encrypt", "Decrypt", "Stop", "Generate Password", "Save Password",
                      "Load Password", "Close"]


def encryption_case():
    """E/D encrypts the cursor row in place with the password typed twice; E/D again decrypts
    it with the same password."""
    def run(app):
        app.cursor_to("a.txt")
        for action in ("Encrypt", "Decrypt"):
            app.click(app.strip_button_point("encryption"))
            app.wait_for(lambda: app.active_window() != app.window, "the encryption window")
            window = app.active_window()
            app.wait_still()
            fields = app.button_rows()
            app.click(fields[-2][0])  # the password
            app.type("secret")
            app.click(fields[-1][0])  # and again
            app.type("secret")
            app.click(app.column_buttons(0.9)[ENCRYPTION_BUTTONS.index(action)])
            box = next_box(app)  # the question
            app.key("Return")
            next_box(app, box)  # done
            app.key("Return")
            app.wait_for(lambda: app.active_window() == window, "the encryption window")
            app.key("Escape")
            app.wait_main()
            with open(app.path("left/a.txt"), "rb") as f:
                now = f.read()
            if (now == TEXT.encode()) != (action == "Decrypt"):
                raise Failure("after %s a.txt holds %r" % (action, now[:40]))
    return Case("E/D encrypts a file in place and decrypts it again", run, tree=TREE)


# ---- The checksum file.

def checksum_case():
    """File > Create checksum file: Start (Enter) writes the MD5 file that md5sum checks, and
    the window closes."""
    def run(app):
        app.cursor_to("a.txt")
        from_menu(app, "checksum")
        app.wait_active("^Create checksum file$")
        app.key("Return")
        app.wait_main()
        made = [n for n in os.listdir(app.path("left")) if n.startswith("a.txt.")]
        if len(made) != 1:
            raise Failure("the checksum files made: %r" % made)
        with open(app.path("left/" + made[0]), encoding="utf-8") as f:
            line = f.read()
        if hashlib.md5(TEXT.encode()).hexdigest() not in line:
            raise Failure("%s holds %r" % (made[0], line))
        check = subprocess.run(["md5sum", "-c", made[0]], cwd=app.path("left"),
                               capture_output=True, text=True)
        if check.returncode != 0:
            raise Failure("md5sum -c: %s %s" % (check.stdout, check.stderr))
    return Case("the checksum window writes an MD5 file that md5sum accepts", run, tree=TREE)


# ---- The settings dialog.

def settings_case():
    """Settings > General settings: a style chosen with the keyboard takes effect and is kept
    at exit."""
    def run(app):
        from_menu(app, "settings")
        app.wait_active("^Settings$")
        app.wait_still()
        # From the list of pages to the styles, then from Glow to the next one.
        app.key("Tab", "Down")
        app.wait_idle()
        app.key("alt+F4")
        app.wait_main()
        app.quit()
        style = app.config_value("MainForm", "Styles")
        if style != "13":
            raise Failure("the style kept is %r" % style)
    return Case("the settings dialog changes the style, which is kept at exit", run, tree=TREE)


CASES = ([properties_case(*row) for row in PROPERTIES] +
         [search_properties_case(False, "^Properties of a.txt$",
                                 "the search window's Properties shows the properties window"),
          search_properties_case(True, "^Properties of 2 items$",
                                 "the search window's Properties for several results"),
          zed_properties_case(), picture_search_case(), zip_case(), unzip_case(),
          encryption_case(), checksum_case(), settings_case()])
