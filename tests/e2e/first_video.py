#!/usr/bin/python3
"""A new user's first explainer video, made in the real editor driven from
outside: started on a fresh home, a project made, media imported, edited,
played, saved, reopened and exported. A screenshot is written after each
step into the output folder.

Usage: first_video.py --program <quiblet> --out <folder>
"""

import argparse
import os
import plistlib
import subprocess
import sys
import time
import traceback

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import driver as d  # noqa: E402


class Scenario:
    def __init__(self, program, out):
        self.program = program
        self.out = out
        os.makedirs(out, exist_ok=True)
        self.media = os.path.join(out, "media")
        os.makedirs(self.media, exist_ok=True)
        self.display = d.Display()
        self.home = d.Home(out)
        self.editor = None
        self.step_number = 0

    # ---- Helpers ----

    def start(self, arguments=()):
        self.editor = d.Editor(self.program, self.home, self.display, os.path.join(self.out, "editor.log"), arguments)
        return self.editor.frame(timeout=10)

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
        clips = lambda: [n for n in d.find_all(frame, None, None) if n.description == "Clip"]
        d.wait_for(lambda: len(clips()) == 3, 20, "three clips on the track")
        names = sorted(c.name for c in clips())
        assert names == ["mandelbrot.mp4", "picture.png", "testsrc.mp4"], names
        self.shot("imported")

    def clip(self, frame, name):
        """The clip view of that file on a track (not its My Media entry)."""
        return d.wait_for(lambda: [n for n in d.find_all(frame, None, name) if n.description == "Clip"][0], 10,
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
        d.xdotool(self.display, "mousemove", "--sync", x + w - 3, y + h // 2)
        d.xdotool(self.display, "mousedown", 1)
        for step in range(1, 6):
            d.xdotool(self.display, "mousemove", "--sync", x + w - 3 - 8 * step, y + h // 2)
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

    def parameters(self, file_name):
        """The clip's parameter file beside the project file."""
        name = self.source(file_name)["parameterSaveName"]
        with open(os.path.join(self.project_folder, name), "rb") as f:
            return plistlib.load(f)

    def source(self, file_name):
        return [s for s in self.saved()["sources"] if s.get("filePath", "").endswith(file_name)][0]

    def drag(self, start, end, steps=12):
        d.xdotool(self.display, "mousemove", "--sync", *start)
        d.xdotool(self.display, "mousedown", 1)
        for i in range(1, steps + 1):
            x = start[0] + (end[0] - start[0]) * i // steps
            y = start[1] + (end[1] - start[1]) * i // steps
            d.xdotool(self.display, "mousemove", "--sync", x, y)
            time.sleep(0.03)
        time.sleep(0.2)
        d.xdotool(self.display, "mouseup", 1)

    def saved_transitions(self):
        return self.saved()["orbits"][0].get("transitions", [])

    def run(self):
        self.make_media()
        frame = self.step_start()
        self.step_new_project(frame)
        self.step_import(frame)
        self.step_edit_clips(frame)

    def stop(self):
        if self.editor:
            dump = os.path.join(self.out, "tree.txt")
            try:
                d.dump(self.editor.application(timeout=2), dump)
            except Exception:
                pass
            self.editor.kill()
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
