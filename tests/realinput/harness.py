"""The real-input suite's driver: the built tandrel program, used the way a hand uses it.

Every case starts the program itself under the X server that tests/app/x11session.sh starts
(Xvfb with openbox), with HOME and XDG_* in a temporary folder, a prepared configuration and a
prepared folder tree. Keys and mouse events come from xdotool and go to the window that has the
focus, as a keyboard's and a mouse's do; nothing reaches into the program. What a case checks is
what a user sees or finds: files on disk, the configuration written at exit, window titles,
the clipboard (xclip) and, where nothing else tells, the pixels of the screen.

How to add a case: put a row into the table of its kind in a cases_*.py file beside this one
(each file is one CTest test, realinput.<file>; a new window may get a file of its own with a
CASES list). A row is a Case: a name, the tree and configuration to start with, and run(app),
which presses keys and waits for what should follow (app.wait_active, app.wait_for, ...).
Never sleep for a fixed time to let something happen; wait for the thing itself.

One file by hand (build/test holds the program):
    tests/app/x11session.sh python3 tests/realinput/run.py build/test/bin/tandrel cases_files
    ... cases_files -k F5     (only the cases whose name contains "F5")
"""

import os
import re
import shutil
import signal
import subprocess
import tempfile
import time
from dataclasses import dataclass, field
from typing import Callable, Optional

class _Folder:
    def __repr__(self):
        return "DIR"


DIR = _Folder()  # marks a folder in a tree


class Executable(str):
    """The contents of a file that is made executable (a small program a case stands up)."""

TIMEOUT = 20.0  # seconds any one expected thing may take (sanitizer builds are slow)


class Failure(AssertionError):
    pass


@dataclass
class Case:
    name: str
    run: Callable[["App"], None]
    # Relative path (str or bytes, for names that are not UTF-8) -> contents (str or bytes; an
    # Executable is made executable), or DIR for a folder. "{root}" in a text stands for the
    # case's folder. The panels start on "left" and "right", which always exist.
    tree: dict = field(default_factory=dict)
    # More configuration lines, appended to the default ones (an INI text).
    config: str = ""
    # The program's arguments ("{root}" stands for the case's folder); None starts the left
    # panel on left/ and the right one on right/.
    args: Optional[list] = None
    # More environment for the program ("{root}" stands for the case's folder).
    env: dict = field(default_factory=dict)


def xdotool(*args) -> str:
    return subprocess.run(["xdotool", *map(str, args)], check=True, capture_output=True,
                          text=True).stdout.strip()


