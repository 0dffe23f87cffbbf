"""The file search's "containing text" (Alt+F7, Alt+X): the files that hold a text are listed
with their first matching line, and F3 on a result opens the viewer with the match selected."""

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


CASES = [finds_and_views()]
