"""Alt+F5, the pack command: its question answered by keys, the archive it leaves in the other
panel's folder read back with Python's own zip and tar readers (and 7-Zip for a password)."""

import os
import shutil
import subprocess
import tarfile
import zipfile

from harness import DIR, Case, Failure

TREE = {"left/a.txt": "alpha", "left/b.txt": "bravo", "left/c.txt": "charlie", "left/sub": DIR,
        "left/sub/d.txt": "delta"}


def archive_names(path):
    if path.endswith(".zip"):
        with zipfile.ZipFile(path) as z:
            return sorted(n.rstrip("/") for n in z.namelist())
    with tarfile.open(path) as t:
        return sorted(t.getnames())


def wait_archive(app, relative, names):
    full = app.path(relative)
    # The archive appears under its name only once it is complete.
    app.wait_for(lambda: os.path.exists(full), relative + " to be made")
    got = archive_names(full)
    if got != sorted(names):
        raise Failure("%s holds %r, not %r" % (relative, got, sorted(names)))
    leftovers = [n for n in os.listdir(app.path("right")) if n.startswith(".")]
    if leftovers:
        raise Failure("left behind in the folder: %r" % leftovers)


def pack_marked(app):
    app.mark("a.txt", "sub")
    app.key("alt+F5")
    app.wait_active("^Pack$")
    app.key("Return")
    app.wait_main()
    wait_archive(app, "right/left.zip", ["a.txt", "sub", "sub/d.txt"])


def pack_cursor_as_tar_gz(app):
    app.cursor_to("b.txt")
    app.key("alt+F5")
    app.wait_active("^Pack$")
    # The format list: zip, 7z, tar.gz, ...; the name follows the format.
    app.key("alt+f", "Down", "Down", "Return")
    app.wait_main()
    wait_archive(app, "right/b.tar.gz", ["b.txt"])


def pack_with_password(app):
    if shutil.which("7zz") is None:
        return
    app.cursor_to("c.txt")
    app.key("alt+F5")
    app.wait_active("^Pack$")
    app.key("alt+p")
    app.type("pw 1")
    app.key("alt+a")
    app.type("pw 1")
    app.key("Return")
    app.wait_main()
    full = app.path("right/c.zip")
    app.wait_for(lambda: os.path.exists(full), "right/c.zip to be made")
    for password, works in (("pw 1", True), ("wrong", False)):
        result = subprocess.run(["7zz", "t", full], input=password + "\n", capture_output=True,
                                text=True)
        if (result.returncode == 0) != works:
            raise Failure("7-Zip with %r: %s" % (password, result.stdout + result.stderr))


def conflict_asks(app):
    app.cursor_to("b.txt")
    app.key("alt+F5")
    app.wait_active("^Pack$")
    app.key("Return")
    # right/b.zip is there: the engine's question, answered with its default (Skip).
    app.wait_active("^Pack: name conflict$")
    app.key("Return")
    app.wait_main()
    app.wait_idle()
    with open(app.path("right/b.zip"), encoding="utf-8") as f:
        if f.read() != "old":
            raise Failure("right/b.zip was replaced without being asked")


CASES = [
    Case("Alt+F5 then Enter packs the marked rows into a zip named after the folder",
         pack_marked, tree=TREE),
    Case("Alt+F5 on the cursor row, tar.gz chosen by keys", pack_cursor_as_tar_gz, tree=TREE),
    Case("Alt+F5 with a password makes a zip only that password opens", pack_with_password,
         tree=TREE),
    Case("Alt+F5 onto an existing archive asks first", conflict_asks,
         tree=dict(TREE, **{"right/b.zip": "old"})),
]
