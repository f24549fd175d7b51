// The feature tour over a coloured workspace: the dimming and its hole,
// where each callout stands, its growth with the description, its pointer,
// and the mouse: a left press moves on, nothing else reaches the workspace.

#include "app/shell/tour/GuidePopView.h"
#include "app/shell/tour/GuideView.h"
#include "app/shell/tour/HollowOutView.h"
#include "app/shell/tour/TourSteps.h"
#include "app/shell/widgets/GuideScrollView.h"
#include "tests/shell/widgets/WidgetTestSupport.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTranslator>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QWindow>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// A workspace of four coloured quarters under a 40-point title strip.
class ColouredArea : public QWidget {
public:
    using QWidget::QWidget;
    static QColor colourAt(QPoint point, QSize size)
    {
        const bool right = point.x() >= size.width() / 2;
        const bool lower = point.y() >= size.height() / 2;
        static const QColor colours[] = {QColor(200, 40, 40), QColor(40, 200, 40), QColor(40, 40, 200),
                                         QColor(220, 220, 60)};
        return colours[(right ? 1 : 0) + (lower ? 2 : 0)];
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const int w = width() / 2, h = height() / 2;
        painter.fillRect(0, 0, w, h, colourAt({0, 0}, size()));
        painter.fillRect(w, 0, width() - w, h, colourAt({w, 0}, size()));
        painter.fillRect(0, h, w, height() - h, colourAt({0, h}, size()));
        painter.fillRect(w, h, width() - w, height() - h, colourAt({w, h}, size()));
    }
};

// The areas the workspace highlights: media library, toolbox, tool bar.
const QRect kAreas[] = {QRect(0, 0, 300, 500), QRect(960, 0, 320, 500), QRect(0, 500, 1280, 40)};

class Tour : public testing::Test {
protected:
    void SetUp() override
    {
        m_window = std::make_unique<QWidget>();
        m_window->resize(1280, 800);
        auto *strip = new QWidget(m_window.get());
        strip->setGeometry(0, 0, 1280, 40);
        m_workspace = new ColouredArea(m_window.get());
        m_workspace->setGeometry(0, 40, 1280, 760);
        m_button = new QPushButton(QStringLiteral("Import"), m_workspace);
        m_button->setGeometry(20, 20, 100, 30);
        QObject::connect(m_button, &QPushButton::clicked, [this] { ++m_buttonClicks; });
        m_guide = new GuideView(m_workspace);
        shelltest::showAndWait(m_window.get());
        show(0);
    }

    // Shows `step` the way the workspace chains them.
    void show(int step)
    {
        m_guide->guideViewWithType(step, m_workspace->rect(), kAreas[step], [this](QMouseEvent *, int shown) {
            m_pressed << shown;
            if (shown < 2) show(shown + 1);
        });
        QCoreApplication::processEvents();
    }
    // The callout's frame in the window's content.
    QRect calloutInWindow() const
    {
        GuidePopView *pop = m_guide->guidePopView();
        return QRect(pop->mapTo(m_window.get(), QPoint()), pop->size());
    }
    QImage shot(const QString &name) { return shelltest::saveShot(m_window.get(), name); }
    QPoint inWindow(QPoint workspacePoint) const { return m_workspace->mapTo(m_window.get(), workspacePoint); }

    std::unique_ptr<QWidget> m_window;
    ColouredArea *m_workspace = nullptr;
    QPushButton *m_button = nullptr;
    GuideView *m_guide = nullptr;
    QList<int> m_pressed;
    int m_buttonClicks = 0;
};

TEST_F(Tour, OutsideTheHoleIsHalvedInsideItUnchanged)
{
    const QImage picture = shot(QStringLiteral("tour-step0"));
    const QSize size = m_workspace->size();
    // Inside the hole (clear of the callout and the button), and outside
    // it in every quarter.
    const QPoint inside(150, 400);
    const QPoint outside[] = {QPoint(500, 300), QPoint(1100, 300), QPoint(200, 700), QPoint(1100, 700)};
    const QColor original = ColouredArea::colourAt(inside, size);
    EXPECT_TRUE(shelltest::near(picture.pixelColor(inWindow(inside)), original, 2));
    for (const QPoint &point : outside) {
        const QColor base = ColouredArea::colourAt(point, size);
        const QColor halved(base.red() / 2, base.green() / 2, base.blue() / 2);
        EXPECT_TRUE(shelltest::near(picture.pixelColor(inWindow(point)), halved, 2))
            << point.x() << "," << point.y() << " " << picture.pixelColor(inWindow(point)).name().toStdString();
    }
}

