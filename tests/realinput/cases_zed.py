"""The search results archive window ("ZED"), opened from the search window's results: zip,
unzip with its question about an existing file, encrypt and decrypt with the password typed
twice, delete. Each row opens the window by hand and checks the files on disk afterwards."""

import io
import os
import zipfile

from harness import Case, Failure

TREE = {"left/a.txt": "alpha " * 30, "left/b.txt": "bravo " * 30}


def archive_of_a() -> bytes:
    """An archive of one file, a.txt, named as if it were something else."""
    data = io.BytesIO()
    with zipfile.ZipFile(data, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("a.txt", "packed")
    return data.getvalue()


# Where the controls stand, as fractions of the window's inside (the windows open at their
# own size: the search window 900 x 640, ZED 760 x 480).
SEARCH_ZED = (0.548, 0.967)
ZED = {
    "zip": (0.091, 0.579), "unzip": (0.254, 0.579), "encrypt": (0.417, 0.579),
    "decrypt": (0.580, 0.579), "twofish": (0.676, 0.579), "delete": (0.091, 0.638),
    "password": (0.684, 0.696), "repeat": (0.763, 0.754),
}


def open_zed(app, mask):
    """Alt+F7, the mask typed and searched with Enter, then the ZED button; returns the
    search window and ZED."""
    app.key("alt+F7")
    search = app.wait_active("^Search$")
    app.key("ctrl+a")
    app.type(mask)
    app.key("Return")
    app.wait_idle()
    app.click(app.active_point(*SEARCH_ZED))
    zed = app.wait_for(lambda: app.active_window() not in (app.window, search) and
                       app.active_window(), "the results archive window")
    app.wait_still()
    return search, zed


def press(app, control):
    app.click(app.active_point(*ZED[control]))


def answer_box(app, zed, key="Return"):
    """A message box over ZED: waits for it, answers by key, waits for ZED again."""
    app.wait_for(lambda: app.active_window() != zed, "a message box over ZED")
    app.wait_active("^Tandrel$")
    app.key(key)
    app.wait_for(lambda: app.active_window() == zed, "ZED to have the focus again")


def close(app):
    """Esc closes ZED; the search window (which Esc only stops) closes by Alt+F4."""
    app.key("Escape")
    app.wait_active("^Search$")
    app.key("alt+F4")
    app.wait_main()


def read(app, relative) -> bytes:
    with open(app.path(relative), "rb") as f:
        return f.read()


def zip_case():
    def run(app):
        _, zed = open_zed(app, "*.txt")
        press(app, "zip")
        answer_box(app, zed)
        for name in ("a.txt", "b.txt"):
            with zipfile.ZipFile(app.path("left/%s.zip" % name)) as z:
                if z.read(name) != read(app, "left/" + name):
                    raise Failure("%s.zip does not hold %s" % (name, name))
        close(app)
    return Case("ZED packs each result into an archive beside it", run, tree=TREE)


def unzip_case():
    """An archive known by its content (not its name) is unpacked next to itself; the file
    it would replace was edited since, so the question comes, and Enter (Skip) keeps the
    edit."""
    def run(app):
        _, zed = open_zed(app, "*.dat")
        press(app, "unzip")
        app.wait_active("name conflict")
        app.key("Return")
        answer_box(app, zed)
        if read(app, "left/a.txt") != b"edited":
            raise Failure("the edited a.txt was replaced")
        close(app)
    return Case("ZED unpacks an archive by its content and asks about an edited file", run,
                tree={"left/a.txt": "edited", "left/backup.dat": archive_of_a()})


def crypt_case():
    """Encrypt with the password typed twice, then Decrypt brings the contents back."""
    def run(app):
        plain = {name: read(app, "left/" + name) for name in ("a.txt", "b.txt")}
        _, zed = open_zed(app, "*.txt")
        press(app, "twofish")
        press(app, "password")
        app.type("secret-words")
        press(app, "repeat")
        app.type("secret-words")
        press(app, "encrypt")
        answer_box(app, zed)  # the confirmation
        answer_box(app, zed)  # the closing report
        for name, content in plain.items():
            if read(app, "left/" + name) == content:
                raise Failure(name + " was not encrypted")
        press(app, "decrypt")
        answer_box(app, zed)
        answer_box(app, zed)
        for name, content in plain.items():
            if read(app, "left/" + name) != content:
                raise Failure(name + " did not come back")
        close(app)
    return Case("ZED encrypts and decrypts the results with the password typed twice", run,
                tree=TREE)


def delete_case():
    def run(app):
        _, zed = open_zed(app, "*.txt")
        press(app, "delete")
        answer_box(app, zed)  # Yes
        app.wait_gone("left/a.txt")
        app.wait_gone("left/b.txt")
        trash = os.path.join(app.home, ".local/share/Trash/files")
        if os.path.isdir(trash) and os.listdir(trash):
            raise Failure("ZED's Delete went to the trash: %r" % os.listdir(trash))
        close(app)
    return Case("ZED deletes the results for good", run, tree=TREE)


CASES = [zip_case(), unzip_case(), crypt_case(), delete_case()]
