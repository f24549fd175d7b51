/*
 * Decides which properties get a keyframe row for a source, and translates between a row's title
 * and its keyframe name. Both directions search the same pair of tables.
 */
#include "app/timeline/keyframes/KeyFrameRows.h"

#include "app/model/sources/OVSource.h"

namespace timeline {

namespace {

// The values index kTitles and kNames, so the three must keep the same order and length.
enum Property { Anchor, Position, Rotation, Scale, Opacity, AudioLevel };

// Row title and keyframe name of each property.
constexpr const char *kTitles[] = {"Anchor Points", "Position", "Rotation", "Scale", "Opacity", "Audio Levels"};
constexpr const char *kNames[] = {"Anchor", "Position", "Rotation", "Scale", "Opacity", "AudioLevel"};

KeyFrameRow row(Property property)
{
    return {QString::fromLatin1(kTitles[property]), QString::fromLatin1(kNames[property])};
}

} // namespace

// Listed in the order returned; Rotation is left out for clips on a track.
QList<KeyFrameRow> keyFrameRowsForSource(const OVSource &source)
{
    if (source.sourceType() == OVSource::TypeAudio) return {row(AudioLevel)};
    if (source.isTrackClip()) return {row(Opacity), row(Scale), row(Position), row(Anchor)};
    return {row(Opacity), row(Scale), row(Rotation), row(Position), row(Anchor)};
}

QString keyFrameNameWithTitle(const QString &title)
{
    for (int i = Anchor; i <= AudioLevel; ++i)
        if (title == QLatin1String(kTitles[i])) return QString::fromLatin1(kNames[i]);
    // An unknown title gives a null string, as an unknown name does below.
    return {};
}

QString rowTitleWithKeyFrameName(const QString &name)
{
    for (int i = Anchor; i <= AudioLevel; ++i)
        if (name == QLatin1String(kNames[i])) return QString::fromLatin1(kTitles[i]);
    return {};
}

} // namespace timeline
