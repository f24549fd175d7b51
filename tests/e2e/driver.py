"""Drives the real editor from outside, as a person or an assistive tool
does: a display and a session bus of its own, the accessibility tree
(AT-SPI) to find controls by role and name, xdotool where the tree cannot
reach, and screenshots read back by ffmpeg.

Every wait is bounded and waits for a condition, never for time alone.
"""

import os
import shutil
import signal
import subprocess
import tempfile
import time

import pyatspi


class DriverError(AssertionError):
    pass


def wait_for(condition, timeout, what, interval=0.25):
    """Calls `condition` until it answers something true; returns it."""
    deadline = time.monotonic() + timeout
    last_error = None
    while time.monotonic() < deadline:
        try:
            value = condition()
            if value:
                return value
        except Exception as error:  # the tree changes under our feet
            last_error = error
        time.sleep(interval)
    raise DriverError(f"timed out after {timeout} s waiting for {what}"
                      + (f" (last error: {last_error})" if last_error else ""))


class Display:
    """A private X server: nothing else draws on it."""

    def __init__(self, width=1600, height=1000):
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{width}x{height}x24", "-nolisten", "tcp"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as numbers:
            number = numbers.readline().strip()
        if not number:
            raise DriverError("Xvfb did not start")
        self.name = f":{number}"
        self.width, self.height = width, height

    def screenshot(self, path):
        subprocess.run(["ffmpeg", "-v", "error", "-y", "-f", "x11grab", "-video_size",
                        f"{self.width}x{self.height}", "-i", self.name, "-frames:v", "1", path],
                       check=True, timeout=30)
        return path

    def stop(self):
        self.process.terminate()
        try:
            self.process.wait(10)
        except subprocess.TimeoutExpired:
            self.process.kill()


def xdotool(display, *arguments):
    env = dict(os.environ, DISPLAY=display.name)
    return subprocess.run(["xdotool", *map(str, arguments)], env=env, check=True, timeout=30,
                          capture_output=True, text=True).stdout


class Home:
    """A fresh home folder with its XDG folders."""

    def __init__(self, parent):
        self.path = tempfile.mkdtemp(prefix="home-", dir=parent)
        for sub in (".config", ".local/share", ".cache", "Music", "Movies", "Documents"):
            os.makedirs(os.path.join(self.path, sub), exist_ok=True)
        self.runtime = os.path.join(self.path, ".runtime")
        os.makedirs(self.runtime, mode=0o700, exist_ok=True)

    def environment(self, display):
        env = dict(os.environ)
        env.update({
            "HOME": self.path,
            "XDG_CONFIG_HOME": os.path.join(self.path, ".config"),
            "XDG_DATA_HOME": os.path.join(self.path, ".local/share"),
            "XDG_CACHE_HOME": os.path.join(self.path, ".cache"),
            # A runtime folder of its own, and no sound server: the editor
            # plays into nothing at once instead of looking for (or
            # starting) one that other tests share.
            "XDG_RUNTIME_DIR": self.runtime,
            "PULSE_SERVER": "unix:" + os.path.join(self.runtime, "no-sound-server"),
            "DISPLAY": display.name,
            "QT_QPA_PLATFORM": "xcb",
            "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
            "QT_ACCESSIBILITY": "1",
            "LC_ALL": "C.UTF-8",
        })
        env.pop("WAYLAND_DISPLAY", None)
        return env


class Editor:
    """One running `quiblet`."""

    def __init__(self, program, home, display, log_path, arguments=()):
        self.display = display
        self.home = home
        self.log = open(log_path, "ab")
        self.process = subprocess.Popen([program, *arguments], env=home.environment(display),
                                        stdout=self.log, stderr=subprocess.STDOUT)
        self.app = None

    def application(self, timeout=20):
        """The editor's application on the accessibility bus, looked up once
        (every later search starts from it without asking the registry)."""
        def find():
            desktop = pyatspi.Registry.getDesktop(0)
            for i in range(desktop.childCount):
                app = desktop.getChildAtIndex(i)
                if app is not None and app.get_process_id() == self.process.pid:
                    return app
            return None
        if self.app is None:
            self.app = wait_for(find, timeout, "the editor on the accessibility bus")
        return self.app

    def frame(self, timeout=20, name="Quiblet"):
        def find():
            app = self.application(timeout)
            for i in range(app.childCount):
                child = app.getChildAtIndex(i)
                if child is not None and child.getRoleName() == "frame" and name in (child.name or ""):
                    if child.getState().contains(pyatspi.STATE_SHOWING):
                        return child
            return None
        return wait_for(find, timeout, f"the window '{name}'")

    def windows(self):
        app = self.application()
        return [app.getChildAtIndex(i) for i in range(app.childCount)]

    def running(self):
        return self.process.poll() is None

    def quit_wait(self, timeout=20):
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            raise DriverError("the editor did not quit")

    def kill(self, sig=signal.SIGKILL):
        if self.running():
            self.process.send_signal(sig)
            self.process.wait(20)
        self.log.close()


