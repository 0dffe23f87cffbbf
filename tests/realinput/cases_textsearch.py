"""The file search's "containing text" (Alt+F7, Alt+X): the files that hold a text are listed
with their first matching line, and F3 on a result opens the viewer with the match selected."""

import os

from harness import Case, Failure

TREE = {"left/a.txt": "hay\nthe needle here\n", "left/b.txt": "only hay\n",
        "left/sub/c.txt": "a NEEDLE too\n", "left/d.dat": "needle, but not a .txt\n"}


def search_text(app, mask, text):
    app.key("alt+F7")
    app.wait_active("^Search$")
    app.wait_still()
    app.type(mask)
    app.key("alt+x")
    app.type(text)
    app.key("Return")
    app.wait_idle()
    app.wait_still()


def results_list(app):
    """From the text box to the result list (past the four check boxes and the mirror), which
    puts its cursor on the first row."""
    app.key(*(["Tab"] * 6))
    app.wait_idle()


def view_selection(app, title, expected):
    app.key("F3")
    app.wait_active(title)
    app.wait_idle()
    app.wait_still()

    def selected():
        app.key("ctrl+c")
        return app.clipboard().strip() == expected
    app.wait_for(selected, "the match %r selected in the viewer" % expected)
    app.key("Escape")
    app.wait_active("^Search$")


def finds_and_views():
    def run(app):
        search_text(app, "*.txt", "needle")
        results_list(app)
        # The list takes the focus on its first row. Files before the subfolders: a.txt, then
        # sub/c.txt; d.dat is no .txt, b.txt holds none.
        view_selection(app, r"a\.txt", b"needle")
        app.key("Down")
        view_selection(app, r"c\.txt", b"NEEDLE")
        app.key("Down")
        view_selection(app, r"c\.txt", b"NEEDLE")
        app.key("alt+F4")
        app.wait_main()
    return Case("Alt+F7 with a text lists the files holding it; F3 opens the viewer at the "
                "match", run, tree=TREE)


ENCODINGS = {"left/a-utf16.txt": b"\xff\xfe" + "one\ntwo NEEDLE\n".encode("utf-16-le"),
             "left/b-cp1250.txt": b"k\xf6t\xf6tt needle \xe9s\n",
             "left/c.bin": b"needle\0binary\n", "left/d.txt": b"hay\n"}


def reads_every_encoding():
    def run(app):
        search_text(app, "*", "needle")
        results_list(app)
        # The two text files in the walk's order (the folder's), each viewed at its match; the
        # binary file is not listed, so a third Down stays on the second.
        expected = {"a-utf16.txt": b"NEEDLE", "b-cp1250.txt": b"needle"}
        seen = []
        for step in range(3):
            if step:
                app.key("Down")
            app.key("F3")
            app.wait_active(r"(a-utf16|b-cp1250)\.txt")
            name = os.path.basename(app.active_title())
            seen.append(name)
            app.wait_idle()
            app.wait_still()

            def selected():
                app.key("ctrl+c")
                return app.clipboard().strip() == expected.get(name)
            app.wait_for(selected, "the match selected in the viewer of %s" % name)
            app.key("Escape")
            app.wait_active("^Search$")
        if sorted(set(seen)) != sorted(expected) or seen[1] != seen[2]:
            raise Failure("the results viewed were %r" % seen)
        app.key("alt+F4")
        app.wait_main()
    return Case("Alt+F7 with a text finds it in UTF-16 and Windows-1250 and skips a binary file",
                run, tree=ENCODINGS)


CASES = [finds_and_views(), reads_every_encoding()]
