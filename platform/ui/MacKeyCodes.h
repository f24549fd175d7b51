#pragma once
// The one table from Qt keys to the mac-style virtual key codes (US key
// positions) that the shortcut tables of the workspace and the panels are
// written in. The key is Qt's, so letters follow the user's layout: Z is
// the key labelled Z.

namespace platform {

// The code of `qtKey` (a Qt::Key), or -1 when the table has none.
int macKeyCode(int qtKey);

} // namespace platform
