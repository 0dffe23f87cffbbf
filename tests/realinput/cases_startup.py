"""What the program shows when it starts and what it keeps at exit: the tabs it restores, the
row the cursor starts on, a file named on the command line, and a panel whose folder is
deleted by another program while it is shown."""

import shutil

from harness import DIR, Case, Failure

FILES = {"left/a.txt": "alpha", "left/b.txt": "bravo", "left/c.txt": "charlie"}


def expect_value(app, section, key, expected):
    value = app.config_value(section, key)
    if value is None or value.rstrip("/") != expected.rstrip("/"):
        raise Failure("[%s] %s is %r, not %r" % (section, key, value, expected))


def tabs_case():
    """Tabs A, B and C with B active and A deleted since: B and C come back and are kept."""
    def run(app):
        app.quit()
        keys = [line.split("=", 1)[0] for line in section(app.read_config(), "balfilefulek")]
        if [k.rstrip("/") for k in keys] != [app.path("tabs/b"), app.path("tabs/c")]:
            raise Failure("the tabs written are %r" % keys)
        expect_value(app, "F1ActPage", "BPC", "0")
    return Case("restored tabs keep every tab when one before the active one was deleted", run,
                tree={"tabs/b": DIR, "tabs/c": DIR, "left/a.txt": "alpha"},
                config="[MainForm]\nBalDirectory={root}/tabs/b\nJobbDirectory={root}/right\n"
                       "[balfilefulek]\n{root}/tabs/a=0\n{root}/tabs/b=1\n{root}/tabs/c=2\n"
                       "[F1ActPage]\nBPC=1\n",
                args=[])


def section(text, name):
    lines, inside = [], False
    for line in text.splitlines():
        if line.startswith("["):
            inside = line[1:-1].lower() == name.lower()
        elif inside and "=" in line:
            lines.append(line)
    return lines


def parent_row_case():
    """The cursor left on [..] is on [..] after a restart: F3 there shows the folder's
    properties, not a file."""
    def run(app):
        app.key("Home")
        app.quit()
        app.start([])
        app.key("F3")
        app.wait_active("^Properties of left$")
        app.key("Escape")
        app.wait_main()
    return Case("the cursor left on [..] is on [..] after a restart", run, tree=FILES,
                config="[MainForm]\nBalDirectory={root}/left\nJobbDirectory={root}/right\n")


def command_line_file_case():
    """tandrel FILE: the folder that holds it, with the cursor on it (F3 views it)."""
    def run(app):
        app.key("F3")
        app.wait_active("^" + app.path("left/b.txt") + "$")
        app.key("Escape")
        app.wait_main()
    return Case("a file named on the command line gets the cursor", run, tree=FILES,
                args=["{root}/left/b.txt"])


def deleted_folder_case():
    """The panel shows left/one/two/three; another program deletes left/one/two with what is
    in it: the panel goes to left/one, the nearest folder that is left."""
    def run(app):
        shutil.rmtree(app.path("left/one/two"))
        app.wait_idle()
        app.wait_still()
        app.quit()
        expect_value(app, "MainForm", "BalDirectory", app.path("left/one"))
    return Case("a panel whose folder is deleted from outside goes to the nearest one left", run,
                tree={"left/one/two/three/x.txt": "x", "left/one/keep.txt": "k"},
                args=["{root}/left/one/two/three", "{root}/right"])


CASES = [tabs_case(), parent_row_case(), command_line_file_case(), deleted_folder_case()]
