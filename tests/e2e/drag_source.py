#!/usr/bin/python3
"""A small window of another program that offers one file to drag, as a
file manager does: pressing on it and moving starts an XDND drag carrying
the file's URL (text/uri-list).

Usage: drag_source.py <file>     (the window is titled "Drag Source")
"""

import os
import sys

import gi

gi.require_version("Gtk", "3.0")
from gi.repository import Gdk, GLib, Gtk  # noqa: E402


def main():
    path = os.path.abspath(sys.argv[1])
    uri = GLib.filename_to_uri(path, None)
    window = Gtk.Window(title="Drag Source")
    window.set_default_size(160, 80)
    window.move(0, 0)
    box = Gtk.EventBox()
    box.add(Gtk.Label(label=os.path.basename(path)))
    window.add(box)
    box.drag_source_set(Gdk.ModifierType.BUTTON1_MASK, [], Gdk.DragAction.COPY)
    box.drag_source_add_uri_targets()

    def data_get(_widget, _context, selection, _info, _time):
        selection.set_uris([uri])

    box.connect("drag-data-get", data_get)
    window.connect("destroy", Gtk.main_quit)
    window.show_all()
    Gtk.main()


if __name__ == "__main__":
    main()
