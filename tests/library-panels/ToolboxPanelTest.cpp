// The Toolbox panel, 300 px wide in a window of the test's own, with the
// real sub-panels over a project the test makes: each tab's type, single
// notice and sub-panel (and that the notice comes between the closing and
// the opening), the scrolling frames and their resizes, the selection it
// follows, the recorder and My Media kept across tab changes, previews
// stopped when the music list closes, and presses kept from the window.
// Screenshots of every tab go to library-panel-shots.

#include "app/annotations/panel/BrushPanelView.h"
#include "app/annotations/textitem/TextParameterView.h"
#include "app/library/media/SourceLibraryView.h"
#include "app/library/music/MusicListTableCell.h"
#include "app/library/music/MusicListView.h"
#include "app/library/record/OVAudioRecorder.h"
#include "app/library/record/RecordView.h"
#include "app/library/stickers/StampDetailView.h"
#include "app/library/stickers/StampManager.h"
#include "app/library/stickers/StampView.h"
#include "app/library/toolbox/PanelLibraryView.h"
#include "app/model/document/VideoDataManager.h"
#include "app/model/editor/GeneralModel.h"
#include "app/model/sources/OVAudioSource.h"
#include "app/model/sources/OVImageSource.h"
#include "app/model/sources/OVSourceParameter.h"
#include "app/model/sources/OVTextSource.h"
#include "app/model/sources/OVVideoSource.h"
#include "app/model/store/OVQuibletManager.h"
#include "app/render/FFmpegSourceMediaServices.h"
#include "app/shell/widgets/InterfaceImage.h"
#include "app/shell/widgets/PanelBGView.h"
#include "app/shell/widgets/StatusButton.h"
#include "app/sound/NullSoundOutput.h"
#include "app/sound/SoundEngine.h"
#include "app/sound/SoundVoice.h"
#include "platform/foundation/NotificationCenter.h"
#include "tests/library-record/support/ToneCaptureBackend.h"
#include "tests/support/ExternalTool.h"
#include "tests/support/TestPaths.h"

#include <QtCore/QDir>
#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtGui/QMouseEvent>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

#include <gtest/gtest.h>

#include <functional>

namespace {

using quiblet::test::ToneCaptureBackend;

// Height of the two rows above the sub-panels. It turns a wanted scrolling area into a panel
// height and is also the y at which a fixed sub-panel begins.
constexpr int kTop = PanelLibraryView::kButtonRowHeight + PanelLibraryView::kTabRowHeight;

// The window around the panel; counts the pointer events that reach it.
class Host : public QWidget {
public:
    // Qt hands a mouse event that a child widget ignores on to its parent. The panel is a direct
    // child of this window, so whatever the panel lets through is counted here.
    int pointerEvents = 0;

protected:
    void mousePressEvent(QMouseEvent *) override { ++pointerEvents; }
    void mouseMoveEvent(QMouseEvent *) override { ++pointerEvents; }
    void mouseReleaseEvent(QMouseEvent *) override { ++pointerEvents; }
};

// What the panel showed when "kOpenAnnotationTypeChange" arrived.
struct Notice {
    // The values are copied while the notification is being delivered. Reading the panel after the
    // press would show the finished change and hide the order of its steps.
    QString type;
    // A list and not a single tag, so that two tabs selected at the same moment would be seen.
    QList<qint64> selectedTabs;
    bool markShown = false;
    int openSubPanels = 0;
};

} // namespace

