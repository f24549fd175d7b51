// A layer bar's context menu wired as the workspace wires the timeline:
// the rows per kind under a loaded translation, the actions by id (edit,
// keyframe rows, one duration dialog centred on the window, the in-place
// rename without undo, delete), the canvas item's forwarded entries, and
// removal by "removeSource" and by the bar's own Delete key.

#include "app/model/editor/GeneralModel.h"
#include "app/model/sources/OVSource.h"
#include "app/model/undo/OVUndoManager.h"
#include "app/shell/widgets/InputField.h"
#include "app/timeline/keyframes/KeyFramesPanel.h"
#include "app/timeline/view/TagIndexView.h"
#include "app/timeline/view/TimeLineTagView.h"
#include "app/timeline/view/TimelineScrollArea.h"
#include "app/tracks/dialogs/DurationWindowController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UndoManager.h"
#include "tests/model/UndoExpectations.h"
#include "tests/support/WindowFocus.h"
#include "tests/timeline/view/TimelineFixture.h"

#include <QtCore/QTranslator>
#include <QtGui/QAction>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>

using quiblet::test::ProjectBuilder;
using timeline::LayerMenuEntry;

namespace {

// A translation of the bar's menu, as a translator of another language
// would give it.
class GermanBarMenu : public QTranslator {
public:
    // A null string tells Qt that there is no translation, and the source text is shown instead.
    // That is why the expected rows mix German and English titles.
    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        if (QByteArray(context) != "TimeLineTagView") return {};
        if (QByteArray(sourceText) == "Edit") return QStringLiteral("Bearbeiten");
        if (QByteArray(sourceText) == "Show Audio Keyframes") return QStringLiteral("Audio-Keyframes zeigen");
        if (QByteArray(sourceText) == "Delete") return QStringLiteral("Löschen");
        return {};
    }
    // The base class counts a translator without a loaded file as empty, and installing an empty
    // one sends no language change event. This one has its texts in code, so it must say that it
    // is not empty.
    bool isEmpty() const override { return false; }
};

} // namespace

class TimelineBarMenu : public TimelineFixture {
protected:
    // T a text, M music, P a picture.
    void SetUp() override
    {
        // The base fixture has to be set up first, because openBuilt works on what it creates.
        TimelineFixture::SetUp();
        openBuilt(ProjectBuilder()
                      .annotation("T", 1, 3)
                      .annotation("M", 2, 4, 3, {{QStringLiteral("audioType"), 1}})
                      .annotation("P", 0, 2, 2, {{QStringLiteral("imageType"), 0}}));
    }
    // The bar is looked up through its layer each time and not kept, since changes to the project
    // can rebuild the rows. It is null when no bar shows that layer.
    TimeLineTagView *barOf(const char *name) const
    {
        for (TimeLineTagView *each : m_timeline->tagViews())
            if (each->tagInfo() == named(name)) return each;
        return nullptr;
    }
    // The layer must have a bar, as the result of barOf is used unchecked. showContextMenu comes
    // back while the menu is still open, so the caller can read the entries and has to close the
    // menu itself.
    QMenu *openMenu(const char *name) const
    {
        TimeLineTagView *view = barOf(name);
        view->showContextMenu(view->mapToGlobal(QPoint(5, 5)));
        return view->contextMenu();
    }
    static QStringList titles(QMenu *menu)
    {
        QStringList out;
        for (QAction *action : menu->actions()) out << action->text();
        return out;
    }
    // Chooses the entry with that id in the bar's menu.
    void choose(const char *name, LayerMenuEntry entry) const
    {
        QMenu *menu = openMenu(name);
        // ASSERT leaves only this helper, not the test that called it; the test goes on and is
        // reported as failed.
        ASSERT_TRUE(menu);
        // The entry is found by the id in its data and not by its title, so this works under any
        // translation and for titles that change between show and hide.
        for (QAction *action : menu->actions())
            if (action->data().toInt() == int(entry)) {
                action->trigger();
                menu->close();
                return;
            }
        // Reaching this point means that the menu lacks the entry. Failing here keeps a test from
        // passing because nothing was chosen.
        FAIL() << "no entry " << int(entry);
    }
    // Stands in for the context menu of the canvas item. The layer and a plain integer id travel
    // together in one map, so that a bar can tell whether the entry is meant for its own layer.
    static void forward(const std::shared_ptr<OVSource> &source, int id)
    {
        platform::NotificationCenter::defaultCenter().postNotification(
            QStringLiteral("willRightSeletedAnnotationNotification"),
            QVariantMap{{QStringLiteral("source"), QVariant::fromValue(source)}, {QStringLiteral("menuItem"), id}});
    }
    // Hidden dialogs are left out, because a closed one can stay among the top-level widgets until
    // it is deleted.
    static QList<DurationWindowController *> durationDialogs()
    {
        QList<DurationWindowController *> out;
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (auto *dialog = qobject_cast<DurationWindowController *>(widget); dialog && dialog->isVisible())
                out << dialog;
        return out;
    }
};

