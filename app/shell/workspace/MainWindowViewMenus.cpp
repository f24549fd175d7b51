// The workspace's tool-bar menus, the speed and aspect changes and the
// single-key shortcuts.

#include "app/model/document/VideoDataManager.h"
#include "app/model/editor/GeneralModel.h"
#include "app/model/sources/OVVideoSource.h"
#include "app/model/store/OVQuibletManager.h"
#include "app/model/undo/OVUndoManager.h"
#include "app/preview/PlayPreviewView.h"
#include "app/shell/widgets/InterfaceImage.h"
#include "app/shell/widgets/MenuCellConfig.h"
#include "app/shell/widgets/ToolMenuView.h"
#include "app/shell/workspace/MainWindowView.h"
#include "app/shell/workspace/MainWindowViewDelegate.h"
#include "app/shell/workspace/WorkspaceMenus.h"
#include "app/shell/workspace/WorkspaceRules.h"
#include "app/timeline/view/TimeLineMaskView.h"
#include "app/timeline/view/TimeLineView.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/MacKeyCodes.h"
#include "platform/ui/ShortcutEvent.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QAbstractSpinBox>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QTextEdit>

using namespace shell::workspace;

namespace {

// changeVideoSpeed posts this with the clip under "source" and the computed offset under "info".
// Observers match the string, so it cannot be changed here alone.
const QString kChangeSpeedNotification = QStringLiteral("ChangeSpeedNotification");

QImage picture(const char *name)
{
    return shell::InterfaceImage::named(QLatin1String(name));
}

std::shared_ptr<OVVideoSource> selectedVideo(OVQuibletManager &store)
{
    // Null both without a project and when the current source is not a video, so callers need a
    // single check.
    const auto project = store.currentVideo();
    return project ? std::dynamic_pointer_cast<OVVideoSource>(project->currentSource()) : nullptr;
}

void trackSpeed()
{
    GeneralModel::trackEventWithCategory(QStringLiteral("Effect"), QStringLiteral("Success"),
                                         QStringLiteral("Effect_Success_Speed_gav3"));
}

} // namespace

// Makes a new menu, makes this view its supplier of rows and its receiver of picks, and shows it
// at the button. Callers do not own the result: menuViewWillRemove deletes it when it goes.
ToolMenuView *MainWindowView::openMenu(const QString &identifier, QWidget *button, bool once)
{
    ToolMenuView *menu = ToolMenuView::createMenuWithWidth(menuWidth(identifier), identifier);
    menu->setDatasource(this);
    menu->setDelegate(this);
    menu->setIsOnlyATime(once);
    // The object-type and cursor menus are shown against the button itself, the others against the
    // button's parent, whose coordinates geometry() is given in.
    const bool onButton = identifier == kObjectTypeMenu || identifier == kSelectCursorMenu;
    QRect frame = button->geometry();
    if (identifier == kSlowSpeedMenu || identifier == kFastSpeedMenu) frame = m_speedBtn->geometry();
    menu->showFromPoint(menuAnchor(identifier, frame), menuDirection(identifier),
                        onButton ? button : button->parentWidget());
    return menu;
}

void MainWindowView::selectShowObjectTypeInTimeLine()
{
    // Made once and kept, so its rows keep their states between openings.
    if (!m_selectShowTypeMenu) {
        m_selectShowTypeMenu = ToolMenuView::createMenuWithWidth(menuWidth(kObjectTypeMenu), kObjectTypeMenu);
        // Setting a parent without flags would reset the window flags, so the current ones are
        // passed back in. The parent also takes care of deleting this menu, which
        // menuViewWillRemove leaves alone.
        m_selectShowTypeMenu->setParent(this, m_selectShowTypeMenu->windowFlags());
        m_selectShowTypeMenu->setDatasource(this);
        m_selectShowTypeMenu->setDelegate(this);
    }
    m_selectShowTypeMenu->showFromPoint(menuAnchor(kObjectTypeMenu, m_showTypeBtn->geometry()),
                                        menuDirection(kObjectTypeMenu), m_showTypeBtn);
}

void MainWindowView::selectCursorType()
{
    openMenu(kSelectCursorMenu, m_cursorTypeBtn, true);
}

