"""Archives as folders, changed by hand: Enter on a zip or a tar.gz in the right panel, then F5
from the left panel adds into it, and F8, F7 and F6 inside it change it. What the archive holds
afterwards is read with Python's zipfile and tarfile, not with the program's code."""

import io
import os
import tarfile
import zipfile

from harness import Case

FILES = {"a.txt": b"alpha", "b.txt": b"bravo"}


def zip_bytes() -> bytes:
    data = io.BytesIO()
    with zipfile.ZipFile(data, "w", zipfile.ZIP_DEFLATED) as z:
        for name, content in FILES.items():
            z.writestr(name, content)
    return data.getvalue()


def tar_gz_bytes() -> bytes:
    data = io.BytesIO()
    with tarfile.open(fileobj=data, mode="w:gz") as t:
        for name, content in FILES.items():
            info = tarfile.TarInfo(name)
            info.size = len(content)
            t.addfile(info, io.BytesIO(content))
    return data.getvalue()


ARCHIVES = {"t.zip": zip_bytes, "t.tar.gz": tar_gz_bytes}


def entries(app, name) -> dict:
    """The archive's files and folders (folders with a "/"), with the files' contents; empty
    while it cannot be read."""
    path = app.path("right/" + name)
    try:
        if name.endswith(".zip"):
            with zipfile.ZipFile(path) as z:
                return {i.filename: (None if i.is_dir() else z.read(i)) for i in z.infolist()}
        with tarfile.open(path) as t:
            return {(m.name + "/" if m.isdir() else m.name):
                    (None if m.isdir() else t.extractfile(m).read()) for m in t.getmembers()}
    except (OSError, zipfile.BadZipFile, tarfile.TarError):
        return {}


def enter_archive(app, name):
    """Tab to the right panel, Enter on the archive, and wait until the program is idle in it."""
    app.switch_panel()
    app.cursor_to(name)
    app.key("Return")
    app.wait_idle()


def in_archive_cursor(row):
    """The keys that put the cursor on a row inside the archive: [..] is row 0, then a.txt,
    b.txt."""
    return ["Home"] + ["Down"] * row


def add_case(name):
    def run(app):
        enter_archive(app, name)
        app.switch_panel()
        app.cursor_to("new.txt")
        app.key("F5")
        app.wait_active("^Enable copying$")
        app.key("Return")
        app.wait_main()
        app.wait_for(lambda: entries(app, name).get("new.txt") == b"new",
                     "new.txt in " + name)
        held = entries(app, name)
        if held.get("a.txt") != b"alpha" or held.get("b.txt") != b"bravo":
            raise AssertionError("the old entries changed: %r" % (held,))
    return Case("F5 from the left panel adds into the %s open in the right panel" % name, run,
                tree={"left/new.txt": "new", "right/" + name: ARCHIVES[name]()})


def delete_case(name):
    def run(app):
        enter_archive(app, name)
        app.key(*in_archive_cursor(2))
        app.key("F8")
        app.wait_active("^Tandrel$")
        app.key("Return")
        app.wait_main()
        app.wait_for(lambda: "b.txt" not in entries(app, name) and
                     entries(app, name).get("a.txt") == b"alpha", "b.txt gone from " + name)
    return Case("F8 inside %s deletes the cursor entry" % name, run,
                tree={"right/" + name: ARCHIVES[name]()})


def folder_case(name):
    def run(app):
        enter_archive(app, name)
        app.key("F7")
        app.wait_active("^Create new folder$")
        app.key("ctrl+a")
        app.type("made")
        app.key("Return")
        app.wait_main()
        app.wait_for(lambda: "made/" in entries(app, name), "the folder made in " + name)
    return Case("F7 inside %s makes the typed folder" % name, run,
                tree={"right/" + name: ARCHIVES[name]()})


def move_out_case(name):
    def run(app):
        enter_archive(app, name)
        app.key(*in_archive_cursor(1))
        app.key("F6")
        app.wait_active("^Tandrel$")
        app.key("Return")
        app.wait_main()
        app.wait_file("left/a.txt", "alpha")
        app.wait_for(lambda: "a.txt" not in entries(app, name) and
                     entries(app, name).get("b.txt") == b"bravo", "a.txt gone from " + name)
    return Case("F6 out of %s extracts the cursor entry and deletes it there" % name, run,
                tree={"right/" + name: ARCHIVES[name]()})


CASES = [make(name) for name in ARCHIVES
         for make in (add_case, delete_case, folder_case, move_out_case)]
