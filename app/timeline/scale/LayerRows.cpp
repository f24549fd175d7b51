#include "app/timeline/scale/LayerRows.h"

#include "app/model/sources/OVAudioSource.h"
#include "app/model/sources/OVImageSource.h"
#include "app/model/sources/OVSource.h"

namespace timeline {

namespace {

constexpr qint64 kText = 1;
constexpr qint64 kMusic = 2;
constexpr qint64 kPicture = 4;
constexpr qint64 kSketch = 8;
constexpr qint64 kVoice = 16;

} // namespace

qint64 layerKindBit(const OVSource &source)
{
    switch (source.sourceType()) {
    case SourceType::TypeText:
        return kText;
    case SourceType::TypeAudio: {
        const auto *audio = dynamic_cast<const OVAudioSource *>(&source);
        const qint64 audioType = audio ? audio->audioType() : -1;
        return audioType == 1 ? kMusic : audioType == 0 ? kVoice : 0;
    }
    case SourceType::TypePicture: {
        const auto *picture = dynamic_cast<const OVImageSource *>(&source);
        const qint64 imageType = picture ? picture->imageType() : -1;
        return imageType == 0 ? kPicture : imageType == 1 ? kSketch : 0;
    }
    default:
        return 0;
    }
}

bool isListedWithShowType(const OVSource &source, qint64 mask)
{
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
        if (kind == kText) names << QStringLiteral("Text(%1)").arg(texts++);
        else if (kind == kSketch) names << QStringLiteral("Sketch(%1)").arg(sketches++);
        else if (kind == kVoice) names << QStringLiteral("Recording(%1)").arg(recordings++);
        else names << QString();
    }
    return names;
}

} // namespace timeline