// Builds a project, recorder, sticker manager and silent sound engine and hands them to a real
// panel in a plain window. An observer notes the panel's state at each type change. The services
// are members and the panel lives in the window, so the window has to be destroyed while the
// members still exist.
class ToolboxPanel : public testing::Test {
protected:
    void SetUp() override
    {
        // The recording's length is read back through the media services.
        FFmpegSourceMediaServices::install();
        // The shared model outlives a single test. Its type and parameters are reset so that a tab
        // opened by an earlier test cannot influence this one.
        GeneralModel::shared().setOpenAnnotationType(QString());
        GeneralModel::shared().setSourceParameter(nullptr);
        m_store = std::make_unique<OVQuibletManager>();
        m_project = m_store->createNewProject();
        ASSERT_TRUE(m_project);
        m_store->setCurrentVideo(m_project);
        auto backend = std::make_unique<ToneCaptureBackend>();
        // Taken before the backend is moved into the recorder, which owns it from then on. The
        // pointer is what lets a test feed sound, and it is good only as long as the recorder
        // lives.
        m_backend = backend.get();
        m_recorder = std::make_unique<OVAudioRecorder>(std::move(backend));
        m_stamps = std::make_unique<StampManager>();

        m_host = std::make_unique<Host>();
        // The window is the panel's parent and deletes it. The panel gets plain pointers to the
        // four services, so each of them must outlive the window.
        m_panel = new PanelLibraryView(
            m_host.get(), PanelLibraryView::Services{m_store.get(), m_recorder.get(), m_stamps.get(), &m_engine});
        setScrollHeight(800);
        m_panel->setCurrentVideo(m_project);
        m_host->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_host.get()));
        // Added at the end of the set-up, so notices begin with what the test does itself. The
        // handler reads the panel directly, hence the panel must already exist.
        platform::NotificationCenter::defaultCenter().addObserver(
            this, GeneralModel::kOpenAnnotationTypeChangeNotification, [this](const platform::Notification &) {
                Notice notice;
                notice.type = GeneralModel::shared().openAnnotationType();
                for (qint64 tag = PanelLibraryView::TextTab; tag <= PanelLibraryView::RecordTab; ++tag)
                    if (m_panel->tabButton(int(tag))->isSelected()) notice.selectedTabs << tag;
                notice.markShown = m_panel->markLineView()->isVisible();
                notice.openSubPanels = openSubPanels();
                m_notices << notice;
            });
    }
    void TearDown() override
    {
        // Taken off before the window goes: a notice posted while the panel is being destroyed
        // would otherwise run the handler on a half-destroyed panel.
        platform::NotificationCenter::defaultCenter().removeObserver(this);
        m_host.reset();
        // Carries out deletions that were put off with deleteLater, now, while the store, the
        // recorder, the sticker manager and the engine are still there for the widgets concerned.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        GeneralModel::shared().setSourceParameter(nullptr);
    }

    // The panel's scrolling area `height` tall: the panel is that plus the
    // button and tab rows.
    void setScrollHeight(int height)
    {
        // There is no layout between the two, so both are resized by hand. For a height of 800 the
        // panel becomes 800 + kTop tall, and the handled events let it lay itself out before a
        // test measures it.
        m_host->resize(300, height + kTop);
        m_panel->setGeometry(0, 0, 300, height + kTop);
        QCoreApplication::processEvents();
    }
    // Goes through a real click, so a test covers the button's connection as well as the opening.
    // The events handled afterwards let the new sub-panel be shown and placed.
    void press(int tag)
    {
        QTest::mouseClick(m_panel->tabButton(tag), Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    // Four of the sub-panels exist only while open, so a pointer is enough to count them. The
    // recorder is kept when its tab closes and has to be asked whether it is hidden. isHidden
    // looks at the recorder's own flag, so a hidden parent does not make it count as closed.
    int openSubPanels() const
    {
        return int(m_panel->textPanel() != nullptr) + int(m_panel->brushPanel() != nullptr)
            + int(m_panel->musicListView() != nullptr) + int(m_panel->stampView() != nullptr)
            + int(m_panel->recordView() && !m_panel->recordView()->isHidden());
    }
    // Collects each selected tab, so a comparison with a one-element list also proves that the
    // other four are not selected.
    QList<qint64> selectedTabs() const
    {
        QList<qint64> tags;
        for (qint64 tag = PanelLibraryView::TextTab; tag <= PanelLibraryView::RecordTab; ++tag)
            if (m_panel->tabButton(int(tag))->isSelected()) tags << tag;
        return tags;
    }
    QWidget *document() const { return m_panel->documentView(); }
    void shoot(const QString &name) const
    {
        QCoreApplication::processEvents();
        const QString shots = quiblet::test::outputFolder("QUIBLET_SHOTS_DIR");
        QDir().mkpath(shots);
        m_host->grab().save(shots + QLatin1Char('/') + name);
    }

    // No test moves this clock, so for the sound engine time stands still. Declared before the
    // engine because the engine's output reads it through the callback below.
    double m_clock = 0;
    // Runs silently and is pumped by hand, so no sound device is needed. As an early member it is
    // destroyed after the window and the panel that point to it.
    SoundEngine m_engine{std::make_unique<NullSoundOutput>([this] { return m_clock; }), SoundEngine::Pumping::Manual};
    std::unique_ptr<OVQuibletManager> m_store;
    std::shared_ptr<VideoDataManager> m_project;
    ToneCaptureBackend *m_backend = nullptr;
    std::unique_ptr<OVAudioRecorder> m_recorder;
    std::unique_ptr<StampManager> m_stamps;
    // Declared after the services, so even without TearDown it would be destroyed before them.
    std::unique_ptr<Host> m_host;
    // Owned by the window; the pointer must not be used once the window has been reset.
    PanelLibraryView *m_panel = nullptr;
    QList<Notice> m_notices;
};

// One press per row, with the state checked twice: in the notice, where no sub-panel is open, and
// after the press, where exactly one is. Together they fix the order: the old one closes, the
// notice goes out, the new one opens.
TEST_F(ToolboxPanel, EachTabSetsItsTypePostsOnceAndOpensItsSubPanel)
{
    EXPECT_EQ(m_panel->bgView()->title(), QStringLiteral("Toolbox"));
    EXPECT_EQ(m_panel->annotationBtnBGView()->palette().color(QPalette::Window), QColor(0x36, 0x36, 0x36));
    EXPECT_EQ(m_panel->markLineView()->palette().color(QPalette::Window), QColor(0, 255, 180));
    EXPECT_FALSE(m_panel->markLineView()->isVisible());
    EXPECT_TRUE(selectedTabs().isEmpty());
    shoot(QStringLiteral("toolbox-none.png"));
    // The built-in sticker packs, for the Sticker tab's picture.
    QSignalSpy listed(m_stamps.get(), &StampManager::categoriesChanged);
    // The spy is set up before the fetch, so a signal sent quickly is not missed. Waiting here
    // keeps the grid of packs from being photographed empty.
    m_stamps->fetchStampSource();
    ASSERT_TRUE(QTest::qWaitFor([&listed] { return listed.count() > 0; }, 20000));

    // The type is not always the tab's name: the sticker tab sets "Stamp" and the brush tab
    // "Sketch". The height is compared only for sub-panels that scroll, so the 0 of the other two
    // is not used.
    const struct {
        int tag;
        const char *stem;
        const char *tooltip;
        const char *type;
        // The opened sub-panel, and whether it scrolls.
        std::function<QWidget *(PanelLibraryView &)> subPanel;
        bool scrolls;
        int height;
    } tabs[] = {
        {100, "text", "Caption", "Text", [](PanelLibraryView &p) -> QWidget * { return p.textPanel(); }, true, 700},
        {101, "music", "Music", "Music", [](PanelLibraryView &p) -> QWidget * { return p.musicListView(); }, false, 0},
        {102, "sticker", "Sticker", "Stamp", [](PanelLibraryView &p) -> QWidget * { return p.stampView(); }, false, 0},
        {103, "brush", "Brush", "Sketch", [](PanelLibraryView &p) -> QWidget * { return p.brushPanel(); }, true, 400},
        {104, "recording", "Recording", "Record", [](PanelLibraryView &p) -> QWidget * { return p.recordView(); }, true, 320},
        // Back to the first: the recorder hides and a new text panel opens.
        {100, "text", "Caption", "Text", [](PanelLibraryView &p) -> QWidget * { return p.textPanel(); }, true, 700},
    };
    for (const auto &tab : tabs) {
        SCOPED_TRACE(tab.stem);
        StatusButton *button = m_panel->tabButton(tab.tag);
        ASSERT_TRUE(button);
        EXPECT_EQ(button->toolTip(), QLatin1String(tab.tooltip));
        const QString picture = QStringLiteral("btn_tab_") + QLatin1String(tab.stem);
        EXPECT_FALSE(button->normalImage().isNull());
        EXPECT_EQ(button->normalImage(), shell::InterfaceImage::named(picture + QStringLiteral("01")));
        EXPECT_EQ(button->selectedImage(), shell::InterfaceImage::named(picture + QStringLiteral("02")));
        // Two different pictures are needed for the later check on the shown one to mean anything;
        // with equal ones it would pass whether or not the button changed.
        EXPECT_NE(button->normalImage(), button->selectedImage());

        // Drops the notices of the previous row, so the count of 1 belongs to this press alone.
        m_notices.clear();
        press(tab.tag);
        EXPECT_EQ(GeneralModel::shared().openAnnotationType(), QLatin1String(tab.type));
        ASSERT_EQ(m_notices.size(), 1);
        // At the notice: the type set, this tab alone chosen, the earlier
        // sub-panel closed and this one not open yet.
        EXPECT_EQ(m_notices[0].type, QLatin1String(tab.type));
        EXPECT_EQ(m_notices[0].selectedTabs, QList<qint64>{tab.tag});
        EXPECT_TRUE(m_notices[0].markShown);
        EXPECT_EQ(m_notices[0].openSubPanels, 0);

        EXPECT_EQ(selectedTabs(), QList<qint64>{tab.tag});
        EXPECT_EQ(button->shownImage(), button->selectedImage());
        EXPECT_TRUE(m_panel->markLineView()->isVisible());
        EXPECT_EQ(m_panel->markLineView()->x(), button->x());
        QWidget *opened = tab.subPanel(*m_panel);
        ASSERT_TRUE(opened);
        EXPECT_TRUE(opened->isVisible());
        EXPECT_EQ(openSubPanels(), 1);
        EXPECT_EQ(m_panel->scrollView()->isVisible(), tab.scrolls);
        if (tab.scrolls) {
            EXPECT_EQ(opened->parentWidget(), document());
            // The sub-panel keeps its own height even when the document is taller. Brush stays at
            // 400, for instance, in an area of 800.
            EXPECT_EQ(opened->geometry(), QRect(0, 0, 300, tab.height));
        } else {
            // The fixed area less the tab row: the panel under the rows.
            EXPECT_EQ(opened->parentWidget(), m_panel->annoationView());
            // Measured in the panel's coordinates, since the sub-panel sits inside a nested area.
            // It fills the 800 from the set-up, starting right under the two rows.
            EXPECT_EQ(QRect(opened->mapTo(m_panel, QPoint()), opened->size()), QRect(0, kTop, 300, 800));
        }
        shoot(QStringLiteral("toolbox-%1.png").arg(QLatin1String(tab.stem)));
    }

    m_notices.clear();
    QTest::mouseClick(m_panel->libraryBtn(), Qt::LeftButton);
    ASSERT_EQ(m_notices.size(), 1);
    EXPECT_EQ(m_notices[0].type, QStringLiteral("Library"));
    shoot(QStringLiteral("toolbox-library.png"));
}

TEST_F(ToolboxPanel, TheTextTabEditsTheSelectedTextOrANewOneWithTheEditorsParameters)
{
    const auto selected = OVTextSource::init();

    // The selected text: its own panel, the selection kept.
    m_project->setCurrentSource(selected);
    // Selecting the text has already opened its tab, because the panel follows the selection. The
    // press opens the tab once more and must come back to the same text, not to a new one.
    press(PanelLibraryView::TextTab);
    ASSERT_TRUE(m_panel->textPanel());
    EXPECT_EQ(m_panel->textPanel()->source(), selected);
    EXPECT_EQ(m_project->currentSource(), selected);

    // Any other selection: cleared, and a new text carrying a copy of the
    // editor's parameters, not put into the project.
    const auto sourcesBefore = m_project->allSources().size();
    auto parameter = OVSourceParameter::init();
    parameter->setTextColor(QColor(10, 200, 30));
    parameter->setThickness(3);
    GeneralModel::shared().setSourceParameter(parameter);
    // A video clip opens no tab by itself, so the text panel found below is the work of the press.
    m_project->setCurrentSource(OVVideoSource::init());
    press(PanelLibraryView::TextTab);
    EXPECT_FALSE(m_project->currentSource());
    ASSERT_TRUE(m_panel->textPanel());
    const auto made = m_panel->textPanel()->source();
    ASSERT_TRUE(made);
    EXPECT_NE(made, selected);
    ASSERT_TRUE(made->parameter());
    // The pointers must differ while the values agree. Sharing one object would let an edit of the
    // new text change the editor's own parameters.
    EXPECT_NE(made->parameter(), parameter.get());
    EXPECT_EQ(made->parameter()->textColor(), QColor(10, 200, 30));
    EXPECT_EQ(made->parameter()->thickness(), 3);
    // The new text belongs to the panel for now; opening the tab must not already put something
    // into the project.
    EXPECT_EQ(m_project->allSources().size(), sourcesBefore);

    // No project open: a new text all the same.
    m_store->setCurrentVideo(nullptr);
    m_notices.clear();
    press(PanelLibraryView::TextTab);
    ASSERT_TRUE(m_panel->textPanel());
    EXPECT_TRUE(m_panel->textPanel()->source());
    EXPECT_NE(m_panel->textPanel()->source(), made);
    EXPECT_EQ(m_notices.size(), 1);
}

TEST_F(ToolboxPanel, ScrollingPanelsSitAtTheTopOfADocumentThatFollowsTheArea)
{
    // The rows follow two rules. On opening, the document takes the larger of the area and the
    // panel's height: Brush is 400, so 800 in an area of 800 and 400 in one of 300. On a resize it
    // takes the area's height if the panel fits, and otherwise keeps the height it had. Text is
    // 700, so at 500 it stays as opened, at 1000 it becomes 1000, and at 200 it remains 1000.
    const struct {
        int tag;
        int area;
        // The document's height when opened, then after resizing the area
        // to 500, to 1000 and to 200.
        int opened, at500, at1000, at200;
    } rows[] = {
        {PanelLibraryView::TextTab, 800, 800, 800, 1000, 1000},
        {PanelLibraryView::TextTab, 300, 700, 700, 1000, 1000},
        {PanelLibraryView::BrushTab, 800, 800, 500, 1000, 1000},
        {PanelLibraryView::BrushTab, 300, 400, 500, 1000, 1000},
        {PanelLibraryView::RecordTab, 800, 800, 500, 1000, 1000},
        {PanelLibraryView::RecordTab, 300, 320, 500, 1000, 1000},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(testing::Message() << row.tag << " in " << row.area);
        setScrollHeight(row.area);
        // Another scrolling panel first, scrolled to its end.
        press(row.tag == PanelLibraryView::TextTab ? PanelLibraryView::BrushTab : PanelLibraryView::TextTab);
        QScrollBar *bar = m_panel->scrollView()->verticalScrollBar();
        // Moves the bar away from the top, so that 0 after the next press is a real reset. This
        // matters in the rows with an area of 300, where the first panel is taller than the area;
        // at 800 there is nothing to scroll.
        bar->setValue(bar->maximum());
        QCoreApplication::processEvents();

        press(row.tag);
        const int height = row.tag == PanelLibraryView::TextTab ? 700 : row.tag == PanelLibraryView::BrushTab ? 400 : 320;
        // The expected value is the sub-panel's own height, which does not change with the area.
        // The document's height, checked below, depends on both.
        EXPECT_EQ(m_panel->offsetHeight(), height);
        EXPECT_EQ(m_panel->scrollView()->height(), row.area);
        EXPECT_EQ(document()->width(), 300);
        EXPECT_EQ(document()->height(), row.opened);
        EXPECT_EQ(bar->value(), 0);
        EXPECT_EQ(bar->maximum(), std::max(0, row.opened - m_panel->scrollView()->viewport()->height()));
        QWidget *panel = row.tag == PanelLibraryView::TextTab    ? static_cast<QWidget *>(m_panel->textPanel())
                       : row.tag == PanelLibraryView::BrushTab ? static_cast<QWidget *>(m_panel->brushPanel())
                                                                : static_cast<QWidget *>(m_panel->recordView());
        ASSERT_TRUE(panel);
        // Measured against the viewport, so the scroll position is included: a panel placed
        // rightly in a document that is still scrolled down would fail.
        EXPECT_EQ(panel->mapTo(m_panel->scrollView()->viewport(), QPoint()), QPoint(0, 0));

        setScrollHeight(500);
        EXPECT_EQ(document()->height(), row.at500);
        setScrollHeight(1000);
        EXPECT_EQ(document()->height(), row.at1000);
        // The order of the three sizes counts. The panels are all taller than 200, so the document
        // keeps its last height, which is 1000 because of the step before.
        setScrollHeight(200);
        EXPECT_EQ(document()->height(), row.at200);
        EXPECT_EQ(document()->width(), 300);
    }
}

TEST_F(ToolboxPanel, TheSelectionOpensTheTabOfATextASketchOrASticker)
{
    const auto text = OVTextSource::init();
    const auto sketch = OVImageSource::init();
    sketch->setImageType(OVImageSource::ImageSketch);
    const auto sticker = OVImageSource::init();
    sticker->setImageType(OVImageSource::ImageOverlay);
    const auto trackPicture = OVImageSource::init();
    trackPicture->setImageType(OVImageSource::ImageTrack);
    const auto sound = OVAudioSource::init();
    const auto clip = OVVideoSource::init();

    const struct {
        const char *name;
        std::shared_ptr<OVSource> source;
        bool brushOpenFirst; // the Brush tab pressed before: the type is "Sketch"
        qint64 tab;          // 0: nothing opens
        const char *type;
        int notices;
    } rows[] = {
        {"text", text, false, 100, "Text", 1},
        {"sketch", sketch, false, 103, "Sketch", 1},
        {"sketch while sketching", sketch, true, 103, "Sketch", 1},
        {"sticker", sticker, false, 102, "Stamp", 1},
        {"video clip", clip, false, 0, "Before", 0},
        {"sound", sound, false, 0, "Before", 0},
        {"picture on a track", trackPicture, false, 0, "Before", 0},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Puts the panel back to no tab and clears the selection, so that setting the row's source
        // is a change of selection each time, whatever the previous row left behind.
        m_panel->closeCurrentAnnotation();
        m_project->setCurrentSource(nullptr);
        annotations::BrushPanelView *brush = nullptr;
        if (row.brushOpenFirst) {
            press(PanelLibraryView::BrushTab);
            brush = m_panel->brushPanel();
        } else {
            // A word that belongs to no tab. If it is still there after the selection, nothing has
            // touched the type.
            GeneralModel::shared().setOpenAnnotationType(QStringLiteral("Before"));
        }
        // The Library is chosen first so that both outcomes can be seen: an annotation must bring
        // the tools back, and another source must leave the Library where it is. Notices from
        // these preparations are cleared before the selection is made.
        m_panel->setIsLibrary(true);
        // Noted because selecting a sticker opens the sticker panel without changing the scrolling
        // frame's visibility, whereas pressing the Sticker tab hides that frame.
        const bool scrollShown = m_panel->scrollView()->isVisible();
        m_notices.clear();

        m_project->setCurrentSource(row.source);
        // A sketch selected while sketching also posts once. What differs in that row is that the
        // brush panel stays the same object, which is checked below.
        EXPECT_EQ(m_notices.size(), row.notices);
        EXPECT_EQ(GeneralModel::shared().openAnnotationType(), QLatin1String(row.type));
        if (row.tab == 0) {
            EXPECT_TRUE(selectedTabs().isEmpty());
            EXPECT_EQ(openSubPanels(), 0);
            EXPECT_TRUE(m_panel->isLibrary());
            continue;
        }
        EXPECT_FALSE(m_panel->isLibrary());
        EXPECT_EQ(selectedTabs(), QList<qint64>{row.tab});
        EXPECT_EQ(openSubPanels(), 1);
        if (row.tab == PanelLibraryView::TextTab) {
            ASSERT_TRUE(m_panel->textPanel());
            EXPECT_EQ(m_panel->textPanel()->source(), text);
        } else if (row.tab == PanelLibraryView::BrushTab) {
            ASSERT_TRUE(m_panel->brushPanel());
            // Already sketching: the brush panel stays as it was.
            if (brush) {
                EXPECT_EQ(m_panel->brushPanel(), brush);
            }
        } else {
            ASSERT_TRUE(m_panel->stampView());
            EXPECT_TRUE(m_panel->stampView()->isVisible());
            EXPECT_EQ(m_panel->scrollView()->isVisible(), scrollShown);
        }
    }

    // A source that fits no tab, handed directly, only posts.
    m_notices.clear();
    m_panel->openPanel(clip);
    // The same clip posted nothing when it was selected. The sorting out of unsuitable sources
    // thus happens while following the selection and not in openPanel, so a direct caller has to
    // expect the notice.
    EXPECT_EQ(m_notices.size(), 1);

    // Hidden, the panel follows nothing.
    m_panel->closeCurrentAnnotation();
    m_panel->hide();
    m_notices.clear();
    m_project->setCurrentSource(text);
    EXPECT_TRUE(m_notices.isEmpty());
    EXPECT_TRUE(selectedTabs().isEmpty());
    EXPECT_FALSE(m_panel->textPanel());
}

TEST_F(ToolboxPanel, TheSelectionIsFollowedOnTheProjectLastGivenOnce)
{
    const auto text = OVTextSource::init();
    // The same project again: still one connection.
    m_panel->setCurrentVideo(m_project);
    m_project->setCurrentSource(text);
    // A second connection to the same project would run the handler twice and give 2 here.
    EXPECT_EQ(m_notices.size(), 1);

    const auto other = m_store->createNewProject();
    ASSERT_TRUE(other);
    m_panel->setCurrentVideo(other);
    EXPECT_EQ(m_panel->currentVideo(), other);
    // Closes the text panel opened through the first project, so that finding none below means the
    // old project is no longer followed.
    m_panel->closeCurrentAnnotation();
    m_notices.clear();
    m_project->setCurrentSource(text);
    EXPECT_TRUE(m_notices.isEmpty());
    EXPECT_FALSE(m_panel->textPanel());
    other->setCurrentSource(text);
    EXPECT_EQ(m_notices.size(), 1);
    EXPECT_TRUE(m_panel->textPanel());
}

// The recorder view is the one sub-panel that must not be rebuilt, since a recording runs on while
// other tabs are used. The test compares the view and its button by pointer at each stop and
// finally measures the recording for gaps.
TEST_F(ToolboxPanel, ARecordingGoesOnAcrossTabChangesWithTheSameRecorder)
{
    // There is no button until the Recording tab has been opened for the first time, so callers
    // must expect null.
    EXPECT_FALSE(m_panel->recordButton());
    press(PanelLibraryView::RecordTab);
    RecordView *recorder = m_panel->recordView();
    ASSERT_TRUE(recorder);
    QAbstractButton *button = m_panel->recordButton();
    ASSERT_TRUE(button);
    EXPECT_EQ(button, recorder->recordBtn());

    QTest::mouseClick(recorder->recordBtn(), Qt::LeftButton);
    ASSERT_TRUE(m_recorder->isRecording());
    m_backend->feed(10);
    press(PanelLibraryView::MusicTab);
    EXPECT_FALSE(recorder->isVisible());
    EXPECT_EQ(m_panel->recordView(), recorder);
    EXPECT_EQ(m_panel->recordButton(), button);
    EXPECT_TRUE(m_recorder->isRecording());
    m_backend->feed(10);
    press(PanelLibraryView::BrushTab);
    // The stronger case: not merely another tab but no tab at all. The recording must go on here
    // too.
    m_panel->closeCurrentAnnotation();
    EXPECT_TRUE(m_recorder->isRecording());
    m_backend->feed(5);

    press(PanelLibraryView::RecordTab);
    EXPECT_EQ(m_panel->recordView(), recorder);
    EXPECT_TRUE(recorder->isVisible());
    EXPECT_EQ(m_panel->recordButton(), button);
    QTest::mouseClick(recorder->recordBtn(), Qt::LeftButton);
    // The end of the recording may come after the click has returned, so it is waited for before
    // the project is searched.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !m_recorder->isRecording(); }, 10000));
    std::shared_ptr<OVAudioSource> voice;
    for (const auto &source : m_project->allSources())
        if (auto audio = std::dynamic_pointer_cast<OVAudioSource>(source)) voice = audio;
    ASSERT_TRUE(voice);
    // Every buffer fed, before and after the tab changes.
    EXPECT_NEAR(voice->duration(), 2.5, 0.01);
}

TEST_F(ToolboxPanel, MyMediaIsMadeOnceAndShownWhileTheLibraryIsChosen)
{
    QSignalSpy flag(m_panel, &PanelLibraryView::isLibraryChanged);
    QTest::mouseClick(m_panel->libraryBtn(), Qt::LeftButton);
    ASSERT_EQ(flag.count(), 1);
    EXPECT_TRUE(flag[0][0].toBool());
    SourceLibraryView *library = m_panel->libraryView();
    ASSERT_TRUE(library);
    EXPECT_TRUE(m_panel->isLibrary());
    EXPECT_TRUE(library->isVisible());
    EXPECT_EQ(library->parentWidget(), m_panel);
    // Begins right under the button row, so it covers the tab row as well as the sub-panels.
    EXPECT_EQ(library->geometry(), QRect(0, PanelLibraryView::kButtonRowHeight, 300, 800 + kTop - 27));
    EXPECT_EQ(GeneralModel::shared().openAnnotationType(), QStringLiteral("Library"));

    // A tab does not change the flag.
    press(PanelLibraryView::TextTab);
    EXPECT_TRUE(m_panel->isLibrary());
    QTest::mouseClick(m_panel->annotationBtn(), Qt::LeftButton);
    EXPECT_FALSE(m_panel->isLibrary());
    ASSERT_EQ(flag.count(), 2);
    EXPECT_FALSE(flag[1][0].toBool());
    EXPECT_FALSE(library->isVisible());
    // The tab pressed while the Library was showing had already set its type, and going back to
    // the tools keeps it.
    EXPECT_EQ(GeneralModel::shared().openAnnotationType(), QStringLiteral("Text"));

    m_notices.clear();
    QTest::mouseClick(m_panel->libraryBtn(), Qt::LeftButton);
    QTest::mouseClick(m_panel->libraryBtn(), Qt::LeftButton);
    EXPECT_EQ(m_panel->libraryView(), library);
    EXPECT_TRUE(library->isVisible());
    // Every assignment is announced, also of the same value.
    EXPECT_EQ(flag.count(), 4);
    // The Library button was pressed twice in a row, and both presses post. With the flag's two
    // earlier changes that makes the 4 announcements counted above, though the last one brought no
    // new value.
    ASSERT_EQ(m_notices.size(), 2);
    EXPECT_EQ(m_notices[1].type, QStringLiteral("Library"));

    // Closing the tools leaves the Library alone.
    m_panel->closeCurrentAnnotation();
    // Still the object made at the first press: closing the tools and switching away hide the view
    // at most, so it is not built again.
    EXPECT_EQ(m_panel->libraryView(), library);
    EXPECT_TRUE(library->isVisible());
    EXPECT_TRUE(m_panel->isLibrary());
    EXPECT_FALSE(m_panel->textPanel());
    EXPECT_TRUE(selectedTabs().isEmpty());
    EXPECT_FALSE(m_panel->markLineView()->isVisible());

    // A selected annotation brings the tools back.
    m_panel->openPanel(OVTextSource::init());
    EXPECT_FALSE(m_panel->isLibrary());
    EXPECT_FALSE(library->isVisible());
    EXPECT_EQ(m_panel->libraryView(), library);
}

TEST_F(ToolboxPanel, ClosingTheMusicTabStopsItsPreview)
{
    QTemporaryDir music;
    ASSERT_TRUE(music.isValid());
    // Has ffmpeg write five seconds of a 440 Hz tone, so the music list has one real file to find
    // and play and the test needs no sound file of its own.
    ASSERT_TRUE(quiblet::test::runTool(QStringLiteral("ffmpeg"),
                                       {"-v", "error", "-y", "-f", "lavfi", "-i", "sine=frequency=440:duration=5",
                                        music.filePath(QStringLiteral("tone.mp3"))})
                    .ok());
    press(PanelLibraryView::MusicTab);
    MusicListView *list = m_panel->musicListView();
    ASSERT_TRUE(list);
    // The scan starts a moment after the list is made.
    list->library().setMusicFolder(music.path());
    ASSERT_TRUE(QTest::qWaitFor([list] { return list->cells().size() == 1; }, 20000));
    QTest::mouseClick(list->cells()[0]->playButton(), Qt::LeftButton);
    // The test holds on to the voice itself, because the list that knows it is gone after the tab
    // change.
    const auto voice = list->playingVoice();
    ASSERT_TRUE(voice);
    ASSERT_TRUE(m_engine.hasVoice(voice));
    shoot(QStringLiteral("toolbox-music-playing.png"));

    press(PanelLibraryView::StickerTab);
    // Asks the engine and not the list. Dropping the list without stopping its voice would leave
    // the sound playing with nothing left to stop it.
    EXPECT_FALSE(m_engine.hasVoice(voice));
    EXPECT_FALSE(m_panel->musicListView());
}

TEST_F(ToolboxPanel, ClosingHidesTheRecorderAndDropsTheOtherPanels)
{
    press(PanelLibraryView::RecordTab);
    RecordView *recorder = m_panel->recordView();
    m_panel->closeCurrentAnnotation();
    EXPECT_TRUE(selectedTabs().isEmpty());
    EXPECT_FALSE(m_panel->markLineView()->isVisible());
    EXPECT_EQ(m_panel->recordView(), recorder);
    EXPECT_TRUE(recorder->isHidden());

    press(PanelLibraryView::BrushTab);
    // A QPointer turns null when its object is deleted, which is how the test can tell that the
    // old panel was really destroyed and not just let go.
    QPointer<annotations::BrushPanelView> brush = m_panel->brushPanel();
    ASSERT_TRUE(brush);
    // Opening the brush panel again replaces the held one.
    m_panel->openBrushPanel();
    EXPECT_NE(m_panel->brushPanel(), brush.data());
    // Deletions put off with deleteLater are not carried out by handling ordinary events, so they
    // are called for by type. Before this the old panel may still exist.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(brush);
    // Removes the sub-panel but leaves the tab and its mark alone. closeCurrentAnnotation, used
    // above and below, goes further and clears the chosen tab too.
    m_panel->closeAnnotaionsView();
    EXPECT_FALSE(m_panel->brushPanel());
    EXPECT_EQ(openSubPanels(), 0);
    // The tab stays chosen: only the sub-panels went.
    EXPECT_EQ(selectedTabs(), QList<qint64>{PanelLibraryView::BrushTab});

    press(PanelLibraryView::StickerTab);
    ASSERT_TRUE(m_panel->stampView());
    m_panel->closeCurrentAnnotation();
    EXPECT_FALSE(m_panel->stampView());
    // The fixed area that held the sticker panel has to be hidden with it, or an empty surface
    // would stay over the panel.
    EXPECT_FALSE(m_panel->annoationView()->isVisible());
}

TEST_F(ToolboxPanel, PointerEventsOnThePanelGoNoFurther)
{
    QWidget *surface = m_panel->bgView();
    // A point below the two rows while no sub-panel is open, so the events meet the bare
    // background of the panel.
    const QPoint at(150, 600);
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseMove, QEvent::MouseButtonRelease}) {
        // Sent by hand to the background, so Qt's passing on from child to parent takes place as
        // for a real pointer. The buttons held are empty on release, as the left button is no
        // longer down by then.
        QMouseEvent event(type, at, surface->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(surface, &event);
    }
    // A press that got through would be taken by the window as its own, so the panel has to accept
    // each of the three kinds, the move included.
    EXPECT_EQ(m_host->pointerEvents, 0);
}
