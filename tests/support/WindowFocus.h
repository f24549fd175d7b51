#pragma once
// Making a test's window the application's active window without asking the
// X server for its input focus: every GUI test shares one display, and a
// focus asked for there can be taken by a test starting next to it. Key
// events sent by QTest go through the application, which needs only its own
// notion of the active window.

class QWidget;

namespace quiblet::test {

// Shows `window` if needed, makes it the active window and waits until the
// application says so; false when that did not happen in time.
bool makeActive(QWidget *window, int timeoutMs = 5000);

} // namespace quiblet::test
