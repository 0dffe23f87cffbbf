"""The command-line box under the panels, the console window ("I/O") and the terminal of the
Commands menu: a command typed and run by its key, and what it left behind."""

import os

from harness import Case, Executable, Failure

TREE = {"left/a.txt": "alpha", "left/b.txt": "bravo", "right/r.txt": "romeo"}

# An application for text files that writes down what it was given.
OPENER = {
    "open.sh": Executable("#!/bin/sh\nprintf '%s\\n' \"$1\" > {root}/opened.txt\n"),
    "home/.local/share/applications/open.desktop":
        "[Desktop Entry]\nType=Application\nName=Open\nExec={root}/open.sh %f\n"
        "Terminal=false\nMimeType=text/plain;\n",
    "home/.config/mimeapps.list": "[Default Applications]\ntext/plain=open.desktop\n",
}

# (name, panel that is active, the text typed, the key that runs it, the file that appears and
#  what it holds)
COMMAND_LINE = [
    ("Enter in the command line runs the command in the active panel's folder", "left",
     "echo typed > made.txt", "Return", "left/made.txt", "typed\n"),
    ("keypad Enter in the command line runs the command", "right",
     "echo keypad > made.txt", "KP_Enter", "right/made.txt", "keypad\n"),
    ("Enter on the name of a file in the folder opens it with its application", "left",
     "b.txt", "Return", "opened.txt", "{left}/b.txt\n"),
]


def command_line_case(name, side, text, key, made, content):
    def run(app):
        if side != app.active_side:
            app.switch_panel()
        app.click(app.command_line_point())
        app.key("ctrl+a")
        app.type(text)
        app.key(key)
        app.wait_file(made, content.replace("{left}", app.left))
    return Case(name, run, tree=dict(TREE, **OPENER))


def console_window_case():
    """The I/O button opens the console window; a command typed on its first line runs by
    Enter and its output can be copied out; Alt+F4 closes it."""
    def run(app):
        app.click(app.strip_button_point("console"))
        app.wait_for(lambda: app.active_window() != app.window, "the console window")
        app.wait_still()
        # The output is the shell's, not the typed text: the sum is worked out.
        app.type("echo console-$((6*7))")
        app.key("Return")

        def output():
            # Below the command, in the output.
            app.click(app.active_point(0.5, 0.3))
            app.key("ctrl+a", "ctrl+c")
            return b"console-42" in app.clipboard()
        app.wait_for(output, "the command's output in the console window")
        app.key("alt+F4")
        app.wait_main()
    return Case("the console window runs a typed command and shows its output", run, tree=TREE)


def terminal_case():
    """Commands > Open command prompt starts the terminal in the active panel's folder."""
    def run(app):
        app.switch_panel()
        app.key("alt+c")
        app.wait_still()
        # Search, Picture search, Open command prompt.
        app.key("Down", "Down", "Return")
        app.wait_file("terminal.txt")
        with open(app.path("terminal.txt"), encoding="utf-8") as f:
            folder = f.read().strip()
        if os.path.realpath(folder) != os.path.realpath(app.right):
            raise Failure("the terminal started in %r" % folder)
    return Case("Open command prompt starts the terminal in the active panel's folder", run,
                tree=dict(TREE, **{"terminal.sh": Executable(
                    "#!/bin/sh\npwd > {root}/terminal.txt\n")}),
                env={"TERMINAL": "{root}/terminal.sh"})


CASES = ([command_line_case(*row) for row in COMMAND_LINE] +
         [console_window_case(), terminal_case()])
