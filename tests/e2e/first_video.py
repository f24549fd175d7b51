#!/usr/bin/python3
"""A new user's first explainer video, made in the real editor driven from
outside: started on a fresh home, a project made, media imported, edited,
played, saved, reopened, exported as a movie and as a package that a
second home opens. A screenshot is written after each
step into the output folder.

Usage: first_video.py --program <quiblet> --out <folder>
"""

import argparse
import math
import os
import plistlib
import re
import shutil
import subprocess
import sys
import tempfile
import time
import traceback



def own_session():
    """Runs this script again inside a session bus of its own, with a
    runtime folder of its own: the accessibility bus keeps its socket
    there, and two runs sharing it would see each other's editors."""
    if os.environ.get("FIRST_VIDEO_SESSION"):
        return
    runtime = tempfile.mkdtemp(prefix="first-video-runtime-")
    env = dict(os.environ, FIRST_VIDEO_SESSION="1", XDG_RUNTIME_DIR=runtime)
    code = subprocess.call(["dbus-run-session", "--", sys.executable, os.path.abspath(__file__), *sys.argv[1:]],
                           env=env)
    shutil.rmtree(runtime, ignore_errors=True)
    sys.exit(code)


own_session()
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import driver as d  # noqa: E402


class Scenario:
    def __init__(self, program, out):
        self.program = program
        self.out = out
        # Each run starts from nothing: its screenshots and homes only.
        shutil.rmtree(out, ignore_errors=True)
        os.makedirs(out, exist_ok=True)
        self.media = os.path.join(out, "media")
        os.makedirs(self.media, exist_ok=True)
        self.display = d.Display()
        self.home = d.Home(out)
        self.editor = None
        self.second = None
        self.step_number = 0

    # ---- Helpers ----

    def start(self, arguments=(), timeout=10):
        """The editor started on the home; its window within `timeout` s (a
        fresh start within 10 s; a start that reopens a project with its
        media has more to load)."""
        self.editor = d.Editor(self.program, self.home, self.display, os.path.join(self.out, "editor.log"), arguments)
        return self.editor.frame(timeout=timeout)

    def shot(self, name):
        self.step_number += 1
        path = os.path.join(self.out, f"{self.step_number:02d}-{name}.png")
        self.display.screenshot(path)
        return path

    def key(self, *keys):
        d.xdotool(self.display, "key", "--clearmodifiers", *keys)

    def type_text(self, text):
        d.xdotool(self.display, "type", "--delay", "20", text)

    def click(self, node, button=1):
        d.click(self.display, node, button)

    def fill(self, field, text):
        self.click(field)
        self.key("ctrl+a")
        self.type_text(text)
        d.wait_for(lambda: d.text_of(field) == text, 5, f"the field to read '{text}'")

    def menu(self, frame, top, item):
        self.click(d.find(frame, "menu item", top))
        entry = d.find(self.editor.application(), "menu item", item)
        self.click(entry)
        d.wait_for(lambda: not d.showing(entry), 5, f"the '{top}' menu to close")

    def project_name_label(self, frame):
        return d.text_of(d.find(frame, "label", "Project Name"))

    # ---- Media made by ffmpeg ----

    def make_media(self):
        def ffmpeg(*arguments):
            subprocess.run(["ffmpeg", "-v", "error", "-y", *arguments], check=True, timeout=120)
        self.clip1 = os.path.join(self.media, "testsrc.mp4")
        ffmpeg("-f", "lavfi", "-i", "testsrc2=size=640x360:rate=30:duration=4", "-f", "lavfi", "-i",
               "sine=frequency=440:duration=4", "-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac",
               "-shortest", self.clip1)
        self.clip2 = os.path.join(self.media, "mandelbrot.mp4")
        ffmpeg("-f", "lavfi", "-i", "mandelbrot=size=640x360:rate=30", "-t", "4", "-c:v", "libx264",
               "-pix_fmt", "yuv420p", self.clip2)
        self.picture = os.path.join(self.media, "picture.png")
        ffmpeg("-f", "lavfi", "-i", "testsrc=size=320x240", "-frames:v", "1", self.picture)
        self.music = os.path.join(self.media, "music.wav")
        ffmpeg("-f", "lavfi", "-i", "sine=frequency=220:duration=6", self.music)

    # ---- The steps ----

    def step_start(self):
        """Fresh home: the editor shows with an untitled project and the
        feature tour, which closes after its pages."""
        frame = self.start()
        d.wait_for(lambda: self.project_name_label(frame) == "Untitled Project", 10, "the untitled project")
        tour = d.find(frame, "filler", "Feature Tour", timeout=10)
        self.shot("tour")
        for _ in range(6):
            if not d.showing(tour):
                break
            self.click(frame)
            time.sleep(0.3)
        d.wait_for(lambda: not d.showing(tour), 5, "the feature tour to close")
        self.shot("started")
        return frame

    def step_new_project(self, frame):
        """File > New Project: "Trip", 1280 x 720 at 30 frames a second."""
        self.menu(frame, "File", "New Project")
        dialog = d.find(self.editor.application(), None, "Create Project", timeout=10)
        self.fill(d.find(dialog, "text", "Project Name"), "Trip")
        self.click(d.find(dialog, "push button", "Choose Resolution"))
        preset = d.find(self.editor.application(), None, "HDTV 720p 24fps", timeout=5)
        self.click(preset)
        d.wait_for(lambda: d.text_of(d.find(dialog, "text", "Width")) == "1280", 5, "the width 1280")
        self.fill(d.find(dialog, "text", "FPS"), "30")
        self.shot("new-project")
        self.click(d.find(dialog, "push button", "Create Project"))
        d.wait_for(lambda: self.project_name_label(frame) == "Trip", 10, "the project 'Trip'")
        self.project_folder = os.path.join(self.home.path, ".local", "share", "Quiblet", "Trip")
        self.shot("trip")

    def saved(self):
        with open(os.path.join(self.project_folder, "quiblet.plist"), "rb") as f:
            return plistlib.load(f)

    def step_import(self, frame):
        """File > Import Media… with the file dialog: two clips and a picture."""
        self.menu(frame, "File", "Import Media…")
        dialog = d.find(self.editor.application(), "dialog", "Import Media", timeout=10)
        name = d.find(dialog, "text", "File name:")
        self.fill(name, self.media)
        self.key("Return")
        d.wait_for(lambda: d.find_all(dialog, "table cell", "picture.png"), 10, "the media folder in the dialog")
        self.fill(name, '"testsrc.mp4" "mandelbrot.mp4" "picture.png"')
        self.shot("file-dialog")
        self.key("Return")
        d.wait_for(lambda: not d.showing(dialog), 10, "the file dialog to close")
        clips = lambda: d.clips(frame)
        d.wait_for(lambda: len(clips()) == 3, 20, "three clips on the track")
        names = sorted(c.name for c in clips())
        assert names == ["mandelbrot.mp4", "picture.png", "testsrc.mp4"], names
        self.shot("imported")

    def step_drop_music(self, frame):
        """The WAV dragged from another program's window (as from a file
        manager, by XDND) and dropped on the timeline's layers at 0 s: a
        music layer there."""
        source = subprocess.Popen(["/usr/bin/python3", os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                                                   "drag_source.py"), self.music],
                                  env=dict(os.environ, DISPLAY=self.display.name, GDK_BACKEND="x11"),
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            window = d.wait_for(lambda: d.xdotool(self.display, "search", "--onlyvisible", "--name",
                                                  "^Drag Source$").split()[0], 10, "the drag source window")
            shell = dict(line.split("=", 1) for line in d.xdotool(self.display, "getwindowgeometry", "--shell",
                                                                  window).split())
            sx = int(shell["X"]) + int(shell["WIDTH"]) // 2
            sy = int(shell["Y"]) + int(shell["HEIGHT"]) // 2
            start = d.extents(self.clip(frame, "mandelbrot.mp4"))[0]
            rx, ry, rw, rh = d.extents(d.find(frame, None, "Ruler"))
            tx, ty = start + 2, ry + rh + 25
            d.move(self.display, sx, sy)
            d.xdotool(self.display, "mousedown", 1)
            for step in range(1, 31):
                d.move(self.display, sx + (tx - sx) * step // 30, sy + (ty - sy) * step // 30)
                time.sleep(0.03)
            time.sleep(0.3)
            d.xdotool(self.display, "mouseup", 1)
            d.wait_for(lambda: self.saving_sources(type=3, filePath=self.music), 10, "the music layer")
        finally:
            source.terminate()
            source.wait(10)
        self.shot("music-dropped")

    def wait_for_clips(self, frame, timeout, what):
        """Each of the three track clips shown, found by name (reading only
        as much of the tree as each needs). `frame` is the window or a
        function giving it."""
        window = frame if callable(frame) else (lambda: frame)
        d.wait_for(lambda: all(d.first(window(), None, name, description="Clip")
                               for name in ("mandelbrot.mp4", "picture.png", "testsrc.mp4")), timeout, what)

    def clip(self, frame, name):
        """The clip view of that file on a track (not its My Media entry)."""
        return d.wait_for(lambda: (d.clips(frame, name) or [None])[0], 10,
                          f"the clip {name}")

    def step_edit_clips(self, frame):
        """The whole project in view; the first clip's tail trimmed by a
        drag in the track row."""
        scale = d.find(frame, "slider", "Time scale")
        value = scale.queryValue()
        value.currentValue = value.maximumValue
        first = self.clip(frame, "mandelbrot.mp4")
        d.wait_for(lambda: d.extents(first)[2] < 400, 5, "the timeline to zoom out")
        before = [s["duration"] for s in self.saved()["sources"] if s["filePath"].endswith("mandelbrot.mp4")][0]
        x, y, w, h = d.extents(first)
        self.shot("zoomed-out")
        d.move(self.display, x + w - 3, y + h // 2)
        d.xdotool(self.display, "mousedown", 1)
        for step in range(1, 6):
            d.move(self.display, x + w - 3 - 8 * step, y + h // 2)
        d.xdotool(self.display, "mouseup", 1)
        self.key("ctrl+s")
        d.wait_for(lambda: [s["duration"] for s in self.saved()["sources"]
                            if s["filePath"].endswith("mandelbrot.mp4")][0] < before - 0.1, 10,
                   "the trimmed clip in the saved project")
        self.shot("trimmed")
        # A transition between the picture and the second clip, dragged from
        # the picker onto the boundary.
        self.click(d.find(frame, "push button", "Transition"))
        cell = d.find(frame, "label", "Fade into black", timeout=5)
        picture, second = self.clip(frame, "picture.png"), self.clip(frame, "testsrc.mp4")
        px, py, pw, ph = d.extents(picture)
        sx, sy, sw, sh = d.extents(second)
        self.shot("transition-list")
        cx, cy, cw, ch = d.extents(cell)
        self.drag((cx + cw // 2, cy - 25), (sx, sy + sh // 2))
        d.wait_for(lambda: self.saved_transitions(), 10, "the transition in the saved project")
        self.shot("transition")
        # A look on the second clip: selected, then the look picker.
        self.click(second)
        look_button = d.find(frame, "push button", "Filter")
        d.wait_for(lambda: look_button.getState().contains(d.pyatspi.STATE_ENABLED), 5, "the look button to enable")
        self.click(look_button)
        self.click(d.find(frame, "label", "Vintage", timeout=10))
        self.key("ctrl+s")
        d.wait_for(lambda: self.parameters("testsrc.mp4").get("filterType"), 10, "the look in the saved project")
        self.shot("look")

    def scroll_into_view(self, panel, node):
        """Turns the wheel over a scrolling panel until node lies inside it."""
        px, py, pw, ph = d.extents(panel)
        for _ in range(15):
            x, y, w, h = d.extents(node)
            if y >= py + 40 and y + h <= py + ph - 5:
                return
            d.xdotool(self.display, "mousemove", px + 40, py + ph // 2, "click", 5 if y + h > py + ph - 5 else 4)
            time.sleep(0.15)
        raise d.DriverError(f"'{node.name}' stays out of view")

    def sources_of(self, **wanted):
        return [s for s in self.saved()["sources"] if all(s.get(k) == v for k, v in wanted.items())]

    def saving_sources(self, **wanted):
        """Saves (Ctrl+S), then the saved sources with those values."""
        self.key("ctrl+s")
        return self.sources_of(**wanted)

    def step_layers(self, frame):
        """Layers over the video: a text "Hello" flying in from the left, a
        pencil stroke on a sketch, a sticker from the catalogue, and the
        picture moved with position keyframes at two times through the
        inspector."""
        toolbox = d.find(frame, "filler", "Toolbox")
        preview = d.find(frame, None, "Preview")
        x, y, w, h = d.extents(preview)
        # The text: placed by a click under the Caption tool, then written.
        self.click(d.find(frame, "push button", "Caption"))
        d.xdotool(self.display, "mousemove", x + w // 3, y + h // 3, "click", 1)
        d.wait_for(lambda: self.saving_sources(type=4), 10, "a text layer")
        d.xdotool(self.display, "mousemove", x + w // 3 + 20, y + h // 3 + 5, "click", "--repeat", 2, "--delay", 80, 1)
        time.sleep(0.3)
        self.key("ctrl+a")
        self.type_text("Hello")
        fly = d.find(toolbox, "label", "Fly in Left")
        self.scroll_into_view(toolbox, fly)
        self.click(fly)
        self.save_and_wait(lambda: self.sources_of(type=4, text="Hello", animationTextType=1), "Hello flying in")
        self.shot("text")
        # The sketch: a click under the Brush tool makes it, a drag draws.
        self.click(d.find(frame, "push button", "Brush"))
        self.click(d.find(toolbox, "push button", "Pencil"))
        cx, cy = x + w // 2, y + h // 2
        d.xdotool(self.display, "mousemove", cx, cy, "click", 1)
        d.wait_for(lambda: self.saving_sources(type=2, imageType=1), 10, "a sketch layer")
        d.move(self.display, cx - 80, cy - 30)
        d.xdotool(self.display, "mousedown", 1)
        for i in range(1, 21):
            d.move(self.display, cx - 80 + 8 * i, cy - 30 + (3 * i if i < 10 else 60 - 3 * i))
        d.xdotool(self.display, "mouseup", 1)

        def inked():
            sketch = self.saving_sources(type=2, imageType=1)[0]["filePath"]
            alpha = subprocess.run(["ffmpeg", "-v", "error", "-i", sketch, "-vf", "alphaextract", "-f", "rawvideo",
                                    "-pix_fmt", "gray", "-"], capture_output=True, check=True).stdout
            return sum(1 for value in alpha if value > 128) > 1000
        d.wait_for(inked, 10, "the stroke in the saved sketch")
        self.shot("sketch")
        # The sticker: a double click on one of the catalogue's packs.
        self.click(d.find(frame, "push button", "Sticker"))
        self.click(d.find(toolbox, "push button", "expression", timeout=10))
        sticker = d.wait_for(lambda: [n for n in d.find_all(toolbox, None, "expression-01")
                                      if n.description == "Sticker"][0], 10, "the sticker expression-01")
        sx, sy = d.centre(sticker)
        d.xdotool(self.display, "mousemove", sx, sy, "click", "--repeat", 2, "--delay", 80, 1)
        self.save_and_wait(lambda: [s for s in self.sources_of(type=2, imageType=0)
                                    if s["filePath"].endswith("expression-01.gif")], "the sticker")
        self.shot("sticker")
        # The picture, selected on its track, moved in the inspector with a
        # position keyframe at two times picked on the ruler.
        # (A click on the ruler outside the selected clip's time lets the
        # clip go, so the playhead goes there first.)
        picture = self.clip(frame, "picture.png")
        ruler = d.find(frame, None, "Ruler")
        px, py, pw, ph = d.extents(picture)
        rx, ry, rw, rh = d.extents(ruler)
        # A new value on a keyframed row makes its own keyframe.
        for count, (share, left) in enumerate(((0.2, "200"), (0.7, "900")), start=1):
            d.xdotool(self.display, "mousemove", px + int(pw * share), ry + rh // 2, "click", 1)
            if count == 1:
                self.click(picture)
                self.click(d.find(frame, "push button", "Property"))
                inspector = d.find(frame, "filler", "Property")
            row = d.find(inspector, "text", "Position X").parent
            self.fill(d.find(row, "text", "Position X"), left)
            self.key("Return")
            add = d.find_all(row, "filler", "Add Keyframe")
            if add:
                self.click(add[0])
            self.save_and_wait(lambda: len(self.parameters("picture.png").get("positionKeyFrame", [])) == count,
                               f"position keyframe {count} of the picture")
        keys = self.parameters("picture.png")["positionKeyFrame"]
        assert [k["point"].split(",")[0] for k in keys] == ["{200", "{900"], keys
        self.shot("keyframes")

    def parameters(self, file_name):
        """The clip's parameter file beside the project file."""
        name = self.source(file_name)["parameterSaveName"]
        with open(os.path.join(self.project_folder, name), "rb") as f:
            return plistlib.load(f)

    def source(self, file_name):
        return [s for s in self.saved()["sources"] if s.get("filePath", "").endswith(file_name)][0]

    def drag(self, start, end, steps=12):
        d.move(self.display, *start)
        d.xdotool(self.display, "mousedown", 1)
        for i in range(1, steps + 1):
            x = start[0] + (end[0] - start[0]) * i // steps
            y = start[1] + (end[1] - start[1]) * i // steps
            d.move(self.display, x, y)
            time.sleep(0.03)
        time.sleep(0.2)
        d.xdotool(self.display, "mouseup", 1)

    def saved_transitions(self):
        return self.saved()["orbits"][0].get("transitions", [])

    def time_label(self, frame):
        play = d.find(frame, "push button", "Play")
        parent = play.parent
        for i in range(parent.childCount):
            child = parent.getChildAtIndex(i)
            if child.getRoleName() == "label" and re.fullmatch(r"\d\d:\d\d:\d\d\.\d", child.name or ""):
                return child
        raise d.DriverError("no time display beside Play")

    def psnr(self, first, second, box):
        """PSNR of two screenshots over a box (x, y, w, h), by ffmpeg."""
        x, y, w, h = box
        crop = f"crop={w}:{h}:{x}:{y}"
        result = subprocess.run(["ffmpeg", "-v", "info", "-i", first, "-i", second, "-filter_complex",
                                 f"[0]{crop}[a];[1]{crop}[b];[a][b]psnr", "-f", "null", "-"],
                                capture_output=True, text=True, timeout=60)
        found = re.search(r"average:(\S+)", result.stderr)
        if not found:
            raise d.DriverError("ffmpeg gave no PSNR: " + result.stderr[-400:])
        return float("inf") if found.group(1) == "inf" else float(found.group(1))

    def step_play(self, frame):
        """Play from 0 for 3 s: the time display advances and the preview
        changes."""
        # The playhead to 0 by a click on the ruler over the first clip's start.
        start = d.extents(self.clip(frame, "mandelbrot.mp4"))[0]
        rx, ry, rw, rh = d.extents(d.find(frame, None, "Ruler"))
        d.xdotool(self.display, "mousemove", start + 1, ry + rh // 2, "click", 1)
        d.wait_for(lambda: self.time_label(frame).name == "00:00:00.0", 5, "the playhead at 0")
        pane = d.find(frame, "filler", "Preview")
        self.click(d.find(frame, "push button", "Play"))
        seconds = lambda: float(self.time_label(frame).name.split(":")[-1])
        d.wait_for(lambda: seconds() >= 1.0, 10, "the time display to pass 1 s")
        first = self.shot("playing-1s")
        d.wait_for(lambda: seconds() >= 2.0, 10, "the time display to pass 2 s")
        second = self.shot("playing-2s")
        d.wait_for(lambda: seconds() >= 3.0, 10, "the time display to pass 3 s")
        self.click(d.find(frame, "push button", "Play"))
        x, y, w, h = d.extents(pane)
        value = self.psnr(first, second, (x, y, w, h))
        assert value < 40, f"the preview did not change while playing (PSNR {value})"

    def project_state(self):
        """The saved project and each clip's parameter file, by plistlib."""
        state = self.saved()
        state = {k: v for k, v in state.items() if k != "modifiedVersion"}
        def parameters_of(source):
            with open(os.path.join(self.project_folder, source["parameterSaveName"]), "rb") as f:
                return plistlib.load(f)
        state["parameters"] = {os.path.basename(s.get("filePath") or s["sourceID"]): parameters_of(s)
                               for s in state["sources"] if s.get("parameterSaveName")}
        return state

    def save_and_wait(self, condition, what):
        self.key("ctrl+s")
        d.wait_for(condition, 10, what)

    def step_undo_redo_reopen(self, frame):
        """Three undos and three redos through the Edit menu, a save, Quit,
        a new start: the project list shows Trip and the reopened project
        equals the saved one, key by key."""
        self.save_and_wait(lambda: True, "the save")
        before = self.project_state()
        for _ in range(3):
            self.menu(frame, "Edit", "Undo")
        self.save_and_wait(lambda: not self.parameters("picture.png").get("positionKeyFrame")
                           and self.project_state() != before,
                           "the picture's move and keyframes undone")
        self.shot("undone")
        for _ in range(3):
            self.menu(frame, "Edit", "Redo")
        self.save_and_wait(lambda: self.project_state() == before, "the three edits redone")
        self.shot("redone")
        self.menu(frame, "File", "Quit")
        self.click(d.find(self.editor.application(), "push button", "Exit", timeout=10))
        code = self.editor.quit_wait(20)
        assert code == 0, f"the editor quit with {code}"
        assert self.project_state() == before, "quitting changed the saved project"

        frame = self.start(timeout=30)
        d.wait_for(lambda: self.project_name_label(frame) == "Trip", 10, "Trip reopened")
        self.wait_for_clips(frame, 20, "the three clips of Trip on its track")
        tour = d.find_all(frame, "filler", "Feature Tour")
        assert not tour, "the feature tour showed again"
        self.click(d.find(frame, "push button", "All Projects"))
        d.wait_for(lambda: any(d.text_of(n) == "Trip" for n in d.find_all(frame, "text", "Project Name")), 10,
                   "Trip in the project list")
        self.shot("project-list")
        assert self.project_state() == before, "reopening changed the saved project"
        return frame

    def step_export(self, frame):
        """Export at 1280 x 720 and 30 frames a second through the export
        window, to a file chosen in the save dialog; the progress window
        moves and the result panel shows; ffprobe reads H.264 and AAC of the
        project's length, and the levels of the clip's tone and of the music
        are their sources'."""
        self.click(d.find(frame, "push button", "Export"))
        window = d.wait_for(lambda: [w for w in self.editor.windows() if w.name == "Export"][0], 10,
                            "the export window")
        d.wait_for(lambda: "1280" in d.text_of(d.find(window, "text", "Resolution")), 5, "1280 x 720 chosen")
        self.click(d.find(window, "push button", "Choose Frame Rate"))
        self.click(d.find(self.editor.application(), None, "30", timeout=5))
        d.wait_for(lambda: d.text_of(d.find(window, "text", "Frame Rate")) == "30", 5, "30 frames a second")
        self.shot("export-window")
        self.click(d.find(window, "push button", "Export"))
        dialog = d.find(self.editor.application(), "dialog", None, timeout=10)
        base = os.path.join(self.out, "Trip")
        self.fill(d.find(dialog, "text", "File name:"), base)
        self.key("Return")
        progress = d.wait_for(lambda: [w for w in self.editor.windows() if w.name == "Exporting"][0], 10,
                              "the progress window")
        movie = base + ".mp4"
        seen = set()

        def finished():
            try:
                text = " ".join(n.name or "" for n in d.find_all(progress, "label", None))
                found = re.search(r"(\d+)%", text)
                if found:
                    seen.add(int(found.group(1)))
            except Exception:
                pass
            return os.path.isfile(movie) and not d.showing(progress)
        d.wait_for(finished, 120, "the export to finish and its progress window to close")
        assert len(seen) > 1 or max(seen, default=0) == 100, f"the progress never moved: {seen}"
        d.find(self.editor.application(), "label", "Video Exported!", timeout=10)
        self.shot("exported")
        probe = subprocess.run(["ffprobe", "-v", "error", "-show_entries", "stream=codec_name,codec_type,width,height",
                                "-show_entries", "format=duration", "-of", "json", movie],
                               capture_output=True, text=True, check=True, timeout=60)
        import json
        probed = json.loads(probe.stdout)
        codecs = sorted(s["codec_name"] for s in probed["streams"])
        assert codecs == ["aac", "h264"], codecs
        video = [s for s in probed["streams"] if s["codec_type"] == "video"][0]
        assert (video["width"], video["height"]) == (1280, 720), video
        length = self.saved()["playDuration"]
        assert abs(float(probed["format"]["duration"]) - length) <= 1 / 30 + 1e-3, (probed["format"], length)
        # The tone of the second clip (8 s to 12 s on the track), clear of
        # the transition: its level is the source's within 1 dB.
        exported = self.mean_volume(movie, 10.0, 1.0)
        source = self.mean_volume(self.clip1, 2.0, 1.0)
        assert abs(exported - source) <= 1.0, (exported, source)
        # The dropped music alone over the first second (the first clip is
        # silent): the WAV's level through the layer's gain, which with its
        # volume keys switched on (as a new sound layer has them) and none
        # set is half, as the preview plays it.
        exported = self.mean_volume(movie, 0.2, 1.0)
        source = self.mean_volume(self.music, 0.2, 1.0) + 20 * math.log10(0.5)
        assert abs(exported - source) <= 1.0, ("music", exported, source)
        self.movie = movie
        self.compare_frames(frame, movie)

    def canvas_box(self, frame):
        """The project's canvas inside the preview pane: its 16:9 child."""
        pane = d.find(frame, "filler", "Preview")
        for node in d.walk(pane):
            x, y, w, h = d.extents(node)
            if w > 100 and h > 0 and abs(w / h - 16 / 9) < 0.01:
                return x, y, w, h
        raise d.DriverError("no canvas in the preview pane")

    def frame_psnr(self, shot, box, movie, seconds):
        """PSNR of the screenshot's box against the movie's frame at that
        time scaled to the box, by ffmpeg."""
        x, y, w, h = box
        result = subprocess.run(["ffmpeg", "-v", "info", "-i", shot, "-ss", str(seconds), "-i", movie,
                                 "-filter_complex", f"[0]crop={w}:{h}:{x}:{y},format=rgb24[a];"
                                 f"[1]scale={w}:{h}:flags=bicubic,format=rgb24[b];[a][b]psnr",
                                 "-frames:v", "1", "-f", "null", "-"], capture_output=True, text=True, timeout=60)
        found = re.search(r"average:(\S+)", result.stderr)
        if not found:
            raise d.DriverError("ffmpeg gave no PSNR: " + result.stderr[-400:])
        return float("inf") if found.group(1) == "inf" else float(found.group(1))

    def compare_frames(self, frame, movie):
        """The movie's frames in the middle of a clip, in the cross-fade and
        on the text's entry match the preview's at the same times, paused
        there by a click on the ruler (the preview at its fitted scale, the
        movie's frame scaled to it)."""
        # The result panel goes first: a click anywhere over the window
        # closes it, and does nothing else.
        self.click(d.find(frame, "filler", "Preview"))
        d.wait_for(lambda: not d.find_all(self.editor.application(), "label", "Video Exported!"), 5,
                   "the result panel to close")
        rx, ry, rw, rh = d.extents(d.find(frame, None, "Ruler"))
        fx, fy, fw, fh = d.extents(self.clip(frame, "mandelbrot.mp4"))
        seconds_per_pixel = self.source("mandelbrot.mp4")["duration"] / fw
        box = self.canvas_box(frame)
        shown = lambda: float(self.time_label(frame).name.split(":")[-1])
        # (The playhead's knob covers the ruler around it: the times go out
        # and back.)
        for name, seconds in (("mid clip", 2.5), ("cross-fade", 7.8), ("text entry", 0.3)):
            d.move(self.display, fx + round(seconds / seconds_per_pixel), ry + rh // 2)
            d.xdotool(self.display, "click", 1)
            d.wait_for(lambda: abs(shown() - seconds) < 0.15, 5, f"the playhead at {seconds} s")
            at = shown()
            d.move(self.display, 5, 5)
            shots = []

            def settled():
                shots.append(self.shot(f"preview-{at:.1f}s"))
                return len(shots) > 1 and self.psnr(shots[-2], shots[-1], box) > 50
            d.wait_for(settled, 15, f"the preview still at {at} s")
            value = self.frame_psnr(shots[-1], box, movie, at)
            print(f"{name} at {at} s: {value:.1f} dB", flush=True)
            assert value >= 30, f"the movie's frame at {at} s differs from the preview's ({value:.1f} dB)"

    def mean_volume(self, path, start, length):
        result = subprocess.run(["ffmpeg", "-v", "info", "-ss", str(start), "-t", str(length), "-i", path,
                                 "-vn", "-af", "volumedetect", "-f", "null", "-"],
                                capture_output=True, text=True, timeout=60)
        found = re.search(r"mean_volume: (-?[\d.]+) dB", result.stderr)
        if not found:
            raise d.DriverError("no volume reading for " + path)
        return float(found.group(1))

    def import_files(self, frame, names):
        self.menu(frame, "File", "Import Media…")
        dialog = d.find(self.editor.application(), "dialog", "Import Media", timeout=10)
        name = d.find(dialog, "text", "File name:")
        self.fill(name, self.media)
        self.key("Return")
        d.wait_for(lambda: d.find_all(dialog, "table cell", names[0]), 10, "the media folder in the dialog")
        self.fill(name, " ".join(f'"{n}"' for n in names))
        self.key("Return")
        d.wait_for(lambda: not d.showing(dialog), 10, "the file dialog to close")

    def step_bad_input(self, frame):
        """A truncated movie and a text file named .png: an error message,
        and the project stays as it was."""
        with open(self.clip1, "rb") as whole, open(os.path.join(self.media, "broken.mp4"), "wb") as part:
            part.write(whole.read(20000))
        with open(os.path.join(self.media, "notes.png"), "w") as text:
            text.write("this is not a picture\n")
        self.key("ctrl+s")
        before = self.project_state()
        self.import_files(frame, ["broken.mp4", "notes.png"])
        alert = d.find(self.editor.application(), "alert", "These files cannot be imported:", timeout=10)
        listed = " ".join(n.name or "" for n in d.find_all(alert, "label", None))
        assert "broken.mp4" in listed and "notes.png" in listed, listed
        self.shot("bad-input")
        self.click(d.find(alert, "push button", "Ok"))
        self.key("ctrl+s")
        d.wait_for(lambda: self.project_state() == before, 10, "the project as it was")

    def step_killed(self, frame):
        """SIGKILL while the editor runs (between saves): a new start loses
        nothing that was saved."""
        self.key("ctrl+s")
        saved = self.project_state()
        self.editor.kill()
        frame = self.start(timeout=30)
        self.wait_for_clips(frame, 20, "the three clips after the kill")
        assert self.project_state() == saved, "the kill lost saved work"
        self.shot("after-kill")
        return frame

    def step_package(self, frame):
        """File > Export Project… writes Trip.qbp; a second fresh home runs
        its own editor, and a second `quiblet Trip.qbp` there hands the
        package to it: the same project with the same media bytes."""
        self.key("ctrl+s")
        first_state = self.project_state()
        self.menu(frame, "File", "Export Project…")
        dialog = d.find(self.editor.application(), "dialog", "Export Project", timeout=10)
        package = os.path.join(self.out, "Trip.qbp")
        self.fill(d.find(dialog, "text", "File name:"), package)
        self.shot("package-dialog")
        self.key("Return")
        d.wait_for(lambda: os.path.exists(package)
                   and not d.find_all(self.editor.application(), None, "Exporting Project"), 60,
                   "the package written and its progress window gone")
        listed = subprocess.run(["unzip", "-Z1", package], capture_output=True, text=True, check=True).stdout.split()
        assert "quiblet.plist" in listed, listed

        home = d.Home(self.out)
        self.second = d.Editor(self.program, home, self.display, os.path.join(self.out, "second.log"))
        # The window is looked up afresh at each poll: what the tree gave
        # while the editor was starting may have gone.
        second_frame = lambda: self.second.frame(timeout=30)
        name = lambda: d.text_of(d.find(second_frame(), "label", "Project Name", timeout=2))
        d.wait_for(lambda: name() == "Untitled Project", 10, "the second home's untitled project")
        handed = subprocess.run([self.program, package], env=home.environment(self.display),
                                capture_output=True, timeout=20)
        assert handed.returncode == 0, handed
        d.wait_for(lambda: name() == "Trip", 30, "Trip opened in the second home")
        self.wait_for_clips(second_frame, 20, "the three clips of the imported Trip")
        # The ruler lies over the rows until the timeline's first binding,
        # two seconds after the window shows.
        def uncovered():
            first = d.first(second_frame(), None, "mandelbrot.mp4", description="Clip")
            return d.hit(second_frame(), d.extents(first)[0] + 20, d.centre(first)[1]).name != "Ruler"
        d.wait_for(uncovered, 10, "the imported clips uncovered")
        self.shot("package-imported")

        folder = os.path.join(home.path, ".local", "share", "Quiblet", "Trip")
        with open(os.path.join(folder, "quiblet.plist"), "rb") as f:
            second_saved = plistlib.load(f)
        first_saved = self.saved()

        def media(saved, root):
            paths = [s["filePath"] for s in saved["sources"] if s.get("filePath")]
            for path in paths:
                assert os.path.dirname(path) == root or root is None, f"{path} lies outside {root}"
            return [open(path, "rb").read() for path in paths]
        assert media(second_saved, folder) == media(first_saved, None), "the package changed the media"

        def without_paths(saved):
            kept = {k: v for k, v in saved.items() if k != "modifiedVersion"}
            for records in ("sources", "sourcesLibrary"):
                kept[records] = [{k: (os.path.basename(v) if k in ("filePath", "audioFilePath") else v)
                                  for k, v in record.items()} for record in saved.get(records, [])]
            return kept
        first, second = without_paths(first_saved), without_paths(second_saved)
        assert second == first, f"the package changed the project: {first} became {second}"
        assert all(os.path.dirname(e["filePath"]) == folder for e in second_saved["sourcesLibrary"]), \
            "My Media still points at the first home"
        for source in second_saved["sources"]:
            if source.get("parameterSaveName"):
                name_of = os.path.basename(source.get("filePath") or source["sourceID"])
                with open(os.path.join(folder, source["parameterSaveName"]), "rb") as f:
                    assert plistlib.load(f) == first_state["parameters"][name_of], name_of

    def run(self):
        self.make_media()
        frame = self.step_start()
        self.step_new_project(frame)
        self.step_import(frame)
        self.step_drop_music(frame)
        self.step_edit_clips(frame)
        self.step_layers(frame)
        self.step_play(frame)
        frame = self.step_undo_redo_reopen(frame)
        self.step_export(frame)
        self.step_bad_input(frame)
        frame = self.step_killed(frame)
        self.step_package(frame)

    def stop(self):
        if self.editor:
            dump = os.path.join(self.out, "tree.txt")
            try:
                d.dump(self.editor.application(timeout=2), dump)
            except Exception:
                pass
            self.editor.kill()
        if self.second:
            try:
                d.dump(self.second.application(timeout=2), os.path.join(self.out, "tree-second.txt"))
            except Exception:
                pass
            self.second.kill()
        self.display.stop()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--out", required=True)
    options = parser.parse_args()
    scenario = Scenario(options.program, options.out)
    try:
        scenario.run()
    except Exception:
        traceback.print_exc()
        try:
            scenario.shot("failure")
        except Exception:
            pass
        scenario.stop()
        return 1
    scenario.stop()
    print("first video: every step passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
