#pragma once
// The export settings window's choices as plain data: the format and
// frame-rate lists, the resolution list of a project (by its size and size
// type), and the destinations with their pictures and texts.

#include <QtCore/QSizeF>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <vector>

namespace exportwindows {

inline const QString kFormatIdentifier = QStringLiteral("FormatIdentifier");
inline const QString kFrameRateIdentifier = QStringLiteral("FrameRateIdentifier");
inline const QString kResolutionIdentifier = QStringLiteral("ResolutionIdentifier");

const QStringList &formatTitles();    // "H.264 (*.mp4 )", "QuickTime ( *.mov )"
const QStringList &frameRateTitles(); // "15", "24", "25", "30", "60"
// "mp4" for the first format, "mov" for the second.
QString extensionForFormat(const QString &title);

struct Resolution {
    QString title;
    QSizeF size;
};
// The entries for a project of `size` and size type `type` (0-3; any other
// gives none). Only the first entry's width is rounded up.
std::vector<Resolution> resolutionsFor(const QSizeF &size, int type);

struct Destination {
    int type;                // 0 this computer, 1-6 a site
    QString selectedTitle;   // untranslated
    QString chosenPicture;   // "ic_export_<site>02"
    QString otherPicture;    // "ic_export_<site>01"
    QString description;     // untranslated; empty for this computer
};
const std::vector<Destination> &destinations();

} // namespace exportwindows
