/*
 * Reduces each source to a kind bit, which decides both whether a show-type mask lists it and
 * which counter names it. Separately, insertionRowIndex turns a height among the displayed bars
 * into a position in the full annotation list.
 */
#include "app/timeline/scale/LayerRows.h"

#include "app/model/sources/OVAudioSource.h"
#include "app/model/sources/OVImageSource.h"
#include "app/model/sources/OVSource.h"

#include <algorithm>

namespace timeline {

qint64 layerKindBit(const OVSource &source)
{
    switch (source.sourceType()) {
    case SourceType::TypeText:
        return kTextKind;
    case SourceType::TypeAudio: {
        const auto *audio = dynamic_cast<const OVAudioSource *>(&source);
        // A failed cast gives -1, which matches neither audio type, so the source gets kind 0 and
        // is never listed.
        const qint64 audioType = audio ? audio->audioType() : -1;
        return audioType == 1 ? kMusicKind : audioType == 0 ? kVoiceKind : 0;
    }
    case SourceType::TypePicture: {
        const auto *picture = dynamic_cast<const OVImageSource *>(&source);
        const qint64 imageType = picture ? picture->imageType() : -1;
        return imageType == 0 ? kPictureKind : imageType == 1 ? kSketchKind : 0;
    }
    default:
        return 0;
    }
}

bool isListedWithShowType(const OVSource &source, qint64 mask)
{
    // The two whole values are compared before the bit test because they share no bit with a kind:
    // 32 or 128 masked with a kind is always 0.
    if (mask == kShowNone) return false;
    const qint64 kind = layerKindBit(source);
    return kind != 0 && (mask == kShowAll || (mask & kind) != 0);
}

QStringList temporaryTagNames(const std::vector<std::shared_ptr<OVSource>> &listed)
{
    qint64 texts = 1;
    qint64 sketches = 1;
    qint64 recordings = 1;
    QStringList names;
    for (const auto &source : listed) {
        const qint64 kind = source ? layerKindBit(*source) : 0;
        if (kind == kTextKind) names << QStringLiteral("Text(%1)").arg(texts++);
        else if (kind == kSketchKind) names << QStringLiteral("Sketch(%1)").arg(sketches++);
        else if (kind == kVoiceKind) names << QStringLiteral("Recording(%1)").arg(recordings++);
        else names << QString();
    }
    return names;
}

qsizetype insertionRowIndex(std::vector<ListedBar> bars, double y, qsizetype listCount)
{
    if (bars.empty()) return 0;
    // The bars were passed by value, so sorting leaves the caller's order alone.
    std::sort(bars.begin(), bars.end(), [](const ListedBar &a, const ListedBar &b) { return a.top < b.top; });
    // Below this height the loop finds a bar. With tops 24 and 53 at list indexes 2 and 5, y 40
    // gives 3: the stored index counts, since unlisted layers may lie between.
    if (y > bars.back().top) return listCount;
    // The first bar whose top edge is at or above the point holds it (or
    // the gap below it); the new layer goes after the bar below that one.
    for (size_t i = 0; i < bars.size(); ++i)
        if (y <= bars[i].top) return i == 0 ? 0 : bars[i - 1].listIndex + 1;
    return listCount;
}

} // namespace timeline