TEST_F(Tour, CalloutsStandWhereEachStepSays)
{
    GuidePopView *pop = m_guide->guidePopView();
    const int height = pop->height();
    const QFontMetricsF metrics(pop->desLabel()->font());
    const int descriptionHeight = int(std::ceil(
        metrics.boundingRect(QRectF(0, 0, pop->desLabel()->width(), 1e6), Qt::TextWordWrap, pop->desLabel()->text())
            .height()));
    EXPECT_EQ(height, descriptionHeight + 131);

    struct Row {
        int step;
        QRect expected; // in the window's content
    };
    // The workspace starts 40 points down the window.
    const Row rows[] = {
        {0, QRect(0 + 300 - 40, 101, 320, 0)},
        {1, QRect(960 - 300, 130, 320, 0)},
        {2, QRect(0 + 105, 40 + 500, 320, 0)}, // bottom edge on the tool bar's top
    };
    for (const Row &row : rows) {
        show(row.step);
        const QRect frame = calloutInWindow();
        EXPECT_EQ(frame.width(), 320) << row.step;
        EXPECT_EQ(frame.height(), pop->desLabel()->height() + 131) << row.step;
        EXPECT_EQ(frame.x(), row.expected.x()) << row.step;
        if (row.step < 2)
            EXPECT_EQ(frame.y(), row.expected.y()) << row.step;
        else
            EXPECT_EQ(frame.y() + frame.height(), row.expected.y()) << row.step;
        const QImage picture = shot(QStringLiteral("tour-callout-%1").arg(row.step));
        // The pointer's colour, just inside its tip.
        const QPoint tips[] = {QPoint(4, 40), QPoint(frame.width() - 4, 40), QPoint(40, frame.height() - 4)};
        EXPECT_TRUE(shelltest::near(picture.pixelColor(frame.topLeft() + tips[row.step]), QColor(238, 238, 238), 2))
            << row.step;
        // The texts of the step.
        const shell::TourStepTexts texts = shell::tourStepTexts(row.step);
        EXPECT_EQ(pop->titleLabel()->text(), texts.title);
        EXPECT_EQ(pop->numLabel()->text(), QStringLiteral("%1/3").arg(row.step + 1));
    }
    EXPECT_EQ(shell::tourStepTexts(2).description.count(QStringLiteral("\n\n")), 2);
}

// A translation that lengthens the first step's description by two lines.
class LongerDescription : public QTranslator {
public:
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *source, const char *, int) const override
    {
        const QString text = QString::fromUtf8(source);
        if (QLatin1String(context) == QLatin1String("GuidePopView") && text.startsWith(QLatin1String("Import clips")))
            return text + QStringLiteral("\nOne more line.\nAnd another.");
        return {};
    }
};

TEST_F(Tour, TwoMoreDescriptionLinesGrowTheCalloutDownwardsOnly)
{
    const QRect before = calloutInWindow();
    LongerDescription translator;
    QCoreApplication::installTranslator(&translator);
    show(0);
    QCoreApplication::removeTranslator(&translator);
    const QRect after = calloutInWindow();
    const double lines = 2 * QFontMetricsF(m_guide->guidePopView()->desLabel()->font()).lineSpacing();
    EXPECT_NEAR(after.height() - before.height(), lines, 1.0);
    EXPECT_EQ(after.top(), before.top());
    EXPECT_EQ(after.top(), 101);
    shot(QStringLiteral("tour-step0-longer"));
}

TEST_F(Tour, OnlyALeftPressMovesOnAndNothingReachesTheWorkspace)
{
    QWindow *window = m_window->windowHandle();
    // Right presses, moves and wheel turns do nothing, over the hole too.
    QTest::mouseClick(window, Qt::RightButton, {}, inWindow(m_button->geometry().center()));
    QTest::mouseMove(window, inWindow(QPoint(600, 300)));
    shelltest::wheelAt(m_workspace, QPoint(600, 300), QPoint(0, 120));
    EXPECT_TRUE(m_pressed.isEmpty());

    // A left click on the button inside the hole moves the tour on and
    // leaves the button alone.
    QTest::mouseClick(window, Qt::LeftButton, {}, inWindow(m_button->geometry().center()));
    EXPECT_EQ(m_pressed, QList<int>{0});
    EXPECT_EQ(m_guide->guideType(), 1);
    QTest::mouseClick(window, Qt::LeftButton, {}, inWindow(QPoint(600, 300)));
    QTest::mouseClick(window, Qt::LeftButton, {}, inWindow(QPoint(600, 300)));
    EXPECT_EQ(m_pressed, (QList<int>{0, 1, 2}));
    EXPECT_EQ(m_buttonClicks, 0);

    // The overlay follows its host's size.
    m_workspace->resize(1000, 600);
    QCoreApplication::processEvents();
    EXPECT_EQ(m_guide->geometry(), QRect(0, 0, 1000, 600));
    EXPECT_EQ(m_guide->hollowOutView()->geometry(), QRect(0, 0, 1000, 600));
}

TEST(GuideScroll, TheWheelNeitherScrollsItNorTravelsOn)
{
    // A guide scroll view inside an ordinary one: neither moves.
    QScrollArea outer;
    outer.resize(300, 300);
    auto *outerContent = new QWidget;
    outerContent->resize(300, 2000);
    outer.setWidget(outerContent);
    auto *inner = new GuideScrollView(outerContent);
    inner->setGeometry(0, 0, 280, 200);
    auto *innerContent = new QWidget;
    innerContent->resize(260, 1500);
    inner->setWidget(innerContent);
    shelltest::showAndWait(&outer);
    inner->verticalScrollBar()->setValue(50);

    shelltest::wheelAt(inner->viewport(), QPoint(100, 100), QPoint(0, -120));
    shelltest::wheelAt(inner->verticalScrollBar(), QPoint(5, 50), QPoint(0, -120));
    EXPECT_EQ(inner->verticalScrollBar()->value(), 50);
    EXPECT_EQ(outer.verticalScrollBar()->value(), 0);
    inner->verticalScrollBar()->setValue(80);
    EXPECT_EQ(inner->verticalScrollBar()->value(), 80);
}

} // namespace
