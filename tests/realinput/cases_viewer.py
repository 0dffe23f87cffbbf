"""The viewer (F3): text, a name that is not UTF-8, a picture and a file for the hex view. Each
row opens the file by F3, checks the window's title and, for text, what Ctrl+A Ctrl+C copies
out of it, and closes the viewer by Esc."""

import os
import re
import struct
import zlib

from harness import Case


def png(width, height) -> bytes:
    """A small green picture, made here so that no tool is needed."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(
            ">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    row = b"\x00" + b"\x00\xc0\x00" * width
    return (b"\x89PNG\r\n\x1a\n" +
            chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(row * height)) + chunk(b"IEND", b""))


def title_pattern(app, name) -> str:
    """The title bar's text for a path, as a regular expression: a byte that is not UTF-8
    shows as a sign that stands in for it ("?" or U+FFFD)."""
    shown = (os.fsencode(app.path("left/")) + os.fsencode(name)).decode("utf-8",
                                                                     errors="replace")
    return "[?\ufffd]".join(re.escape(part) for part in shown.split("\ufffd"))


# (name, the file (str or bytes), its contents, the title expected (a regular expression, with
#  {path} for the path as the title shows it), the text Ctrl+C copies out, or None)
VIEWS = [
    ("F3 shows a text file as text", "notes.txt", "first line\nsecond line\n", "^{path}$",
     "first line"),
    ("F3 shows a text file whose name is not UTF-8 as text", b"caf\xe9 notes.txt",
     "café in the text\n", "^{path}$", "café in the text"),
    ("F3 shows a picture with its size in the title", "green.png", png(24, 16),
     r"^{path}  .*\(24 x 16\)", None),
    ("F3 shows a file of no known kind in hex", "data.bin", b"\x00\x01binary\xff" * 10,
     r"^Lister - \[{path}\]", None),
]


def view_case(name, file, contents, title, copied):
    def run(app):
        app.cursor_to(file)
        app.key("F3")
        app.wait_active(title.replace("{path}", title_pattern(app, file)))
        if copied is not None:
            def copies():
                app.key("ctrl+a", "ctrl+c")
                return copied.encode() in app.clipboard()
            app.wait_for(copies, "the viewer to show %r" % copied)
        app.key("Escape")
        app.wait_main()
    return Case(name, run, tree={b"left/" + os.fsencode(file): contents,
                                 "left/z.txt": "another row"})


CASES = [view_case(*row) for row in VIEWS]
