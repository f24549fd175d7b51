/*
 * Collects project content in memory, turns it into a project-file dictionary, and prints loaded
 * documents as short texts that tests can compare. The chained calls fill lists of annotations,
 * clips and tracks plus a map of extra root keys; dict() joins them, and load() writes the result
 * and opens a document on it. The describe functions go the other way, from document to text, and
 * runEditRows uses both halves around an edit. with() changes records that exist already, so it
 * has to follow the call that adds them.
 */
#include "tests/model/ProjectBuilder.h"

#include "app/model/sources/OVSource.h"
#include "platform/foundation/PropertyList.h"

#include <QtCore/QDir>
#include <QtCore/QStringList>

#include <gtest/gtest.h>

namespace quiblet::test {

namespace {

// Derives the ID and the paths from the name: "A" of type 1 gets "ID-A" and "/nonexistent/A.mov".
// Types other than 1 and 2 get no path here; callers can add one through extra keys.
QVariantMap sourceRecord(const char *name, int type, double start, double duration, qint64 track)
{
    QVariantMap record{
        {QStringLiteral("type"), type},
        {QStringLiteral("tagName"), QString::fromUtf8(name)},
        {QStringLiteral("sourceID"), QStringLiteral("ID-%1").arg(QString::fromUtf8(name))},
        {QStringLiteral("startTime"), start},
        {QStringLiteral("duration"), duration},
        {QStringLiteral("orbitIndex"), track},
    };
    if (type == 1) {
        record.insert(QStringLiteral("speed"), 1.0);
        record.insert(QStringLiteral("filePath"), QStringLiteral("/nonexistent/%1.mov").arg(QString::fromUtf8(name)));
        record.insert(QStringLiteral("audioFilePath"), QStringLiteral("/nonexistent/%1.mp4").arg(QString::fromUtf8(name)));
    } else if (type == 2) {
        record.insert(QStringLiteral("imageType"), 2);
        record.insert(QStringLiteral("filePath"), QStringLiteral("/nonexistent/%1.png").arg(QString::fromUtf8(name)));
    }
    return record;
}

// Times as the file keeps them: single precision, shortest form.
QString number(double value)
{
    // The cast drops what single precision cannot hold: 0.1 + 0.2 is 0.30000000000000004 as a
    // double but prints as "0.3".
    return QString::number(double(float(value)), 'g', 7);
}

} // namespace

// Adds visible tracks without transitions until the index exists: ensureTrack(2) on an empty
// builder makes tracks 0, 1 and 2. Tracks that are there already stay as they are.
void ProjectBuilder::ensureTrack(int track)
{
    while (int(m_tracks.size()) <= track)
        m_tracks.push_back({{QStringLiteral("isInvisible"), false}, {QStringLiteral("transitions"), QVariantList{}}});
}

ProjectBuilder &ProjectBuilder::videos(int track, std::initializer_list<std::pair<const char *, double>> clips)
{
    // Each call counts from 0 again, whatever is on the track already; {{"A", 4}, {"B", 3}} puts A
    // at 0 and B at 4.
    double start = 0.0;
    for (const auto &[name, duration] : clips) {
        clip(track, name, start, duration);
        start += duration;
    }
    return *this;
}

ProjectBuilder &ProjectBuilder::clip(int track, const char *name, double start, double duration, int type)
{
    ensureTrack(track);
    // Clips of all tracks share one list in call order; the track is kept in the record's
    // "orbitIndex".
    m_clips.append(sourceRecord(name, type, start, duration, track));
    return *this;
}

ProjectBuilder &ProjectBuilder::annotation(const char *name, double start, double duration, int type,
                                           const QVariantMap &extra)
{
    QVariantMap record = sourceRecord(name, type, start, duration, 0);
    // Replaces the 2 that sourceRecord wrote for a picture. It comes before the extra keys, so a
    // caller can still choose another value.
    if (type == 2)
        record.insert(QStringLiteral("imageType"), 0);
    for (auto it = extra.begin(); it != extra.end(); ++it)
        record.insert(it.key(), it.value());
    m_annotations.append(record);
    return *this;
}

ProjectBuilder &ProjectBuilder::transition(int track, std::initializer_list<qint64> indexs, int location, int type,
                                           std::initializer_list<double> durations)
{
    ensureTrack(track);
    QVariantList indexList;
    for (qint64 i : indexs)
        indexList.append(i);
    QVariantList durationList;
    for (double d : durations)
        durationList.append(d);
    QVariantMap info{{QStringLiteral("indexs"), indexList},
                     {QStringLiteral("location"), location},
                     {QStringLiteral("type"), type},
                     {QStringLiteral("durations"), durationList}};
    // toList() gives a copy, so the longer list has to be put back under its key or the new
    // transition would be lost.
    QVariantList transitions = m_tracks[size_t(track)].value(QStringLiteral("transitions")).toList();
    transitions.append(info);
    m_tracks[size_t(track)].insert(QStringLiteral("transitions"), transitions);
    return *this;
}

ProjectBuilder &ProjectBuilder::hidden(int track)
{
    ensureTrack(track);
    m_tracks[size_t(track)].insert(QStringLiteral("isInvisible"), true);
    return *this;
}

// Changes every record with that name in both lists and overwrites keys that are present. When no
// name matches, nothing happens and no error is raised.
ProjectBuilder &ProjectBuilder::with(const char *name, const QVariantMap &extra)
{
    for (QVariantList *list : {&m_annotations, &m_clips}) {
        for (QVariant &entry : *list) {
            QVariantMap record = entry.toMap();
            if (record.value(QStringLiteral("tagName")).toString() != QString::fromUtf8(name))
                continue;
            for (auto it = extra.begin(); it != extra.end(); ++it)
                record.insert(it.key(), it.value());
            entry = record;
        }
    }
    return *this;
}

// Stores a root key for dict() to apply. An invalid value, as from set(key, {}), leaves the key
// out of the file; a second call for the same key replaces the first.
ProjectBuilder &ProjectBuilder::set(const QString &key, const QVariant &value)
{
    m_extra.insert(key, value);
    return *this;
}

QVariantMap ProjectBuilder::dict() const
{
    QVariantList orbits;
    for (const QVariantMap &track : m_tracks)
        orbits.append(track);
    // A builder without track calls still yields one visible track. A test that wants an empty
    // list has to set "orbits" itself.
    if (orbits.isEmpty())
        orbits.append(QVariantMap{{QStringLiteral("isInvisible"), false}});
    QVariantMap dict{
        {QStringLiteral("sources"), m_annotations + m_clips},
        {QStringLiteral("orbits"), orbits},
        {QStringLiteral("frameRate"), QStringLiteral("24")},
        {QStringLiteral("videoCreatSizeType"), QStringLiteral("3")},
        {QStringLiteral("videoSize"), QStringLiteral("{1920, 1080}")},
        {QStringLiteral("scale"), 1.0},
        {QStringLiteral("backgroundColor"), QStringLiteral("#CCCCCCFF")},
        {QStringLiteral("playDuration"), 0.0},
        {QStringLiteral("projectId"), QStringLiteral("2612160000001")},
        {QStringLiteral("sourcesLibrary"), QVariantList{}},
    };
    // Runs last, so extra keys win even over the "sources" and "orbits" collected by the other
    // calls.
    for (auto it = m_extra.begin(); it != m_extra.end(); ++it) {
        if (it.value().isValid())
            dict.insert(it.key(), it.value());
        else
            dict.remove(it.key());
    }
    return dict;
}

// Leaves the builder unchanged, so it can be loaded again elsewhere. Null means that the file
// could not be written.
std::unique_ptr<VideoDataManager> ProjectBuilder::load(const QString &folder) const
{
    QDir().mkpath(folder);
    if (!platform::PropertyList::writeFile(QDir(folder).filePath(QStringLiteral("quiblet.plist")), dict()))
        return nullptr;
    return std::make_unique<VideoDataManager>(folder);
}

VideoDataManager::SourcePtr makeSource(const char *name, int type, double start, double duration, qint64 track,
                                       const QVariantMap &extra)
{
    QVariantMap record = sourceRecord(name, type, start, duration, track);
    for (auto it = extra.begin(); it != extra.end(); ++it)
        record.insert(it.key(), it.value());
    return OVSource::sourceWithInfo(record);
}

VideoDataManager::SourcePtr sourceNamed(const VideoDataManager &doc, const QString &name)
{
    for (const auto &source : doc.allSources()) {
        if (source->tagName() == name)
            return source;
    }
    return nullptr;
}

QString describeClips(const VideoDataManager &doc, int track)
{
    QStringList parts;
    for (const auto &clip : doc.materialsWithOrbitIndex(track))
        parts << QStringLiteral("%1:%2-%3").arg(clip->tagName(), number(clip->startTime()),
                                                number(clip->startTime() + clip->duration()));
    return parts.join(QLatin1Char(' '));
}

// Gives "no track" for an index past the list but an empty text for a track without transitions,
// so a test can tell the two apart.
QString describeTransitions(const VideoDataManager &doc, int track)
{
    QStringList parts;
    if (track >= int(doc.orbits().size()))
        return QStringLiteral("no track");
    for (const auto &transition : doc.orbits()[size_t(track)]->transitionInfo()) {
        QStringList indexs;
        for (qint64 i : transition->materialIndexs())
            indexs << QString::number(i);
        QStringList durations;
        for (double d : transition->durations())
            durations << number(d);
        // Location 3, positions 0 and 1 and a duration of one second give "3[0,1]=1".
        parts << QStringLiteral("%1[%2]=%3").arg(transition->location()).arg(indexs.join(QLatin1Char(',')),
                                                                               durations.join(QLatin1Char(',')));
    }
    return parts.join(QLatin1Char(' '));
}

QString describeSummaries(const VideoDataManager &doc, int track)
{
    QStringList parts;
    for (const auto &clip : doc.materialsWithOrbitIndex(track)) {
        const QVariantMap summary = clip->transitionInfo();
        // Gives "type:duration", such as "4:1" for type 4 over one second, or "-" when the summary
        // has nothing under the key.
        auto end = [&](const QString &key) {
            const QVariantMap entry = summary.value(key).toMap();
            if (entry.isEmpty())
                return QStringLiteral("-");
            return QStringLiteral("%1:%2").arg(entry.value(QStringLiteral("type")).toInt())
                .arg(number(entry.value(QStringLiteral("duration")).toDouble()));
        };
        parts << QStringLiteral("%1:%2/%3").arg(clip->tagName(), end(QStringLiteral("first")),
                                                end(QStringLiteral("tail")));
    }
    return parts.join(QLatin1Char(' '));
}

QString describeNames(const VideoDataManager::SourceList &sources)
{
    QStringList names;
    for (const auto &source : sources)
        names << source->tagName();
    return names.join(QLatin1Char(' '));
}

// ASSERT_TRUE returns from this function, so a project that cannot be loaded ends the remaining
// rows, while a failed EXPECT lets them go on.
void runEditRows(const std::vector<EditRow> &rows, const QString &base)
{
    int n = 0;
    for (const EditRow &row : rows) {
        SCOPED_TRACE(row.what);
        const auto doc = row.project.load(QDir(base).filePath(QStringLiteral("row%1").arg(n++)));
        ASSERT_TRUE(doc);
        row.edit(*doc);
        for (const TrackState &state : row.expected) {
            SCOPED_TRACE(state.track);
            // Clips are compared even when the other two texts are null; a track without clips is
            // expected as "".
            EXPECT_EQ(describeClips(*doc, state.track), QString::fromUtf8(state.clips));
            if (state.transitions) {
                EXPECT_EQ(describeTransitions(*doc, state.track), QString::fromUtf8(state.transitions));
            }
            if (state.summaries) {
                EXPECT_EQ(describeSummaries(*doc, state.track), QString::fromUtf8(state.summaries));
            }
        }
        if (row.check)
            row.check(*doc);
    }
}

} // namespace quiblet::test