def wait_until(condition, what: str, timeout: float = TIMEOUT):
    """Polls condition until it returns a true value, which is returned."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure("timed out waiting for " + what)
        time.sleep(0.03)


def merged_ini(base: str, more: str) -> str:
    """base with the keys of more added or replaced, section by section, in order."""
    sections = {}
    for text in (base, more):
        current = None
        for line in text.splitlines():
            if line.startswith("[") and line.endswith("]"):
                current = sections.setdefault(line, {})
            elif "=" in line and current is not None:
                key, value = line.split("=", 1)
                current[key] = value
    return "".join(name + "\n" + "".join("%s=%s\n" % kv for kv in keys.items())
                   for name, keys in sections.items())


def window_manager_running() -> bool:
    check = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], capture_output=True,
                           text=True).stdout
    return "window id" in check


def screen_bytes() -> tuple:
    """The screen as RGB bytes, with its width and height."""
    geometry = subprocess.run(["xdpyinfo"], capture_output=True, text=True).stdout
    m = re.search(r"dimensions:\s+(\d+)x(\d+)", geometry)
    width, height = int(m.group(1)), int(m.group(2))
    data = subprocess.run(["import", "-window", "root", "-depth", "8", "rgb:-"],
                          check=True, capture_output=True).stdout
    return data, width, height


class App:
    """One run of the program with a home of its own."""

    DEFAULT_CONFIG = (
        "[MainForm]\nWidth=1100\nHeight=720\nTop=0\nLeft=0\n"
        "[Kivalasztott]\nKivalasztottFIL=1\n"
        "[lang]\ntype=1\n"
    )

    def __init__(self, program: str, root: str, case: Case, artifacts: str):
        self.program = os.path.abspath(program)
        self.root = root
        self.case = case
        self.artifacts = artifacts
        self.home = os.path.join(root, "home")
        self.left = os.path.join(root, "left")
        self.right = os.path.join(root, "right")
        self.process = None
        self.window = None
        self.log_path = os.path.join(root, "program.log")
        self.active_side = "left"
        self._rows = None

    # --- set-up ---------------------------------------------------------------------------

    def path(self, relative) -> str:
        if isinstance(relative, bytes):
            return os.fsdecode(os.path.join(os.fsencode(self.root), relative))
        return os.path.join(self.root, relative)

    @property
    def config_path(self) -> str:
        return os.path.join(self.home, ".config", "VELMORA", "vxcmd.ini")

    def prepare(self):
        for folder in ("left", "right", "home/.config/VELMORA", "home/.local/share",
                       "home/.cache", "runtime", "home/Desktop", "home/Documents"):
            os.makedirs(self.path(folder), exist_ok=True)
        os.chmod(self.path("runtime"), 0o700)
        for relative, content in self.case.tree.items():
            full = os.fsencode(self.path(relative))
            if content is DIR:
                os.makedirs(full, exist_ok=True)
                continue
            os.makedirs(os.path.dirname(full), exist_ok=True)
            if isinstance(content, str):
                content = content.replace("{root}", self.root).encode()
            with open(full, "wb") as f:
                f.write(content)
            if isinstance(self.case.tree[relative], Executable):
                os.chmod(full, 0o755)
        with open(self.config_path, "w", encoding="utf-8") as f:
            f.write(merged_ini(self.DEFAULT_CONFIG,
                               self.case.config.replace("{root}", self.root)))

    def environment(self) -> dict:
        env = dict(os.environ)
        env.update({
            "HOME": self.home,
            "XDG_CONFIG_HOME": os.path.join(self.home, ".config"),
            "XDG_DATA_HOME": os.path.join(self.home, ".local", "share"),
            "XDG_CACHE_HOME": os.path.join(self.home, ".cache"),
            "XDG_RUNTIME_DIR": self.path("runtime"),
            "QT_QPA_PLATFORM": "xcb",
            # No terminal, editor or desktop of the machine is started by a case.
            "TERMINAL": "false",
        })
        env.update({k: v.replace("{root}", self.root) for k, v in self.case.env.items()})
        env.pop("WAYLAND_DISPLAY", None)
        env.pop("DBUS_SESSION_BUS_ADDRESS", None)
        return env

    def start(self, args=None):
        """Starts the program and waits until its main window has the focus and shows both
        folders."""
        if args is None:
            args = self.case.args if self.case.args is not None else [self.left, self.right]
        args = [arg.replace("{root}", self.root) for arg in args]
        self._rows = None
        self.active_side = "left"
        log = open(self.log_path, "ab")
        self.process = subprocess.Popen([self.program, *args], env=self.environment(),
                                        stdout=log, stderr=subprocess.STDOUT,
                                        cwd=self.root, start_new_session=True)
        log.close()

        def main_window():
            self.check_running()
            found = subprocess.run(["xdotool", "search", "--onlyvisible", "--all", "--pid",
                                    str(self.program_pid()), "--name", "^Tandrel "],
                                   capture_output=True, text=True).stdout.split()
            return found[0] if found else None

        self.window = wait_until(main_window, "the main window")

        def focused():
            if not window_manager_running():
                raise Failure("no window manager runs on this display")
            return self.active_window() == self.window
        wait_until(focused, "the main window's focus")
        self.wait_still()

    def wait_still(self):
        """Waits until the screen stops changing: the folders are listed and painted."""
        previous = None
        same = 0

        def settled():
            nonlocal previous, same
            now = screen_bytes()[0]
            same = same + 1 if now == previous else 0
            previous = now
            return same >= 2

        wait_until(settled, "the window to settle")

    def check_running(self):
        if self.process.poll() is not None:
            raise Failure("the program ended (status %s): %s" %
                          (self.process.returncode, self.log_tail()))

    def log_tail(self) -> str:
        try:
            with open(self.log_path, "rb") as f:
                return f.read()[-4000:].decode(errors="replace")
        except OSError:
            return ""

    # --- keys and mouse -------------------------------------------------------------------

    def key(self, *keys):
        """Presses keys (xdotool names: "F5", "shift+F6", "Return") on the focused window."""
        self.check_running()
        xdotool("key", "--clearmodifiers", "--delay", "40", *keys)

    def type(self, text: str):
        self.check_running()
        xdotool("type", "--clearmodifiers", "--delay", "20", text)

    def active_window(self) -> str:
        result = subprocess.run(["xdotool", "getactivewindow"], capture_output=True, text=True)
        return result.stdout.strip()

    def active_title(self) -> str:
        result = subprocess.run(["xdotool", "getactivewindow", "getwindowname"],
                                capture_output=True, text=True)
        return result.stdout.strip()

    def wait_active(self, title: str) -> str:
        """Waits until a window whose title matches the regular expression has the focus."""
        def found():
            self.check_running()
            return re.search(title, self.active_title()) is not None
        wait_until(found, "a window titled /%s/ to have the focus (it is %r)" %
                   (title, self.active_title()))
        return self.active_window()

    def wait_main(self):
        """Waits until the main window has the focus again."""
        def back():
            self.check_running()
            return self.active_window() == self.window
        wait_until(back, "the main window's focus (%r has it)" % self.active_title())

    def switch_panel(self):
        self.key("Tab")
        self.active_side = "right" if self.active_side == "left" else "left"

    # --- rows -----------------------------------------------------------------------------

    def listing(self, side: str) -> list:
        """The rows the panel shows, as a user reads them: [..], folders, then files."""
        folder = self.left if side == "left" else self.right
        names = os.listdir(os.fsencode(folder))
        folders = sorted((n for n in names if os.path.isdir(os.path.join(os.fsencode(folder), n))),
                         key=lambda n: n.lower())
        files = sorted((n for n in names
                        if not os.path.isdir(os.path.join(os.fsencode(folder), n))),
                       key=lambda n: n.lower())
        return [b".."] + folders + files

    def row_of(self, side: str, name) -> int:
        rows = self.listing(side)
        wanted = os.fsencode(name)
        if wanted not in rows:
            raise Failure("%r is not in the %s folder" % (name, side))
        return rows.index(wanted)

    def cursor_to(self, name):
        """Puts the active panel's cursor on name: Home, then Down as often as needed."""
        row = self.row_of(self.active_side, name)
        self.key("Home", *(["Down"] * row))

    def mark(self, *names):
        """Marks names in the active panel with Insert."""
        for name in names:
            self.cursor_to(name)
            self.key("Insert")

    def geometry(self, window: Optional[str] = None) -> tuple:
        """A window's inside on the screen (the main window's unless given): x, y, width,
        height."""
        info = subprocess.run(["xwininfo", "-id", window or self.window], check=True,
                              capture_output=True, text=True).stdout
        value = lambda label: int(re.search(label + r":\s+(-?\d+)", info).group(1))
        return (value("Absolute upper-left X"), value("Absolute upper-left Y"), value("Width"),
                value("Height"))

    def active_point(self, across: float, down: float) -> tuple:
        """A point of the window that has the focus, as fractions of its width and height."""
        x, y, width, height = self.geometry(self.active_window())
        return (x + int(width * across), y + int(height * down))

    def button_rows(self) -> list:
        """The rows of buttons (and fields) of the window that has the focus, top to bottom,
        as the screen shows them: for each row, the middles of its buttons left to right.
        A button is a stretch of 30 or more pixels that differ from the window's own colour
        (at its left edge) on a line through the row."""
        x, y, width, height = self.geometry(self.active_window())
        data, screen_width, screen_height = screen_bytes()

        def runs_on(row):
            start = (row * screen_width + x) * 3
            pixels = [data[start + i * 3:start + i * 3 + 3] for i in range(width)]
            background = pixels[1]
            runs, begin = [], None
            for i, pixel in enumerate(pixels + [background]):
                if pixel != background and begin is None:
                    begin = i
                elif pixel == background and begin is not None:
                    if i - begin >= 30:
                        runs.append((x + begin, x + i))
                    begin = None
            return runs

        rows, band = [], []

        def close_band():
            if len(band) >= 8:
                middle = band[len(band) // 2]
                rows.append([((m + n) // 2, middle[0]) for m, n in middle[1]])
            band.clear()

        for row in range(y, min(y + height, screen_height)):
            runs = runs_on(row)
            same = band and len(runs) == len(band[-1][1]) and all(
                abs(a[0] - b[0]) <= 2 and abs(a[1] - b[1]) <= 2 for a, b in zip(runs, band[-1][1]))
            if not same:
                close_band()
            if len(runs) >= 2:
                band.append((row, runs))
        close_band()
        return rows

    def column_runs(self, window: str, column: int) -> list:
        """Where a line down the window at screen column x crosses something drawn over the
        window's own (most common) colour: (top, height) of each stretch, top to bottom."""
        _, y, _, height = self.geometry(window)
        data, screen_width, screen_height = screen_bytes()
        pixels = [data[(row * screen_width + column) * 3:(row * screen_width + column) * 3 + 3]
                  for row in range(y, min(y + height, screen_height))]
        background = max(set(pixels), key=pixels.count)
        runs, begin = [], None
        for offset, pixel in enumerate(pixels + [background]):
            if pixel != background and begin is None:
                begin = offset
            elif pixel == background and begin is not None:
                runs.append((y + begin, offset - begin))
                begin = None
        return runs

    def column_buttons(self, across: float) -> list:
        """The middles of the buttons that a line down the window that has the focus crosses
        at across (a fraction of its width), top to bottom."""
        window = self.active_window()
        x, _, width, _ = self.geometry(window)
        column = x + int(width * across)
        return [(column, top + size // 2) for top, size in self.column_runs(window, column)
                if size >= 12]

    def bottom_buttons(self, count: int) -> list:
        """The middles of the lowest row of count buttons of the window that has the focus."""
        for row in reversed(self.button_rows()):
            if len(row) == count:
                return row
        raise Failure("no row of %d buttons in %r" % (count, self.active_title()))

    def command_line_point(self) -> tuple:
        """The middle of the command-line box, the last row above the function buttons."""
        x, y, width, height = self.geometry()
        return (x + width * 3 // 5, y + height - 37)

    STRIP = ("attributes", "zip", "checksum", "console", "encryption")

    def strip_button_point(self, name: str) -> tuple:
        """The middle of a button of the narrow strip between the panels ("A", "Z/U", "Cf",
        "I/O", "E/D" from the top), found where the screen shows them."""
        x, y, width, height = self.geometry()
        column = x + width // 2 + 25
        runs = self.column_runs(self.window, column)
        # The buttons: the first five runs in a row of one height (toolbar icons above them
        # cross the column too).
        for i in range(len(runs) - len(self.STRIP) + 1):
            group = runs[i:i + len(self.STRIP)]
            if group[0][1] >= 12 and all(abs(r[1] - group[0][1]) <= 1 for r in group):
                top, size = group[self.STRIP.index(name)]
                return (column, top + size // 2)
        raise Failure("the strip between the panels shows no buttons: %r" % runs)

    def row_point(self, side: str, row: int) -> tuple:
        """Screen coordinates of the middle of a row's name in a panel, found from what the
        screen shows: the cursor drawn on the first row and on the last (measured once, in the
        panel with more rows; both lists have the same rows' height and top)."""
        if self._rows is None or not self._rows:
            self._rows = self._measure_rows()
        top, pitch = self._rows
        wx, _, ww, _ = self.geometry()
        # In the name column: the tool strip stands between the halves of the window.
        x = wx + (40 if side == "left" else ww // 2 + 100)
        return (x, top + row * pitch + pitch // 2)

    def _measure_rows(self) -> tuple:
        side = max(("left", "right"), key=lambda s: len(self.listing(s)))
        count = len(self.listing(side))
        if count < 3:
            raise Failure("finding the rows on the screen needs a panel of three rows")
        back = self.active_side
        if side != self.active_side:
            self.switch_panel()
        wx, wy, ww, _ = self.geometry()
        x0 = wx if side == "left" else wx + ww // 2
        x1 = wx + ww // 2 if side == "left" else wx + ww
        self.key("End")
        self.wait_still()
        last, width, height = screen_bytes()
        self.key("Home")
        self.wait_still()
        first = screen_bytes()[0]
        bands = []
        for y in range(wy, height):
            start = (y * width + x0) * 3
            end = (y * width + x1) * 3
            if first[start:end] != last[start:end]:
                if bands and bands[-1][1] == y - 1:
                    bands[-1][1] = y
                else:
                    bands.append([y, y])
        if back != self.active_side:
            self.switch_panel()
        # The cursor's two places: bands of one height, the last (count - 1) rows below the
        # first. Other things may have changed meanwhile (the free space of the drive).
        for i, (top, bottom) in enumerate(bands):
            height_i = bottom - top + 1
            for other_top, other_bottom in bands[i + 1:]:
                pitch = (other_top - top) / (count - 1)
                if abs(other_bottom - other_top + 1 - height_i) <= 1 and abs(pitch - height_i) <= 2:
                    return (top, int(round(pitch)))
        raise Failure("could not see the cursor move in the %s panel: %r" % (side, bands))

    def program_pid(self) -> int:
        """The process of the program's windows: the started process runs the program in a
        child and waits for it."""
        try:
            with open("/proc/%d/task/%d/children" % (self.process.pid, self.process.pid)) as f:
                children = f.read().split()
        except OSError:
            children = []
        return int(children[0]) if children else self.process.pid

    def cpu_time(self) -> int:
        with open("/proc/%d/stat" % self.program_pid()) as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return int(fields[11]) + int(fields[12])  # utime + stime of all threads

    def wait_idle(self):
        """Waits until the program has handled what it was sent: its CPU time stands still."""
        readings = []

        def idle():
            self.check_running()
            readings.append(self.cpu_time())
            return len(readings) >= 3 and readings[-1] == readings[-3]
        wait_until(idle, "the program to become idle")

    def drag(self, start: tuple, end: tuple):
        """Presses the left button at start, moves in steps to end and lets go, as a hand
        does, each step once the program has handled the one before (a drag begins after the
        pointer has moved, and the drop target learns where it is from the moves)."""
        (x0, y0), (x1, y1) = start, end
        xdotool("mousemove", x0, y0)
        self.wait_idle()
        xdotool("mousedown", "1")
        self.wait_idle()
        for i in range(1, 6):
            xdotool("mousemove", x0 + (x1 - x0) * i // 5, y0 + (y1 - y0) * i // 5)
            self.wait_idle()
        xdotool("mousemove", x1 + 3, y1 + 3)
        self.wait_idle()
        xdotool("mouseup", "1")

    def click(self, point: tuple, button: int = 1):
        self.check_running()
        xdotool("mousemove", point[0], point[1], "click", button)

    # --- what a user finds ----------------------------------------------------------------

    def wait_for(self, condition, what: str, timeout: float = TIMEOUT):
        def check():
            self.check_running()
            return condition()
        return wait_until(check, what, timeout)

    def wait_file(self, relative, content=None):
        full = self.path(relative)

        def there():
            if not os.path.lexists(full):
                return False
            if content is None:
                return True
            with open(full, "rb") as f:
                data = f.read()
            return data == (content.encode() if isinstance(content, str) else content)
        self.wait_for(there, "%r%s" % (relative, "" if content is None else " with its content"))

    def wait_gone(self, relative):
        full = self.path(relative)
        self.wait_for(lambda: not os.path.lexists(full), "%r to go away" % (relative,))

    def exists(self, relative) -> bool:
        return os.path.lexists(self.path(relative))

    def clipboard(self, target: str = "text/plain") -> bytes:
        return subprocess.run(["xclip", "-o", "-selection", "clipboard", "-t", target],
                              capture_output=True, timeout=10).stdout

    def screenshot(self, name: str) -> str:
        os.makedirs(self.artifacts, exist_ok=True)
        target = os.path.join(self.artifacts, re.sub(r"[^A-Za-z0-9_.-]+", "_", name) + ".png")
        subprocess.run(["import", "-window", "root", target], capture_output=True)
        return target

    def quit(self) -> str:
        """Alt+F4 on the main window; waits for the program to end with status 0 and returns
        the configuration it wrote."""
        self.wait_main()
        self.key("alt+F4")
        wait_until(lambda: self.process.poll() is not None or self.main_thread_ended(),
                   "the program to end after Alt+F4 (%r has the focus)" % self.active_title())
        status = self.process.poll()
        # A thread held by a file system that does not answer (another test's mount) keeps
        # the process from being reaped; its main thread has ended, which is what a user sees.
        if status is not None and status != 0:
            raise Failure("the program ended with status %d: %s" % (status, self.log_tail()))
        self.process = None
        return self.read_config()

    def main_thread_ended(self) -> bool:
        try:
            with open("/proc/%d/stat" % self.process.pid) as f:
                return f.read().rsplit(")", 1)[1].split()[0] in ("Z", "X")
        except OSError:
            return True

    def read_config(self) -> str:
        with open(self.config_path, encoding="utf-8") as f:
            return f.read()

    def config_value(self, section: str, key: str) -> Optional[str]:
        """A value of the written configuration (names compared without regard to case)."""
        current = None
        for line in self.read_config().splitlines():
            if line.startswith("[") and line.endswith("]"):
                current = line[1:-1].lower()
            elif current == section.lower() and "=" in line:
                k, v = line.split("=", 1)
                if k.lower() == key.lower():
                    return v
        return None

    def stop(self):
        """Ends the program if a case left it running (after a failure)."""
        if self.process is not None and self.process.poll() is None:
            try:
                os.killpg(self.process.pid, signal.SIGKILL)
                self.process.wait(timeout=10)
            except (OSError, subprocess.TimeoutExpired):
                pass  # held in the kernel; it is reaped once it lets go
        self.process = None


def make_root() -> str:
    return tempfile.mkdtemp(prefix="tandrel-realinput-")


def remove_root(root: str):
    shutil.rmtree(root, ignore_errors=True)
