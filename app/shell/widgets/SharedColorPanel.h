#pragma once
// The one colour panel the editing panels share: a non-modal colour dialog
// with alpha, made on first use. Whoever opens it sets the shared picker
// scenario (`GeneralModel::colorPickerScenario`), which goes back to 0 when
// the panel closes, and listens to its colour changes only while the
// scenario is its own. Main thread.

class QColorDialog;

class SharedColorPanel {
public:
    SharedColorPanel() = delete;
    static QColorDialog &shared();
};
