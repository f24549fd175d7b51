/*
 * Answers questions about the workspace's menus and keys from fixed tables and small calculations,
 * without touching a widget. Menu lookups compare the identifier with the known names and fall
 * back to a default for others. The speed and aspect functions check their input first and return
 * nothing when it cannot give a usable result. The only lasting data are the string lists, built
 * on first use and constant afterwards, so calls may come in any order.
 */
#include "app/shell/workspace/WorkspaceMenus.h"

#include <cmath>

namespace shell::workspace {

const QStringList &slowSpeeds()
{
    static const QStringList list{"50", "60", "70", "80", "90"};
    return list;
}

const QStringList &fastSpeeds()
{
    static const QStringList list{"120", "140", "160", "180", "200"};
    return list;
}

// Seven entries, matching the row count that menuRowCount gives for the viewer-scale menu.
const QStringList &viewsScales()
{
    static const QStringList list{"12.5", "25", "33.3", "50", "100", "200", "400"};
    return list;
}

// Rows line up by position with kShowTypes and showTypePictures: row 0 is "All" with type 128, row
// 3 is "Sticker" with type 4. A row moved in one must move in all three.
const QStringList &objectTypeTitles()
{
    static const QStringList list{"All", "Text", "Music", "Sticker", "Brush", "Sound Recorder", "Hidden All"};
    return list;
}

const QStringList &cursorTitles()
{
    static const QStringList list{"Select", "Trim", "Move", "Split", "Zoom"};
    return list;
}

const QStringList &showTypePictures()
{
    static const QStringList list{"btn_show_all",     "btn_show_text",      "btn_show_music", "btn_show_sticker",
                                  "btn_show_brush",   "btn_show_recording", "btn_show_hide"};
    return list;
}

// Same row order as cursorTitles, so "Move" gets the position picture and "Split" the blade.
const QStringList &cursorPictures()
{
    static const QStringList list{"btn_msi_select", "btn_msi_trim", "btn_msi_position", "btn_msi_blade", "btn_msi_zoom"};
    return list;
}

// The counts are written out rather than taken from the lists, so adding a row to a list also
// needs a change here.
int menuRowCount(const QString &identifier)
{
    if (identifier == kObjectTypeMenu || identifier == kViewerScaleMenu) return 7;
    if (identifier == kSelectCursorMenu || identifier == kSlowSpeedMenu || identifier == kFastSpeedMenu
        || identifier == kAspectRatioMenu)
        return 5;
    if (identifier == kChangeSpeedMenu) return 4;
    return 0;
}

int menuWidth(const QString &identifier)
{
    if (identifier == kObjectTypeMenu) return 150;
    if (identifier == kSelectCursorMenu) return 130;
    if (identifier == kChangeSpeedMenu) return 100;
    if (identifier == kSlowSpeedMenu || identifier == kFastSpeedMenu) return 72;
    if (identifier == kAspectRatioMenu) return 110;
    if (identifier == kViewerScaleMenu) return 90;
    return 100;
}

// A button frame at x 200, y 10, 40 wide and 30 high puts the object-type menu at (20, 0),
// measured inside the button, and the change-speed menu at (220, 10), measured in its parent.
QPoint menuAnchor(const QString &identifier, const QRect &frame)
{
    // Computed from y and height because QRect::bottom() gives one less.
    const int bottom = frame.y() + frame.height();
    if (identifier == kObjectTypeMenu || identifier == kSelectCursorMenu) return QPoint(frame.width() / 2, 0);
    if (identifier == kChangeSpeedMenu) return QPoint(frame.x() + 20, bottom - 30);
    if (identifier == kSlowSpeedMenu) return QPoint(frame.x() + 110, bottom + 40);
    if (identifier == kFastSpeedMenu) return QPoint(frame.x() + 110, bottom + 65);
    if (identifier == kAspectRatioMenu) return QPoint(frame.x(), bottom - 17);
    if (identifier == kViewerScaleMenu) return QPoint(frame.x() - 10, bottom - 15);
    return frame.topLeft();
}

int menuDirection(const QString &identifier)
{
    return identifier == kObjectTypeMenu || identifier == kSelectCursorMenu ? 1 : 0;
}

// The duration scales by old speed over new: a duration of 10 going from speed 1 to 2 gives factor
// 0.5, duration 5 and offset -5. Slowing down gives a positive offset.
std::optional<SpeedChange> speedChange(double duration, double speed, double newSpeed)
{
    // The old speed is checked as well, since a zero there would shrink the clip to nothing. The
    // finite test also turns away NaN, which the comparison alone would let through.
    if (!std::isfinite(newSpeed) || newSpeed <= 0 || !std::isfinite(speed) || speed <= 0) return std::nullopt;
    const float old = float(duration);
    SpeedChange change;
    change.factor = float(speed / newSpeed);
    change.duration = duration * double(change.factor);
    change.offset = change.duration - double(old);
    return change;
}

QSizeF sizeWithCreatType(int type)
{
    switch (type) {
    case 0: return {1080, 1920};
    case 1: return {1600, 1200};
    case 2: return {1280, 720};
    case 3: return {1920, 1080};
    default: return {0, 0};
    }
}

// The preset's shorter side is kept and the other is stretched to the ratio. On type 2, 1280 x
// 720, the title "16  :  9" gives 1280 x 720 and "9  :  16" gives 720 x 1280.
std::optional<QSizeF> aspectSize(const QString &title, int type)
{
    const QSizeF preset = sizeWithCreatType(type);
    // An unknown type gives 0 x 0, which counts as empty and ends here.
    if (preset.isEmpty()) return std::nullopt;
    QString plain = title;
    plain.remove(QLatin1Char(' '));
    const QStringList sides = plain.split(QLatin1Char(':'));
    if (sides.size() != 2) return std::nullopt;
    const float w = sides[0].toFloat();
    const float h = sides[1].toFloat();
    // toFloat gives 0 for text that is no number, and the negated comparison also catches NaN, so
    // neither reaches the divisions.
    if (!(w > 0) || !(h > 0)) return std::nullopt;
    const double base = std::min(preset.width(), preset.height());
    if (w > h) return QSizeF(base * double(w) / double(h), base);
    return QSizeF(base, base * double(h) / double(w));
}

// The modifiers choose the table: Shift is tested first and wins over Ctrl, and Ctrl with Alt runs
// nothing. Alt alone falls through to the plain keys. Code 17 therefore shows text with Shift,
// trims without modifiers and does nothing with Ctrl.
Shortcut shortcutFor(int code, Qt::KeyboardModifiers modifiers)
{
    if (modifiers & Qt::ShiftModifier) {
        switch (code) {
        case 17: return Shortcut::ShowText;
        case 46: return Shortcut::ShowMusic;
        case 11: return Shortcut::ShowBrush;
        case 1: return Shortcut::ShowSticker;
        case 15: return Shortcut::ShowRecording;
        case 0: return Shortcut::ShowAll;
        default: return Shortcut::None;
        }
    }
    if (modifiers & Qt::ControlModifier) {
        if (modifiers & Qt::AltModifier) return Shortcut::None;
        switch (code) {
        case 37: return Shortcut::ToggleLibrary;
        case 24: return Shortcut::ZoomIn;
        case 27: return Shortcut::ZoomOut;
        default: return Shortcut::None;
        }
    }
    switch (code) {
    case 1: return Shortcut::CursorSelect;
    case 17: return Shortcut::CursorTrim;
    case 35: return Shortcut::CursorMove;
    case 11: return Shortcut::CursorBlade;
    case 6: return Shortcut::CursorZoom;
    case 44: return Shortcut::ResetScale;
    case 3: return Shortcut::AutoFit;
    case 49: return Shortcut::Play;
    default: return Shortcut::None;
    }
}

} // namespace shell::workspace