TEST_F(TimelineBarMenu, RowsPerKindUnderATranslation)
{
    GermanBarMenu german;
    QCoreApplication::installTranslator(&german);
    struct Row {
        const char *layer;
        bool keyFramesShown;
        const char *titles;
    };
    // Only the text layer has an edit row, and only the sound speaks of audio keyframes. "Hide
    // Audio Keyframes" has no German text in the translator, so it stays English beside the
    // translated rows.
    const Row rows[] = {
        {"T", false, "Bearbeiten|Show Keyframe Animation|Duration|Rename|Löschen"},
        {"T", true, "Bearbeiten|Hide Keyframe Animation|Duration|Rename|Löschen"},
        {"M", false, "Audio-Keyframes zeigen|Duration|Rename|Löschen"},
        {"M", true, "Hide Audio Keyframes|Duration|Rename|Löschen"},
        {"P", false, "Show Keyframe Animation|Duration|Rename|Löschen"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(std::string(row.layer) + (row.keyFramesShown ? " shown" : " hidden"));
        // The flag is set before the menu opens, because the title offers the opposite of the
        // current state.
        named(row.layer)->setIsShowKeyFrames(row.keyFramesShown);
        QMenu *menu = openMenu(row.layer);
        ASSERT_TRUE(menu);
        EXPECT_EQ(titles(menu).join(QLatin1Char('|')), QString::fromUtf8(row.titles));
        EXPECT_TRUE(barOf(row.layer)->isHighlighted());
        // The layer becomes current just by opening the menu, before any entry is chosen.
        EXPECT_EQ(m_project->currentSource(), named(row.layer)) << "the menu makes the layer current";
        menu->close();
    }
    QCoreApplication::removeTranslator(&german);

    // Nothing under the zoom tool.
    GeneralModel::shared().setCurrentCursorType(5);
    TimeLineTagView *text = barOf("T");
    // The pointer clears itself if the old menu is deleted. The comparison below therefore holds
    // whether the last menu is still there or gone, and fails only if a new one was made.
    QPointer<QMenu> before = text->contextMenu();
    text->showContextMenu(text->mapToGlobal(QPoint(5, 5)));
    EXPECT_EQ(text->contextMenu(), before.data());
    // The cursor type lives in a shared model that outlasts this test, so the ordinary tool is put
    // back for the next one.
    GeneralModel::shared().setCurrentCursorType(1);
}

TEST_F(TimelineBarMenu, EditShowsHidesAndDeletesById)
{
    Posts edits(QStringLiteral("editTextNotification"));
    // With no current layer to begin with, the one found after Edit must come from the menu.
    m_project->setCurrentSource(nullptr);
    choose("T", LayerMenuEntry::Edit);
    EXPECT_EQ(m_project->currentSource(), named("T"));
    // The size is asserted because front() on an empty list is not allowed.
    ASSERT_EQ(edits.objects.size(), 1);
    EXPECT_EQ(edits.objects.front().value<std::shared_ptr<OVSource>>(), named("T")) << "only its own text starts";

    choose("M", LayerMenuEntry::ShowKeyFrames);
    EXPECT_TRUE(named("M")->isShowKeyFrames());
    // The flag alone is not enough: the timeline must also have built the panel for that layer,
    // and taken it away again after the hide entry.
    EXPECT_NE(m_timeline->keyFramesPanelOf(named("M")), nullptr);
    choose("M", LayerMenuEntry::HideKeyFrames);
    EXPECT_FALSE(named("M")->isShowKeyFrames());
    EXPECT_EQ(m_timeline->keyFramesPanelOf(named("M")), nullptr);

    // Holding the layer keeps it alive through the deletion, so the last check can show that undo
    // brings back the same object and not a copy.
    const auto picture = named("P");
    // The whole deletion has to land in a single undo group, or one undo would restore only part
    // of it.
    EXPECT_TRUE(quiblet::test::madeOneUndoGroup(OVUndoManager::defaultManager(),
                                                [&] { choose("P", LayerMenuEntry::Delete); }));
    EXPECT_EQ(named("P"), nullptr);
    EXPECT_EQ(m_timeline->tagViews().size(), 2u);
    OVUndoManager::defaultManager().undo();
    EXPECT_EQ(named("P"), picture);
}

TEST_F(TimelineBarMenu, OneDurationDialogCentredWhoseExitResizesTheBar)
{
    ASSERT_TRUE(durationDialogs().isEmpty());
    choose("P", LayerMenuEntry::Duration);
    TimeLineTagView *picture = barOf("P");
    // The guarded pointer turns null when the dialog is deleted, so the assertions do not touch a
    // dead object.
    QPointer<DurationWindowController> dialog = picture->durationController();
    ASSERT_TRUE(dialog);
    choose("P", LayerMenuEntry::Duration);
    // Id 6 is the duration entry as the canvas sends it. Together with the two choices from the
    // bar's menu this is the third request, and still only one dialog may be open.
    forward(named("P"), 6);
    EXPECT_EQ(durationDialogs().size(), 1) << "one dialog per bar";
    EXPECT_EQ(dialog->source(), named("P"));
    const QPoint centre = m_timeline->window()->geometry().center();
    // The centre of a rectangle is rounded to whole pixels, for the window and for the dialog, so
    // a distance of up to 2 is accepted.
    EXPECT_LE((dialog->geometry().center() - centre).manhattanLength(), 2);

    // The model is changed directly, in place of typing into the dialog. The bar is checked only
    // after OK, when its width must match 3 s at the current scale instead of the 2 s it was built
    // with.
    named("P")->setDuration(3);
    dialog->okAction();
    EXPECT_FALSE(picture->durationController());
    EXPECT_DOUBLE_EQ(picture->frame().width(), 3 * m_timeline->scaleWidth());
    choose("P", LayerMenuEntry::Duration);
    EXPECT_TRUE(picture->durationController()) << "a new dialog once the first is gone";
    // Closes the second dialog so that no top-level window is left for a later test to count.
    picture->durationController()->cancelAction();
}

TEST_F(TimelineBarMenu, RenameInPlaceWithoutUndoAndAnEmptyNameKeepsTheOld)
{
    // A field gets the keyboard focus only in an active window, so the focus check further down
    // depends on this.
    ASSERT_TRUE(quiblet::test::makeActive(m_timeline.get()));
    // Cleared here so that the later check shows what the rename did. The project is marked as
    // changed as soon as the field opens, before a letter is typed.
    m_project->setNeedSave(false);
    TimeLineTagView *picture = barOf("P");
    // Taken before the rename starts, so that an undo group added at any stage of it would show.
    const int groups = OVUndoManager::defaultManager().manager()->undoCount();
    choose("P", LayerMenuEntry::Rename);
    InputField *field = picture->renameField();
    ASSERT_TRUE(field);
    EXPECT_TRUE(m_project->isNeedSave());
    EXPECT_EQ(field->text(), QStringLiteral("P"));
    // Focus can arrive through the event loop, so this waits for it. The keys that follow belong
    // to the field only once it has the focus.
    QTRY_VERIFY(field->hasFocus());
    field->clear();
    QTest::keyClicks(field, QStringLiteral("Logo"));
    // Typing Backspace in the field deletes a letter, not the layer.
    QTest::keyClick(field, Qt::Key_Backspace);
    // Return ends the editing: "Logo" without its last letter is stored as "Log", and the field
    // goes away.
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_FALSE(picture->renameField());
    ASSERT_TRUE(named("Log"));
    EXPECT_EQ(picture->tagInfo(), named("Log"));
    EXPECT_EQ(picture->labelText(), QStringLiteral("Log"));
    EXPECT_EQ(OVUndoManager::defaultManager().manager()->undoCount(), groups) << "a rename records no undo";

    // This starts the rename without a menu. The field has to be fetched again, since the first
    // one ended with Return.
    picture->menuAction(LayerMenuEntry::Rename);
    field = picture->renameField();
    ASSERT_TRUE(field);
    field->clear();
    // An empty name is not taken over. The field closes all the same, and both the bar's label and
    // the layer keep "Log".
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_FALSE(picture->renameField());
    EXPECT_EQ(picture->labelText(), QStringLiteral("Log"));
    EXPECT_EQ(picture->tagInfo()->tagName(), QStringLiteral("Log"));
}

TEST_F(TimelineBarMenu, ForwardedEntriesActByIdOnTheirOwnLayer)
{
    // Ids 2 and 3 are the show and hide entries. All bars can receive the notification, so the
    // check on T makes sure that a bar leaves the entries of other layers alone.
    forward(named("P"), 2);
    EXPECT_TRUE(named("P")->isShowKeyFrames());
    EXPECT_NE(m_timeline->keyFramesPanelOf(named("P")), nullptr);
    EXPECT_FALSE(named("T")->isShowKeyFrames());
    forward(named("P"), 3);
    EXPECT_FALSE(named("P")->isShowKeyFrames());
    // Entries the bar does not take from the canvas: edit, rotate,
    // move/scale, delete.
    for (int id : {1, 4, 5, 7, 99}) forward(named("P"), id);
    // These checks cover the whole list: the layer is still there after the delete id, and no
    // dialog came up, not even for 99, which names none of the entries above.
    EXPECT_TRUE(named("P"));
    EXPECT_TRUE(durationDialogs().isEmpty());
    forward(named("P"), 6);
    ASSERT_TRUE(barOf("P")->durationController());
    barOf("P")->durationController()->cancelAction();
}

TEST_F(TimelineBarMenu, RemovalByTheMainMenuAndByTheBarsDeleteKey)
{
    const auto post = [](const std::shared_ptr<OVSource> &source) {
        platform::NotificationCenter::defaultCenter().postNotification(QStringLiteral("removeSource"),
                                                                       QVariant::fromValue(source));
    };
    // A post without a layer must be ignored. All three bars are still there after it.
    post(nullptr);
    EXPECT_EQ(m_timeline->tagViews().size(), 3u);
    post(named("M"));
    EXPECT_EQ(named("M"), nullptr);
    EXPECT_EQ(m_timeline->tagViews().size(), 2u);

    // The bar's own key release, only while it is highlighted and never an
    // auto-repeat.
    TimeLineTagView *picture = barOf("P");
    // The last argument marks the event as an auto-repeat, which QTest::keyRelease does not offer;
    // hence the events built by hand.
    QKeyEvent repeated(QEvent::KeyRelease, Qt::Key_Delete, Qt::NoModifier, QString(), true);
    QCoreApplication::sendEvent(picture, &repeated);
    picture->setHighlighted(false);
    // This is a genuine release, so the missing highlight is the only thing that keeps the layer
    // from being deleted.
    QTest::keyRelease(picture, Qt::Key_Delete);
    EXPECT_TRUE(named("P"));
    picture->setHighlighted(true);
    // Now the other way round: the bar is highlighted, and only the auto-repeat flag stands
    // against the deletion. The plain release at the end meets both conditions and removes the
    // layer.
    QKeyEvent again(QEvent::KeyRelease, Qt::Key_Backspace, Qt::NoModifier, QString(), true);
    QCoreApplication::sendEvent(picture, &again);
    EXPECT_TRUE(named("P")) << "auto-repeat";
    QTest::keyRelease(picture, Qt::Key_Backspace);
    EXPECT_EQ(named("P"), nullptr);
}

TEST_F(TimelineBarMenu, AForwardedShowScrollsTheRowsToTheBar)
{
    ProjectBuilder many;
    // Twelve layers make more rows than the view can hold. A is added first and its row lies
    // lowest, at the front of tagViews().
    for (const char *name : {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L"}) many.annotation(name, 0, 2);
    openBuilt(many);
    TimelineScrollArea *rows = m_timeline->scrollView();
    ASSERT_EQ(rows->visibleOrigin().y(), 0);
    TimeLineTagView *lowest = m_timeline->tagViews().front();
    // Without this the test would prove nothing: a bar that is visible from the start needs no
    // scrolling.
    ASSERT_GT(lowest->y(), rows->viewport()->height()) << "the lowest row starts out of view";
    forward(named("A"), 2);
    ASSERT_TRUE(named("A")->isShowKeyFrames());
    // Half a second later the rows scroll to the bar.
    QTRY_VERIFY(rows->visibleOrigin().y() > 0);
    // A bar's y counts from the top of the scrolled content. Subtracting the visible origin gives
    // its place in the viewport, which must lie between 0 and the viewport's height for the full
    // bar.
    const int top = lowest->y() - rows->visibleOrigin().y();
    EXPECT_GE(top, 0);
    EXPECT_LT(top + lowest->height(), rows->viewport()->height());
    // The header column follows as far as it scrolls.
    TimelineScrollArea *headers = m_timeline->indexScrollView();
    // The header column has a scroll position of its own, so the same sum is done with its origin.
    // Following only the rows would leave the header of A out of view.
    const int headerTop = m_timeline->tagIndexViews().front()->y() - headers->visibleOrigin().y();
    EXPECT_GE(headerTop, 0);
    EXPECT_LT(headerTop + lowest->height(), headers->viewport()->height());
}
