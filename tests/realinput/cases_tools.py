"""The tools toolbar, the console's own-window programs and a few small things a user meets on
the way: a button whose programs are missing says so, a program that fails in the terminal
leaves its message readable until a key, a text editor that needs a terminal gets one, and
what the main window's boxes and dialogs show.

The program runs with a PATH of the case's own (bin/ below its folder), so what is installed
is what the case puts there: sh and the tools of the hold-the-window wrapper, a stand-in
terminal ($TERMINAL) that writes down what it was asked to run, and whatever a case adds.
"""

import os
import shutil
import threading

from harness import Case, Executable, Failure

# The programs the terminal's wrapper uses; nothing else of the machine is on PATH.
SYSTEM = ("sh", "stty", "dd", "printf")

# A terminal that runs what it is given with its keyboard on a pipe ({root}/keys) and its
# screen in a file ({root}/terminal.out); the status it ends with goes to terminal.status.
TERMINAL = Executable(
    "#!/bin/sh\n"
    "printf '%s\\n' \"$@\" > {root}/terminal.args\n"
    "[ \"$1\" = -e ] && shift\n"
    "\"$@\" < {root}/keys > {root}/terminal.out 2>&1\n"
    "echo $? > {root}/terminal.status\n")

ENV = {"PATH": "{root}/bin", "TERMINAL": "{root}/bin/term"}


def tree(extra=None):
    files = {"bin/term": TERMINAL, "left/a.txt": "alpha", "left/b.txt": "bravo"}
    files.update(extra or {})
    return files


def install_system(app):
    for program in SYSTEM:
        found = shutil.which(program, path="/usr/bin:/bin")
        if found:
            os.symlink(found, app.path("bin/" + program))
    os.mkfifo(app.path("keys"))


def tool_point(app, index: int) -> tuple:
    """The middle of a toolbar button (0 is the first), 40 pixels wide, under the menu bar."""
    x, y, _, _ = app.geometry()
    return (x + 25 + 41 * index, y + 45)


def message_box(app, over=None):
    """Waits for a message box over the window (the main window unless given), which Enter
    then closes. (Its text is checked by the unit tests: a message box cannot be read from
    outside on X11.)"""
    owner = over or app.window
    app.wait_for(lambda: app.active_window() != owner, "a message box")
    box = app.active_window()
    app.wait_still()
    title = app.active_title()
    if title != "Tandrel":
        raise Failure("the window %r came instead of a message box" % title)
    app.key("Return")
    app.wait_for(lambda: app.active_window() != box, "the message box to close")
    app.wait_for(lambda: app.active_window() == owner, "the window under the message box")


# (button, its place on the toolbar): with nothing of theirs installed these started a
# terminal whose shell only said "not found" and closed at once.
MISSING = [
    ("DateTimeToolButton", 4),
    ("TuzfalToolButton", 13),
    ("DirectXToolButton", 22),
    ("SysToolButton", 23),
    ("RendszerToolButton", 24),
]


def missing_case(button, index):
    def run(app):
        install_system(app)
        app.click(tool_point(app, index))
        message_box(app)
        if os.path.exists(app.path("terminal.args")):
            raise Failure("a terminal was started")
    return Case("%s with none of its programs installed says which it tried" % button, run,
                tree=tree(), env=ENV)


def failing_tool(app):
    """Services: systemctl fails at once; its message stays until a key is pressed."""
    install_system(app)
    with open(app.path("bin/systemctl"), "w") as f:
        f.write("#!/bin/sh\necho 'System has not been booted with systemd.' >&2\nexit 1\n")
    os.chmod(app.path("bin/systemctl"), 0o755)
    keys = {}
    # Opening the keyboard's pipe waits for the terminal to read it; if none ever comes, the
    # thread must not keep the suite from ending.
    opener = threading.Thread(target=lambda: keys.update(fd=os.open(app.path("keys"),
                                                                     os.O_WRONLY)),
                              daemon=True)
    opener.start()
    app.click(tool_point(app, 20))
    opener.join(timeout=20)
    if "fd" not in keys:
        raise Failure("no terminal took the keyboard")
    try:
        def shown():
            try:
                with open(app.path("terminal.out"), encoding="utf-8") as f:
                    return "Press a key to close this window." in f.read()
            except OSError:
                return False
        app.wait_for(shown, "the terminal to ask for a key")
        with open(app.path("terminal.out"), encoding="utf-8") as f:
            screen = f.read()
        if "not been booted" not in screen or "[exit status 1]" not in screen:
            raise Failure("the terminal showed %r" % screen)
        if os.path.exists(app.path("terminal.status")):
            raise Failure("the terminal closed before a key was pressed")
        os.write(keys["fd"], b"x")
    finally:
        os.close(keys["fd"])
    app.wait_file("terminal.status", "1\n")


