#pragma once
// Centres a view in its parent, keeping its size; no parent, no change.

class QWidget;

namespace shell {

void centerInParent(QWidget *view);

} // namespace shell
