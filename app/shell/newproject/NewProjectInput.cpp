/*
 * Checks the typed texts in a fixed order, name, size, then rate, and stops at the first failure,
 * so a refusal carries one reason and the one field to correct.
 */
#include "app/shell/newproject/NewProjectInput.h"

#include "app/model/store/ProjectNameRule.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QRegularExpression>

#include <algorithm>

namespace {

constexpr int kMinSide = 2;
constexpr int kMaxSide = 8192;
constexpr int kMinRate = 1;
constexpr int kMaxRate = 60;

// A whole number within [low, high], or 0.
int wholeNumber(const QString &text, int low, int high)
{
    // Nine digits at most keep toInt within range. Zero can stand for refusal because both ranges
    // start above it: as a side, " 640 " gives 640, while "1", "8193" and "12.5" give 0.
    static const QRegularExpression digits(QStringLiteral("^\\d{1,9}$"));
    const QString trimmed = text.trimmed();
    if (!digits.match(trimmed).hasMatch()) return 0;
    const int value = trimmed.toInt();
    return value >= low && value <= high ? value : 0;
}

QString tr(const char *text) { return QCoreApplication::translate("NewProjectWindow", text); }

} // namespace

NewProjectCheck checkNewProject(const NewProjectInput &input, const QString &projectsFolder)
{
    NewProjectCheck check;
    const ProjectNameCheck name = checkProjectName(input.name, projectsFolder);
    check.name = name.name;
    // The field keeps its default, Name, so this return need not set it.
    if (!name.accepted()) {
        check.reason = name.reason;
        check.nameTaken = name.taken;
        return check;
    }
    check.width = wholeNumber(input.width, kMinSide, kMaxSide);
    check.height = wholeNumber(input.height, kMinSide, kMaxSide);
    if (check.width == 0 || check.height == 0) {
        check.reason = tr("The width and height must be whole numbers from 2 to 8192.");
        check.field = NewProjectCheck::Field::Size;
        return check;
    }
    check.frameRate = wholeNumber(input.frameRate, kMinRate, kMaxRate);
    if (check.frameRate == 0) {
        check.reason = tr("The frame rate must be a whole number from 1 to 60.");
        check.field = NewProjectCheck::Field::Rate;
    }
    return check;
}

float scaleForPreview(const QSizeF &preview, const QSizeF &frame)
{
    // Written as negated comparisons so that NaN is caught along with zero and negative sides. A
    // 1920 x 1080 frame in a 960 x 600 preview gives min(0.5, 0.556) = 0.5.
    if (!(frame.width() > 0) || !(frame.height() > 0)) return 1.0f;
    return float(std::min(preview.width() / frame.width(), preview.height() / frame.height()));
}