def terminal_editor(app):
    """The text editor button: the default application for text files asks for a terminal
    (Terminal=true, as vim's does), so it starts in one."""
    install_system(app)
    app.click(tool_point(app, 10))
    app.wait_file("terminal.args")
    with open(app.path("terminal.args"), encoding="utf-8") as f:
        args = f.read().split("\n")
    if app.path("bin/tandrel-editor") not in args:
        raise Failure("the terminal was asked to run %r" % args)
    # The editor ends at once: the terminal closes without waiting for a key.
    with os.fdopen(os.open(app.path("keys"), os.O_WRONLY), "wb"):
        pass
    app.wait_file("terminal.status", "0\n")
    app.wait_file("edited.txt")


EDITOR = {
    "bin/tandrel-editor": Executable("#!/bin/sh\n: > {root}/edited.txt\n"),
    "home/.local/share/applications/tandrel-editor.desktop":
        "[Desktop Entry]\nType=Application\nName=Terminal editor\n"
        "Exec={root}/bin/tandrel-editor %F\nTerminal=true\nMimeType=text/plain;\n",
    "home/.config/mimeapps.list": "[Default Applications]\ntext/plain=tandrel-editor.desktop\n",
}


def console_sftp(app):
    """The console: "sftp" counts as "ftp", which is not installed: it says so instead of
    opening a terminal that closes at once."""
    install_system(app)
    app.click(app.strip_button_point("console"))
    app.wait_for(lambda: app.active_window() != app.window, "the console window")
    console = app.active_window()
    app.wait_still()
    app.type("sftp user@example.org")
    app.key("Return")
    message_box(app, over=console)
    app.key("alt+F4")
    app.wait_main()
    if os.path.exists(app.path("terminal.args")):
        raise Failure("a terminal was started")


def run_as_administrator_on_a_document(app):
    """Run as administrator, from the list's menu, on a text file: it says why nothing runs."""
    app.cursor_to("a.txt")
    app.key("Menu")
    app.wait_still()
    # Properties, View, Rename, Copy, Move, New folder, Delete, Edit, Associate, then it.
    app.key(*(["Down"] * 10), "Return")
    message_box(app)


def new_folder_title(app):
    """F7: the dialog is wide enough for its whole title."""
    app.key("F7")
    dialog = app.wait_active("^Create new folder$")
    width = app.geometry(dialog)[2]
    if width < 250:
        raise Failure("the dialog is %d pixels wide: its title is cut" % width)
    app.key("Escape")
    app.wait_main()


def filter_box_shows_star(app):
    """A stored mask list without "*": the list shows every file, and so does the box."""
    x, y, width, _ = app.geometry()
    app.click((x + width // 2 - 95, y + 164))
    app.key("ctrl+a", "ctrl+c")
    shown = app.wait_for(app.clipboard, "the filter box's text on the clipboard")
    if shown != b"*":
        raise Failure("the filter box shows %r" % shown)
    app.key("Tab")


def viewer_font_dialog(app):
    """F3, then the viewer's Font menu: the font chooser with Apply and sizes 6 to 16 (the
    panels' own, titled "Font"), not the system's, which opened on "Oblique"."""
    app.cursor_to("a.txt")
    app.key("F3")
    viewer = app.wait_active("a\\.txt")
    app.wait_still()
    x, y, _, _ = app.geometry(viewer)
    app.click((x + 190, y + 10))
    app.wait_active("^Font$")
    app.key("Escape")
    app.wait_for(lambda: app.active_window() == viewer, "the viewer again")
    app.key("Escape")
    app.wait_main()


def console_font_dialog(app):
    """The console's Font button: the same chooser, with the colour of the text."""
    app.click(app.strip_button_point("console"))
    app.wait_for(lambda: app.active_window() != app.window, "the console window")
    console = app.active_window()
    app.wait_still()
    app.click(app.active_point(0.97, 0.728))
    app.wait_active("^Font$")
    app.key("Escape")
    app.wait_for(lambda: app.active_window() == console, "the console window again")
    app.key("alt+F4")
    app.wait_main()


CASES = ([missing_case(*row) for row in MISSING] + [
    Case("a terminal tool that fails keeps its message until a key", failing_tool,
         tree=tree(), env=ENV),
    Case("the text editor button starts a terminal editor in the terminal", terminal_editor,
         tree=tree(EDITOR), env=ENV),
    Case("sftp in the console without ftp installed says so", console_sftp, tree=tree(),
         env=ENV),
    Case("Run as administrator on a document says only programs run",
         run_as_administrator_on_a_document, tree=tree()),
    Case("the new-folder dialog shows its whole title", new_folder_title, tree=tree()),
    Case("the filter box shows the * the listing uses", filter_box_shows_star, tree=tree(),
         config="[FILTER]\n*.TXT=0\n*.log=1\n"),
    Case("the viewer's font menu opens the font chooser with Apply", viewer_font_dialog,
         tree=tree()),
    Case("the console's Font button opens the font chooser", console_font_dialog, tree=tree()),
])
