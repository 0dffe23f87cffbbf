"""Multi-rename (Ctrl+M) by its keys: the marked files get the names a mask gives them, Undo
(Alt+U) takes them back, a counter running down swaps names through a temporary one, and a new
name that another file has already renames nothing."""

import os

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


def swaps_names_in_a_cycle():
    def run(app):
        open_window(app, "a.txt", "b.txt", "c.dat")
        # The counter's boxes are seven Tabs on from the name mask. Counting down from 2:
        # a.txt -> 2.txt, b.txt -> 1.txt, c.dat -> 0.txt.
        app.type("[C]")
        app.key("Tab", "ctrl+a")
        app.type("txt")
        app.key(*(["Tab"] * 6))
        app.key("ctrl+a", "2", "Tab", "ctrl+a", "minus", "1")
        app.wait_idle()
        app.key("Return")
        app.wait_file("left/2.txt", "alpha")
        app.wait_file("left/1.txt", "bravo")
        app.wait_file("left/0.txt", "charlie")
        app.wait_idle()
        # Counting up from 1 now swaps 2.txt and 1.txt, a cycle, and 0.txt becomes 3.txt.
        app.key("ctrl+a", "1", "shift+Tab", "ctrl+a", "1")
        app.wait_idle()
        app.key("Return")
        app.wait_file("left/1.txt", "alpha")
        app.wait_file("left/2.txt", "bravo")
        app.wait_file("left/3.txt", "charlie")
        app.wait_idle()
        names = sorted(os.listdir(app.path("left")))
        if names != ["1.txt", "2.txt", "3.txt", "taken.txt"]:
            raise Failure("the folder holds %r" % names)
        app.key("Escape")
        app.wait_main()
    return Case("Ctrl+M with counters renames a chain, then a cycle, and leaves no temporary "
                "name", run, tree=TREE)


CASES = [renames_and_undoes(), refuses_a_taken_name(), swaps_names_in_a_cycle()]
