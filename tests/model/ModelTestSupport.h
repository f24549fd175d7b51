#pragma once
// Shared pieces of the model tests: readable Qt values in failure messages,
// a media backend that answers from a table, and Python's plistlib as the
// reader of our property lists.

#include "app/model/sources/SourceMediaServices.h"

#include <QtCore/QHash>
#include <QtCore/QPointF>
#include <QtCore/QRectF>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include <ostream>

inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QPointF &p, std::ostream *os)
{
    *os << '(' << p.x() << ", " << p.y() << ')';
}
inline void PrintTo(const QRectF &r, std::ostream *os)
{
    *os << '{' << r.x() << ", " << r.y() << ", " << r.width() << ", " << r.height() << '}';
}
inline void PrintTo(const QVariant &v, std::ostream *os)
{
    *os << v.typeName() << ':' << v.toString().toStdString();
}

namespace modeltest {

// Answers media questions from tables keyed by path; records extractions.
class FakeMedia : public SourceMediaServices {
public:
    QHash<QString, double> videoDurations;
    QHash<QString, double> audioDurations;
    QHash<QString, QSizeF> videoSizes;
    QHash<QString, QList<QImage>> gifs;
    QHash<QString, QList<double>> gifDelays;
    QStringList extractions;       // export paths asked for
    QList<std::function<void()>> pendingExtractions;
    int streamsStarted = 0;
    ThumbnailContent lastContent;

    double videoDuration(const QString &path) override { return videoDurations.value(path); }
    QSizeF videoDisplaySize(const QString &path) override { return videoSizes.value(path); }
    double audioDuration(const QString &path) override { return audioDurations.value(path); }
    void extractAudio(const QString &, const QString &exportPath, QObject *, std::function<void()> finished) override
    {
        extractions.append(exportPath);
        pendingExtractions.append(std::move(finished));
    }
    class Stream : public ThumbnailStream {
    public:
        bool cancelled = false;
        void cancelFetch() override { cancelled = true; }
    };
    std::shared_ptr<Stream> lastStream;
    float lastEnd = 0;
    std::shared_ptr<ThumbnailStream> startThumbnailStream(const QString &, float, float endTime, qint64, bool,
                                                          const QSize &, QObject *, ThumbnailContent content) override
    {
        ++streamsStarted;
        lastEnd = endTime;
        lastContent = std::move(content);
        lastStream = std::make_shared<Stream>();
        return lastStream;
    }
    qint64 gifFrameCount(const QString &path) override { return gifs.value(path).size(); }
    QList<QImage> gifFrames(const QString &path) override { return gifs.value(path); }
    QList<double> gifFrameDelays(const QString &path) override { return gifDelays.value(path); }
};

// Loads a property list with Python's plistlib and prints "key=type" for
// every entry of the root dictionary, sorted (type names: str, float, int,
// bool, list, dict, bytes); nested lists of dictionaries print as
// "key[i].sub=type".
QString plistTypes(const QString &path);

// Flips one bit of the project file stored (not compressed) in a ZIP
// archive, so that its CRC no longer checks; false when Python fails.
bool damageStoredProjectFile(const QString &archive);

} // namespace modeltest