void MainWindowView::changePlaySpeed()
{
    // Remembered because this menu can still be open when a slow or fast sub-menu is shown from
    // it; menuViewWillRemove then closes it together with the sub-menu.
    m_currentMenuView = openMenu(kChangeSpeedMenu, m_speedBtn, false);
}

void MainWindowView::changeAspectRatio()
{
    openMenu(kAspectRatioMenu, m_aspectRatioBGView, true);
}

void MainWindowView::previewScale()
{
    openMenu(kViewerScaleMenu, m_zoomBGView, true);
}

qint64 MainWindowView::numberOfLinesInMenuView(ToolMenuView *menu)
{
    // The count depends on the identifier alone, so it has to agree with the rows that
    // configureOfCellIndex fills for the same menu.
    return menuRowCount(menu->identifier());
}

// Builds one row from the menu's identifier. The string lists answer an index outside their range
// with an empty string and need no check, while the plain arrays are guarded by hand. An unknown
// identifier gives a default config.
MenuCellConfig MainWindowView::configureOfCellIndex(qint64 index, ToolMenuView *menu)
{
    const QString id = menu->identifier();
    MenuCellConfig config;
    const int row = int(index);
    // Shared by the menus that tick a choice; they differ only in the tick picture for a
    // highlighted row.
    const auto check = [&config](const char *highlight) {
        config.leftImage = picture("ic_check_light");
        config.leftHighlightImage = picture(highlight);
        config.isShowOnlyElectLeft = true;
    };
    if (id == kObjectTypeMenu) {
        config.title = objectTypeTitles().value(row);
        check("ic_check_white");
        // Row 0 is the one the ShowAll shortcut picks, and it is the marked row a new menu starts
        // with.
        config.isHighlight = config.isSelected = row == 0;
        config.isShowUnderline = row == 5;
    } else if (id == kSelectCursorMenu) {
        static const char *const light[] = {"msi_select_light", "msi_trim_light", "msi_position_light", "msi_blade_light",
                                            "msi_zoom_light"};
        static const char *const dark[] = {"msi_select_dark", "msi_trim_dark", "msi_position_dark", "msi_blade_dark",
                                           "msi_zoom_dark"};
        static const char *const keys[] = {"S", "T", "P", "B", "Z"};
        config.title = cursorTitles().value(row);
        // Guards the three arrays. Titles, pictures and keys must keep one order, the one
        // setCursorType uses, where row 4 is Zoom.
        if (row >= 0 && row < 5) {
            config.leftImage = picture(light[row]);
            config.leftHighlightImage = picture(dark[row]);
            config.rightText = QLatin1String(keys[row]);
        }
    } else if (id == kChangeSpeedMenu) {
        static const char *const titles[] = {"Normal", "Rewind", "Slow", "Fast"};
        config.title = row >= 0 && row < 4 ? QLatin1String(titles[row]) : QString();
        check("ic_check_dark");
        // Slow and Fast carry a triangle because chooseSpeed answers rows 2 and 3 with a sub-menu
        // instead of a speed.
        if (row >= 2) {
            config.rightImage = picture("ic_triangle_light");
            config.rightHighlightImage = picture("ic_triangle_dark");
            config.isShowOnlyElectRight = false;
        }
        if (const auto clip = selectedVideo(m_store)) {
            // Rewind is tested first, because choosing it also asks for speed 1.0 and the clip
            // would otherwise be marked Normal. After that 1.0 gives row 0, 0.5 gives row 2 and
            // 2.0 gives row 3. The exact comparison works because the 1.0f set for Normal converts
            // to double without loss.
            const int marked = clip->isRewind() ? 1 : clip->speed() == 1.0 ? 0 : clip->speed() < 1.0 ? 2 : 3;
            config.isSelected = row == marked;
        }
    } else if (id == kSlowSpeedMenu || id == kFastSpeedMenu) {
        config.title = (id == kSlowSpeedMenu ? slowSpeeds() : fastSpeeds()).value(row) + QLatin1Char('%');
    } else if (id == kAspectRatioMenu) {
        config.title = aspectRatioTitles().value(row);
        check("ic_check_dark");
    } else if (id == kViewerScaleMenu) {
        config.title = viewsScales().value(row) + QLatin1Char('%');
        check("ic_check_dark");
    }
    return config;
}

