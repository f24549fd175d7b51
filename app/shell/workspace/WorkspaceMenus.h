#pragma once
// The workspace's tool-bar menus and single-key shortcuts as plain data:
// each menu's width, rows and anchor, the speed change, the project size
// presets and the aspect sizes, and the shortcut table.

#include <QtCore/QPoint>
#include <QtCore/QRect>
#include <QtCore/QSizeF>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/Qt>

#include <optional>

namespace shell::workspace {

inline const QString kObjectTypeMenu = QStringLiteral("ObjectType");
inline const QString kSelectCursorMenu = QStringLiteral("SelectCursor");
inline const QString kChangeSpeedMenu = QStringLiteral("ChangeSpeed");
inline const QString kSlowSpeedMenu = QStringLiteral("SlowSpeed");
inline const QString kFastSpeedMenu = QStringLiteral("FastSpeed");
inline const QString kAspectRatioMenu = QStringLiteral("AspectRatio");
inline const QString kViewerScaleMenu = QStringLiteral("ViewerScale");

const QStringList &slowSpeeds();   // "50" ... "90"
const QStringList &fastSpeeds();   // "120" ... "200"
const QStringList &viewsScales();  // "12.5" ... "400"
const QStringList &objectTypeTitles();
const QStringList &cursorTitles();

// Rows and width of a menu (0 rows for another identifier).
int menuRowCount(const QString &identifier);
int menuWidth(const QString &identifier);
// Where a menu opens, in the coordinates of the view it is shown against
// (the button itself for ObjectType and SelectCursor, else its parent),
// from the button's frame in its parent (and, for the speed sub-menus,
// the speed button's frame).
QPoint menuAnchor(const QString &identifier, const QRect &buttonFrame);
int menuDirection(const QString &identifier);

// The timeline show types and pictures of the object-type rows, and the
// pictures of the cursor rows.
inline constexpr int kShowTypes[] = {128, 1, 2, 4, 8, 16, 32};
const QStringList &showTypePictures();
const QStringList &cursorPictures();

// A clip's speed change.
struct SpeedChange {
    float factor = 1;
    double duration = 0; // the new duration
    double offset = 0;   // new - old
};
// Nothing when the new speed is no positive finite number.
std::optional<SpeedChange> speedChange(double duration, double speed, double newSpeed);

// The project size of a size type (0-3), or 0 x 0.
QSizeF sizeWithCreatType(int type);
// The size for an aspect title ("16  :  9") on a size type; nothing when
// the type has no preset or the title reads no ratio.
std::optional<QSizeF> aspectSize(const QString &title, int type);

// What a key release or modifier change runs.
enum class Shortcut {
    None,
    ShowText, ShowMusic, ShowBrush, ShowSticker, ShowRecording, ShowAll,
    ToggleLibrary, ZoomIn, ZoomOut,
    CursorSelect, CursorTrim, CursorMove, CursorBlade, CursorZoom,
    ResetScale, AutoFit, Play,
};
// By the key's mac code and the modifiers after the event (Ctrl stands
// for Command).
Shortcut shortcutFor(int macKeyCode, Qt::KeyboardModifiers modifiers);

} // namespace shell::workspace
