/*
 * Supplies the fixed choices behind the export settings window: two lists of texts, resolution
 * entries scaled from a project's size, and the destination table. The lists and the table are
 * function-local statics, built on first use and shared by const reference, while resolutions are
 * computed afresh on each call. Callers rely on positions as well as contents, so the order of
 * entries matters.
 */
#include "app/export/windows/ExportChoices.h"

#include <cmath>

namespace exportwindows {

const QStringList &formatTitles()
{
    static const QStringList titles{QStringLiteral("H.264 (*.mp4 )"), QStringLiteral("QuickTime ( *.mov )")};
    return titles;
}

const QStringList &frameRateTitles()
{
    // The settings window starts a project at position 1, so reordering changes the default from
    // "24".
    static const QStringList titles{QStringLiteral("15"), QStringLiteral("24"), QStringLiteral("25"),
                                    QStringLiteral("30"), QStringLiteral("60")};
    return titles;
}

QString extensionForFormat(const QString &title)
{
    // Everything but an exact match with the second title, an empty text included, gives mp4.
    return title == formatTitles().value(1) ? QStringLiteral("mov") : QStringLiteral("mp4");
}

std::vector<Resolution> resolutionsFor(const QSizeF &size, int type)
{
    struct Entry {
        double factor;
        const char *name;
    };
    std::vector<Entry> entries;
    switch (type) {
    // Each of the four lists ends with factor 1.0, the project's own size, which the settings
    // window preselects.
    case 0: entries = {{4.0 / 9, "480p"}, {0.5, "540p"}, {2.0 / 3, "720p"}, {1.0, "1080p"}}; break;
    case 1: entries = {{0.4, "480p"}, {0.64, "720p"}, {0.75, "iPad"}, {1.0, "iPad Pro"}}; break;
    case 2: entries = {{2.0 / 3, "SD 480p"}, {0.75, "Large 540p"}, {1.0, "HD 720p"}}; break;
    case 3: entries = {{4.0 / 9, "SD 480p"}, {0.5, "Large 540p"}, {2.0 / 3, "HD 720p"}, {1.0, "HD 1080p"}}; break;
    default: break;
    }
    std::vector<Resolution> list;
    for (size_t i = 0; i < entries.size(); ++i) {
        double width = size.width() * entries[i].factor;
        const double height = size.height() * entries[i].factor;
        // 1920 × 1080 with type 0 gives a first width of 853.33, raised to 854; the height stays
        // 480.
        if (i == 0) width = std::ceil(width);
        list.push_back({QString::fromLatin1(entries[i].name) + QString::asprintf(" ( %.0f \u00d7 %.0f )", width, height),
                        QSizeF(width, height)});
    }
    return list;
}

const std::vector<Destination> &destinations()
{
    // Each type must equal its position: the settings window uses it to index both this table and
    // its buttons.
    static const std::vector<Destination> list{
        {0, QStringLiteral("This Computer"), QStringLiteral("ic_export_file02"), QStringLiteral("ic_export_file01"), {}},
        {1, QStringLiteral("Tuvelia"), QStringLiteral("ic_export_tuvelia02"), QStringLiteral("ic_export_tuvelia01"),
         QStringLiteral("Share video to Tuvelia")},
        {2, QStringLiteral("YouTube"), QStringLiteral("ic_export_youtube02"), QStringLiteral("ic_export_youtube01"),
         QStringLiteral("Share video to Youtube")},
        {3, QStringLiteral("Vimeo"), QStringLiteral("ic_export_vimeo02"), QStringLiteral("ic_export_vimeo01"),
         QStringLiteral("Share video to Vimeo")},
        {4, QStringLiteral("Youku"), QStringLiteral("ic_export_youku02"), QStringLiteral("ic_export_youku01"),
         QStringLiteral("Share video to Youku")},
        {5, QStringLiteral("Facebook"), QStringLiteral("ic_export_facebook02"), QStringLiteral("ic_export_facebook01"),
         QStringLiteral("Share video to Facebook")},
        {6, QStringLiteral("IQIYI"), QStringLiteral("ic_export_iqiyi02"), QStringLiteral("ic_export_iqiyi01"),
         QStringLiteral("Share video to IQIYI")},
    };
    return list;
}

} // namespace exportwindows