// Routes a pick by the menu's identifier. The three speed menus share chooseSpeed, which needs the
// identifier too: row 1 means Rewind in the first menu but a percentage in a sub-menu.
void MainWindowView::selectIndex(qint64 index, bool, ToolMenuView *menu)
{
    const QString id = menu->identifier();
    const int row = int(index);
    if (id == kObjectTypeMenu) {
        setShowType(row);
    } else if (id == kSelectCursorMenu) {
        setCursorType(row, true);
    } else if (id == kChangeSpeedMenu || id == kSlowSpeedMenu || id == kFastSpeedMenu) {
        chooseSpeed(row, id);
    } else if (id == kAspectRatioMenu) {
        chooseAspect(row);
    } else if (id == kViewerScaleMenu) {
        chooseViewerScale(row);
    }
}

void MainWindowView::menuViewWillRemove(ToolMenuView *menu)
{
    const QString id = menu->identifier();
    // A speed menu that goes first is forgotten here, so the removal of a sub-menu does not try to
    // close it again.
    if (id == kChangeSpeedMenu) m_currentMenuView = nullptr;
    if ((id == kSlowSpeedMenu || id == kFastSpeedMenu) && m_currentMenuView) {
        // The member is cleared before close is called, so if closing leads back into this method
        // there is no remembered menu left to close. A second deleteLater on the same menu has no
        // further effect.
        QPointer<ToolMenuView> speed = m_currentMenuView;
        m_currentMenuView = nullptr;
        speed->close();
        speed->deleteLater();
    }
    // Menus other than the object-type one are made per opening.
    if (menu != m_selectShowTypeMenu) menu->deleteLater();
}

void MainWindowView::setShowType(int row)
{
    // Menu picks and shortcuts both come through here. The row indexes kShowTypes and
    // showTypePictures alike, so the two must keep the same order, and only the first one's length
    // is checked.
    if (row < 0 || row >= int(std::size(kShowTypes))) return;
    m_showTypeBtn->setIcon(QIcon(QPixmap::fromImage(shell::InterfaceImage::named(showTypePictures()[row]))));
    // An icon made from a pixmap cannot tell which picture it came from, so the name is kept
    // beside it.
    m_showTypeBtn->setProperty("picture", showTypePictures()[row]);
    m_timeLineView->setShowType(kShowTypes[row]);
}

void MainWindowView::setCursorType(int row, bool fromMenu)
{
    if (row < 0 || row >= cursorPictures().size()) return;
    m_cursorTypeBtn->setIcon(QIcon(QPixmap::fromImage(shell::InterfaceImage::named(cursorPictures()[row]))));
    m_cursorTypeBtn->setProperty("picture", cursorPictures()[row]);
    // Rows count from 0 but the stored cursor types from 1: the blade, row 3, is stored as 4.
    // Shortcuts stop after this step.
    GeneralModel::shared().setCurrentCursorType(row + 1);
    if (!fromMenu) return;
    // Only the menu shows the zoom overlay (for Zoom) and tells the timeline.
    if (TimeLineMaskView *mask = m_timeLineView->maskView()) mask->setVisible(row == 4);
    m_timeLineView->changedCursor();
}

void MainWindowView::chooseSpeed(int row, const QString &id)
{
    const auto clip = selectedVideo(m_store);
    auto &undo = OVUndoManager::defaultManager();
    if (id == kChangeSpeedMenu) {
        // No speed has been picked yet, so the sub-menu opens before any backup is made, and it
        // opens even when no video is selected.
        if (row == 2 || row == 3) {
            openMenu(row == 2 ? kSlowSpeedMenu : kFastSpeedMenu, m_speedBtn, true);
            return;
        }
        if (!clip) return;
        // Must come before setIsRewind and changeVideoSpeed, or the backup would hold values that
        // are already changed.
        undo.backupVideoClipSpeedWithVideoSource(clip);
        if (row == 0) {
            clip->setIsRewind(false);
            trackSpeed();
            changeVideoSpeed(clip, 1.0f);
        } else if (row == 1) {
            // Rewind does not combine with an earlier slow or fast speed: a clip at 2.0 is
            // reversed and asked back to 1.0.
            clip->setIsRewind(true);
            changeVideoSpeed(clip, 1.0f);
            trackSpeed();
        }
        return;
    }
    const QStringList &values = id == kSlowSpeedMenu ? slowSpeeds() : fastSpeeds();
    if (clip && row >= 0 && row < values.size()) {
        undo.backupVideoClipSpeedWithVideoSource(clip);
        // The reverse holds for the sub-menus, where picking a percentage ends rewind.
        clip->setIsRewind(false);
        // The lists hold percentages as text, so an entry "50" becomes 0.5.
        changeVideoSpeed(clip, values[row].toFloat() / 100.0f);
        trackSpeed();
    }
    // The sub-menu closes itself; its removal closes the speed menu.
}

