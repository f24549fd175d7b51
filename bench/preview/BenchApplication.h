#pragma once
// The application object the widgets and the offscreen contexts need; the
// benchmark's own main makes none. Made once and left to the end of the
// process: tearing a QApplication down among the static destructors, after
// the drivers' own exit handlers, crashes.
void ensureBenchApplication();