# ---- The tree ----

def walk(node, depth=0, limit=40):
    if node is None or depth > limit:
        return
    yield node
    try:
        count = node.childCount
    except Exception:
        return
    for i in range(count):
        try:
            child = node.getChildAtIndex(i)
        except Exception:
            continue
        yield from walk(child, depth + 1, limit)


def showing(node):
    try:
        return node.getState().contains(pyatspi.STATE_SHOWING)
    except Exception:
        return False


def fits(node, role=None, name=None, visible=True, description=None):
    """Whether the control has that role, name and description and shows."""
    try:
        return ((not role or node.getRoleName() == role) and (name is None or (node.name or "") == name)
                and (description is None or node.description == description) and (not visible or showing(node)))
    except Exception:
        return False


def find_all(root, role=None, name=None, visible=True):
    return [node for node in walk(root) if fits(node, role, name, visible)]


def clips(root, name=None):
    """The clip views showing under root (named `name` when given)."""
    return [node for node in walk(root) if fits(node, None, name, True, "Clip")]


def first(root, role=None, name=None, visible=True, description=None):
    """The first control under root that fits, reading no more of the tree
    than it must."""
    return next((node for node in walk(root) if fits(node, role, name, visible, description)), None)


def find(root, role=None, name=None, timeout=10, visible=True):
    return wait_for(lambda: first(root, role, name, visible), timeout, f"{role or 'a control'} named '{name}'")


def extents(node):
    box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return box.x, box.y, box.width, box.height


def hit(root, x, y):
    """The deepest accessible under the desktop point (x, y) within root: what
    a click there would reach."""
    node = root
    for _ in range(40):
        try:
            child = node.queryComponent().getAccessibleAtPoint(x, y, pyatspi.DESKTOP_COORDS)
        except Exception:
            return node
        if child is None or child == node:
            return node
        node = child
    return node


def centre(node):
    x, y, w, h = extents(node)
    return x + w // 2, y + h // 2


def value_of(node):
    try:
        return node.queryValue().currentValue
    except Exception:
        return None


def text_of(node):
    """What the control shows: its text, else its description (labels
    named after their role describe their value), else its name."""
    try:
        text = node.queryText()
        return text.getText(0, text.characterCount)
    except Exception:
        return node.description or node.name or ""


def press(node):
    """The control's own action, as an assistive tool presses it."""
    action = node.queryAction()
    for i in range(action.nActions):
        if action.getName(i) in ("press", "click", "Press", "activate", "SetFocus"):
            action.doAction(i)
            return
    action.doAction(0)


def pointer(display):
    """Where the pointer is, (x, y)."""
    shell = dict(line.split("=", 1) for line in xdotool(display, "getmouselocation", "--shell").split())
    return int(shell["X"]), int(shell["Y"])


def move(display, x, y):
    """Moves the pointer and waits until it is there. (xdotool's --sync
    waits for a motion, which never comes when the pointer is already on
    the spot.)"""
    if pointer(display) != (int(x), int(y)):
        xdotool(display, "mousemove", "--sync", x, y)


def click(display, node, button=1):
    x, y = centre(node)
    move(display, x, y)
    xdotool(display, "click", button)


def dump(root, path):
    with open(path, "w") as out:
        def write(node, depth):
            try:
                box = extents(node) if showing(node) else ""
            except Exception:
                box = ""
            try:
                out.write("  " * depth + f"[{node.getRoleName()}] '{node.name}' {box}\n")
                for i in range(node.childCount):
                    write(node.getChildAtIndex(i), depth + 1)
            except Exception as error:
                out.write("  " * depth + f"<{error!r}>\n")
        write(root, 0)


def which(program):
    path = shutil.which(program)
    if not path:
        raise DriverError(f"{program} is missing")
    return path