void MainWindowView::changeVideoSpeed(const std::shared_ptr<OVVideoSource> &clip, float speed)
{
    if (!clip) return;
    // Worked out from the old duration and speed, so it has to run before the setters below. An
    // empty result leaves the clip as it was and posts nothing.
    const std::optional<SpeedChange> change = speedChange(clip->duration(), clip->speed(), double(speed));
    if (!change) return;
    clip->setDuration(change->duration);
    clip->setSpeed(double(speed));
    // Sent after the setters, so observers read the new duration and speed from the clip, and
    // before its key frames are moved. The clip is wrapped as an OVSource pointer because a
    // variant is read back by the type it was stored with.
    platform::NotificationCenter::defaultCenter().postNotification(
        kChangeSpeedNotification,
        QVariantMap{{QStringLiteral("source"), QVariant::fromValue(std::static_pointer_cast<OVSource>(clip))},
                    {QStringLiteral("info"), QVariantMap{{QStringLiteral("offset"), change->offset}}}});
    // Uses the factor from the same calculation as the new duration, so the key frames and the
    // clip's length change by one rule.
    clip->modifyKeyFramesPositionWhenSpeedChange(change->factor);
    if (const auto project = m_store.currentVideo()) {
        // Comes after setDuration, so the project works from the clip's new length.
        project->resetPlayDuration();
        // The project changed: its version moves on (the cloud tells by it).
        project->markModified();
    }
}

void MainWindowView::chooseAspect(int row)
{
    const auto project = m_store.currentVideo();
    const QString title = aspectRatioTitles().value(row);
    if (!project || !m_currentVideo) return;
    const std::optional<QSizeF> size = aspectSize(title, int(m_currentVideo->videoCreatSizeType()));
    // A size type without a preset changes nothing.
    if (!size) return;
    // Raised for the length of the change and lowered on the last line. All early returns lie
    // above, so the flag is not left set; a new return further down would have to clear it.
    project->setRatio(true);
    project->setWindowStateType(4);
    // Taken before setVideoSize, so it keeps the size being replaced.
    OVUndoManager::defaultManager().backupProjectSize(m_currentVideo);
    QString plain = title;
    plain.remove(QLatin1Char(' '));
    m_aspectRadioLabel->setText(plain);
    // With the spaces gone, a title such as "16 : 9" reads "16:9" in the label and splits into 16
    // and 9, which gives the preview a ratio of about 1.78. Both sides are used without a check,
    // so a title with a preset size must be two numbers around a colon.
    const QStringList sides = plain.split(QLatin1Char(':'));
    m_currentVideo->setVideoSize(*size);
    m_playPreviewView->changePreviewAspectRatio(double(sides[0].toFloat() / sides[1].toFloat()));
    project->setNeedSave(true);
    m_currentVideo->save();
    project->setRatio(false);
}

void MainWindowView::chooseViewerScale(int row)
{
    const auto project = m_store.currentVideo();
    // One check covers the label, the zoom index and the scale below, as all three are taken from
    // this row.
    if (!project || row < 0 || row >= viewsScales().size()) return;
    project->setNeedSave(true);
    project->setWindowStateType(2);
    m_scaleLabel->setText(viewsScales()[row] + QLatin1Char('%'));
    // The row itself is stored as the zoom index. The ResetScale shortcut stores 4 for 100%, so
    // the order of viewsScales cannot change without it.
    GeneralModel::shared().setCurrentZoomIndex(row);
    // The list holds percentages as text: "150" becomes a scale of 1.5.
    m_playPreviewView->changePreviewScale(viewsScales()[row].toDouble() / 100.0);
    GeneralModel::trackEventWithCategory(QStringLiteral("Environment"), QStringLiteral("Success"),
                                         QStringLiteral("Environment_Success_ViewPercentage_gav3"));
}

