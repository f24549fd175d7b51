#pragma once
// Builds small projects for the document tests: a project-file dictionary
// written into a folder and loaded through the document, so every test
// starts from what a real file gives. Clips are named by their tag name
// ("A", "B", ...) and described back as compact text for table rows.

#include "app/model/document/VideoDataManager.h"
#include "app/model/document/VideoDataUndoRecorder.h"
#include "app/model/sources/OVSource.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariantList>
#include <QtCore/QVariantMap>

#include <functional>
#include <ostream>
#include <initializer_list>
#include <memory>
#include <vector>

// Readable texts in failure messages.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace quiblet::test {

class ProjectBuilder {
public:
    // Clips follow each other from 0 s on the track, one per duration.
    ProjectBuilder &videos(int track, std::initializer_list<std::pair<const char *, double>> clips);
    // One clip with its own start (for gaps and odd layouts).
    ProjectBuilder &clip(int track, const char *name, double start, double duration, int type = 1);
    ProjectBuilder &annotation(const char *name, double start, double duration, int type = 4,
                               const QVariantMap &extra = {});
    ProjectBuilder &transition(int track, std::initializer_list<qint64> indexs, int location, int type,
                               std::initializer_list<double> durations);
    ProjectBuilder &hidden(int track);
    // Adds keys to the record of the source with that name.
    ProjectBuilder &with(const char *name, const QVariantMap &extra);
    ProjectBuilder &set(const QString &key, const QVariant &value);

    QVariantMap dict() const;
    // Writes "quiblet.plist" into the folder (created when missing) and
    // loads a document from it.
    std::unique_ptr<VideoDataManager> load(const QString &folder) const;

private:
    void ensureTrack(int track);

    QVariantList m_annotations;
    QVariantList m_clips;
    std::vector<QVariantMap> m_tracks;
    QVariantMap m_extra;
};

// A new source made from a Source entry record as the builder writes them
// (a video of type 1, a track picture of type 2, ...), with extra keys.
VideoDataManager::SourcePtr makeSource(const char *name, int type, double start, double duration,
                                       qint64 track = 0, const QVariantMap &extra = {});
// The source of the document with that tag name, or null.
VideoDataManager::SourcePtr sourceNamed(const VideoDataManager &doc, const QString &name);
inline VideoDataManager::SourcePtr sourceNamed(const VideoDataManager &doc, const char *name)
{
    return sourceNamed(doc, QString::fromUtf8(name));
}
// "A:0-3 B:3-5" — the clips of a track in clip order with start and end.
QString describeClips(const VideoDataManager &doc, int track);
// "3[1,2]=1 1[0]=0.5" — location, positions and durations of each
// transition of a track, in list order.
QString describeTransitions(const VideoDataManager &doc, int track);
// "A:-/3 B:3/-" — per clip of a track the type of its summary's head and
// tail transition ("-" for none), from a fresh summary.
QString describeSummaries(const VideoDataManager &doc, int track);
// "A B C" — tag names of a list of sources.
QString describeNames(const VideoDataManager::SourceList &sources);

// One row of an edit table: a project, an edit, and what each named track
// looks like afterwards (null texts are not checked).
struct TrackState {
    int track;
    const char *clips;
    const char *transitions = nullptr;
    const char *summaries = nullptr;
};
struct EditRow {
    const char *what;
    ProjectBuilder project;
    std::function<void(VideoDataManager &)> edit;
    std::vector<TrackState> expected;
    std::function<void(VideoDataManager &)> check = {};
};
// Loads each row's project into its own folder below `base`, runs the edit
// and compares the tracks.
void runEditRows(const std::vector<EditRow> &rows, const QString &base);

// Writes down what the document asks its undo recorder to keep.
class RecordingUndo : public VideoDataUndoRecorder {
public:
    void backupAddSource(const std::shared_ptr<OVSource> &source) override { log << "add " + source->tagName(); }
    void backupBladeSource(const std::shared_ptr<OVSource> &source, double time) override
    {
        log << QStringLiteral("blade %1 %2").arg(source->tagName()).arg(time);
    }
    QStringList log;
};

} // namespace quiblet::test
