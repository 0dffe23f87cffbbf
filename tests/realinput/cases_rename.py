"""Multi-rename (Ctrl+M) by its keys: the marked files get the names a mask gives them, Undo
(Alt+U) takes them back, and a new name that another file has already renames nothing."""

from harness import Case, Failure

TREE = {"left/a.txt": "alpha", "left/b.txt": "bravo", "left/c.dat": "charlie",
        "left/taken.txt": "taken"}


def open_window(app, *names):
    app.mark(*names)
    app.key("ctrl+m")
    app.wait_active("^Multi-rename$")
    app.wait_still()


def renames_and_undoes():
    def run(app):
        open_window(app, "a.txt", "b.txt")
        # The name mask has the focus with its text selected: typing replaces it.
        app.type("pic[C]")
        app.key("Return")
        app.wait_file("left/pic1.txt", "alpha")
        app.wait_file("left/pic2.txt", "bravo")
        app.wait_gone("left/a.txt")
        if not app.exists("left/c.dat"):
            raise Failure("c.dat was not marked but is gone")
        app.wait_idle()
        app.key("alt+u")
        app.wait_file("left/a.txt", "alpha")
        app.wait_file("left/b.txt", "bravo")
        app.wait_gone("left/pic1.txt")
        app.key("Escape")
        app.wait_main()
    return Case("Ctrl+M with a mask renames the marked files; Alt+U undoes it", run, tree=TREE)


def refuses_a_taken_name():
    def run(app):
        open_window(app, "a.txt")
        app.type("taken")
        app.wait_idle()
        app.key("Return")
        app.wait_idle()
        app.key("Escape")
        app.wait_main()
        app.wait_file("left/a.txt", "alpha")
        app.wait_file("left/taken.txt", "taken")
    return Case("Ctrl+M onto a name another file has renames nothing", run, tree=TREE)


CASES = [renames_and_undoes(), refuses_a_taken_name()]
