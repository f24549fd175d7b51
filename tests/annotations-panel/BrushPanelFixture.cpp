/*
 * Gives brush panel tests a known start and ways to look at the panel. The brush values sit in the
 * one shared GeneralModel and the colour dialog is shared as well, so the values are reset before
 * and after a test and the dialog is hidden after it; otherwise one test's brush would open the
 * next one's panel. A test sets the model first and then calls openPanel, and rendered and
 * litSwatches need that call, as they use the panel without checking for null.
 */
#include "tests/annotations-panel/BrushPanelFixture.h"

#include "app/annotations/panel/BrushColorTickerView.h"
#include "app/model/editor/GeneralModel.h"
#include "app/shell/widgets/SharedColorPanel.h"
#include "platform/foundation/StandardFolders.h"
#include "tests/support/TestPaths.h"

#include <QtCore/QDir>
#include <QtTest/QTest>
#include <QtWidgets/QColorDialog>

#include <cstdlib>

namespace annotations::test {

void BrushPanelFixture::SetUp()
{
    platform::StandardFolders::setResourcesDirectory(quiblet::test::sourcePath(QStringLiteral("resources")));
    resetBrush();
}

void BrushPanelFixture::TearDown()
{
    // The panel goes before the reset, so the reset does not reach a living panel.
    m_panel.reset();
    SharedColorPanel::shared().hide();
    resetBrush();
}

void resetBrush()
{
    GeneralModel &model = GeneralModel::shared();
    model.setCurrentBrushType(0);
    model.setCurrentBrushSize(32);
    model.setCurrentBrushOpacity(1);
    model.setCurrentBrushColor(QColor(0, 0, 0));
    model.setColorPickerScenario(0);
    model.setIsEditText(false);
}

void BrushPanelFixture::openPanel(const QRect &frame)
{
    // On a second call the new panel is built before the assignment destroys the old one.
    m_panel = std::make_unique<BrushPanelView>();
    m_panel->setGeometry(frame);
    m_panel->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_panel.get()));
}

QImage BrushPanelFixture::rendered() const
{
    return m_panel->grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

std::vector<int> BrushPanelFixture::litSwatches() const
{
    std::vector<int> lit;
    for (int index = 0; index < BrushPanelView::kSwatchCount; ++index)
        if (m_panel->swatch(index)->isHighlight())
            lit.push_back(index);
    return lit;
}

QString screenshotFolder()
{
    const QString folder = QDir::current().filePath(QStringLiteral("brush-panel-shots"));
    QDir().mkpath(folder);
    return folder;
}

testing::AssertionResult colorNear(const QColor &actual, const QColor &expected, int tolerance)
{
    // The tolerance is inclusive and holds for each channel by itself; alpha is not compared.
    if (std::abs(actual.red() - expected.red()) <= tolerance && std::abs(actual.green() - expected.green()) <= tolerance
        && std::abs(actual.blue() - expected.blue()) <= tolerance)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "(" << actual.red() << ", " << actual.green() << ", " << actual.blue()
                                       << ") is not within " << tolerance << " of (" << expected.red() << ", "
                                       << expected.green() << ", " << expected.blue() << ")";
}

} // namespace annotations::test