void MainWindowView::keyOfWindow(QKeyEvent *event)
{
    const bool release = event->type() == QEvent::KeyRelease;
    // A held key can send repeated releases; dropping them makes a shortcut run once, when the key
    // is really let go.
    if (release && event->isAutoRepeat()) return;
    const bool modifierKey = event->key() == Qt::Key_Shift || event->key() == Qt::Key_Control
        || event->key() == Qt::Key_Alt || event->key() == Qt::Key_Meta;
    // Ordinary keys count on release only, while modifiers count on press and release, so
    // observers can follow a modifier being held.
    if (!release && !modifierKey) return;
    // The window's own focus widget, whether or not the window is active.
    QWidget *focus = window()->focusWidget();
    // Keeps single letters typed into a field from running shortcuts: an S in a line edit must not
    // change the cursor. Without a focus widget the casts all give null and the model's flag alone
    // decides.
    const bool editing = GeneralModel::shared().isEditText()
        || qobject_cast<QLineEdit *>(focus) || qobject_cast<QTextEdit *>(focus) || qobject_cast<QPlainTextEdit *>(focus)
        || qobject_cast<QAbstractSpinBox *>(focus);
    const int code = platform::macKeyCode(event->key());
    const Qt::KeyboardModifiers modifiers = QApplication::keyboardModifiers();
    // Runs before the notification goes out, so observers find the shortcut's effects already in
    // place. Matching uses the event's own modifiers, while the record below carries the
    // application's current ones.
    if (release && !modifierKey && !editing) runShortcut(int(shortcutFor(code, event->modifiers())));
    platform::ShortcutEvent record;
    record.key = event->key();
    record.keyCode = code;
    record.modifiers = modifiers;
    // Press and release of a modifier get the same kind, so observers have to tell them apart by
    // the recorded modifiers.
    record.kind = modifierKey ? platform::ShortcutEvent::ModifierChange : platform::ShortcutEvent::KeyRelease;
    record.text = event->text();
    record.isTextEditing = editing;
    // Posted during text editing as well; isTextEditing lets each observer decide whether the key
    // concerns it.
    platform::NotificationCenter::defaultCenter().postNotification(platform::ShortcutEvent::kNotification,
                                                                   QVariant::fromValue(record));
}

void MainWindowView::runShortcut(int value)
{
    switch (Shortcut(value)) {
    // The numbers are rows of the object-type menu, so reordering that menu means changing them
    // here too.
    case Shortcut::ShowText: setShowType(1); break;
    case Shortcut::ShowMusic: setShowType(2); break;
    case Shortcut::ShowSticker: setShowType(3); break;
    case Shortcut::ShowBrush: setShowType(4); break;
    case Shortcut::ShowRecording: setShowType(5); break;
    case Shortcut::ShowAll: setShowType(0); break;
    case Shortcut::ToggleLibrary:
        // Being hidden now means it should be shown, so the state goes in as the wanted one. It is
        // read again afterwards, so the delegate hears how the library ended up rather than what
        // was asked for.
        sourceLibraryIsShow(m_libraryBgView->isHidden());
        if (m_delegate) m_delegate->opendSourceLibrary(!m_libraryBgView->isHidden());
        break;
    case Shortcut::ZoomIn: zoomIn(); break;
    case Shortcut::ZoomOut: zoomOut(); break;
    // The cursor shortcuts use the rows of the cursor menu, from 0 for Select to 4 for Zoom.
    case Shortcut::CursorSelect: setCursorType(0, false); break;
    case Shortcut::CursorTrim: setCursorType(1, false); break;
    case Shortcut::CursorMove: setCursorType(2, false); break;
    case Shortcut::CursorBlade: setCursorType(3, false); break;
    case Shortcut::CursorZoom: setCursorType(4, false); break;
    case Shortcut::ResetScale:
        m_scaleLabel->setText(QStringLiteral("100%"));
        GeneralModel::shared().setCurrentZoomIndex(4);
        // The label and zoom index are reset in any case, but the preview is rescaled only while
        // it is visible.
        if (m_playPreviewView->isVisible()) m_playPreviewView->changePreviewScale(1.0);
        break;
    case Shortcut::AutoFit: autoFit(); break;
    case Shortcut::Play: play(); break;
    case Shortcut::None: break;
    }
}
