#pragma once
// A brush panel on the starting brush (pencil, 32, opacity 1, black, no
// colour picker scenario), the resources of the source tree, probes of the
// rendered panel, and a folder for screenshots in the test's own output
// folder.

#include "app/annotations/panel/BrushPanelView.h"

#include <QtGui/QColor>
#include <QtGui/QImage>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace annotations::test {

class BrushPanelFixture : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A new panel, shown as a window at `frame` (screen coordinates).
    void openPanel(const QRect &frame = QRect(300, 200, 320, BrushPanelView::kHeight));
    QImage rendered() const;
    // The indexes of the lit swatches.
    std::vector<int> litSwatches() const;

    std::unique_ptr<BrushPanelView> m_panel;
};

// The model's starting brush, as the editor begins, with no colour picker
// scenario and no text being edited.
void resetBrush();
// Each of red, green, blue within `tolerance` of `expected`.
testing::AssertionResult colorNear(const QColor &actual, const QColor &expected, int tolerance);
// "brush-panel-shots" in the test's working folder, made when missing.
QString screenshotFolder();

} // namespace annotations::test
