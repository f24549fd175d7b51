/*
 * Keeps a sound's type, start time and volume beside the base fields and carries them through a
 * property map, the archive coder and a direct copy. The length comes from probing the file
 * through SourceMediaServices, and a new source whose file gives no usable length stays at 0. A
 * stored field added here has to go into the record layout, readSourceInfo, both coder methods and
 * copy, or it is lost on one of these ways.
 */
#include "app/model/sources/OVAudioSource.h"

#include "app/model/sources/RecordLayout.h"
#include "app/model/sources/SourceCoder.h"
#include "app/model/sources/SourceFactory.h"
#include "app/model/sources/SourceMediaServices.h"
#include "app/model/sources/StoredValue.h"

#include <QtCore/QFileInfo>

#include <cmath>
#include <optional>

namespace {

// The class name of the archived form.
const QString kClassName = QStringLiteral("OVAudioSource");

// The map reader, the record layout and the coder share these keys; changing one makes values
// stored under the old key unreadable.
const QString kAudioType = QStringLiteral("audioType");
const QString kAudioStartTime = QStringLiteral("audioStartTime");
const QString kVolume = QStringLiteral("volume");

const OVAudioSource &asAudio(const OVSource &source)
{
    // The cast is unchecked, so the source passed in must really be an OVAudioSource.
    return static_cast<const OVAudioSource &>(source);
}

std::optional<double> probedDuration(const QString &path)
{
    if (path.isEmpty() || !QFileInfo(path).isFile()) return std::nullopt;
    const double seconds = SourceMediaServices::shared().audioDuration(path);
    // A failed probe and a zero length are treated alike, which lets setFilePath leave the
    // duration alone in both cases.
    if (!std::isfinite(seconds) || seconds <= 0) return std::nullopt;
    return seconds;
}

} // namespace

std::shared_ptr<OVAudioSource> OVAudioSource::init()
{
    return makeInit<OVAudioSource>();
}

std::shared_ptr<OVAudioSource> OVAudioSource::initWithFilePath(const QString &path, const ProjectContextPtr &project)
{
    return makeWithFilePath<OVAudioSource>(path, project);
}

std::shared_ptr<OVAudioSource> OVAudioSource::initWithSourceInfo(const QVariantMap &info)
{
    return makeWithSourceInfo<OVAudioSource>(info);
}

std::shared_ptr<OVAudioSource> OVAudioSource::initWithCoder(const SourceCoder &coder, const ProjectContextPtr &project)
{
    return makeWithCoder<OVAudioSource>(coder, project);
}

void OVAudioSource::setup()
{
    // The base runs first so that the values set after it stand.
    OVSource::setup();
    setDuration(0);
    storeSourceType(TypeAudio);
    m_audioStartTime = 0;
    m_volume = 1.0;
}

void OVAudioSource::constructWithFilePath(const QString &path)
{
    OVSource::constructWithFilePath(path);
    const std::optional<double> seconds = probedDuration(path);
    // Cuts the length to whole hundredths in float precision: 3.14159 seconds become 314
    // hundredths, stored as the float nearest to 3.14. Without a usable length it is 0.
    const double hundredths = seconds ? double(float(qint64(float(*seconds) * 100.0f)) / 100.0f) : 0.0;
    setDuration(hundredths);
    storeOriginalDuration(hundredths);
    storeSourceType(TypeAudio);
    m_audioStartTime = 0;
}

void OVAudioSource::setFilePath(const QString &path)
{
    storeFilePath(path);
    // Only a source without a length probes the new file; otherwise length and start time survive
    // the change of path. The probed seconds are taken uncut here, and the start time returns to 0
    // even when the probe fails.
    if (duration() == 0) {
        if (const std::optional<double> seconds = probedDuration(path)) {
            setDuration(*seconds);
            storeOriginalDuration(*seconds);
        }
        m_audioStartTime = 0;
    }
}

void OVAudioSource::readSourceInfo(const QVariantMap &info)
{
    OVSource::readSourceInfo(info);
    m_audioType = qint32(StoredValue::integerValue(info.value(kAudioType)));
    // The start time loses its fraction on reading, 2.7 becoming 2, as it does in the archive.
    m_audioStartTime = std::trunc(double(StoredValue::floatValue(info.value(kAudioStartTime))));
    m_volume = StoredValue::narrowedDouble(info.value(kVolume));
}

const RecordLayout &OVAudioSource::recordLayout() const
{
    using S = const OVSource &;
    // The lambdas capture nothing, which lets the table be constexpr; the layout is built on the
    // first call and then shared by all instances. The type passes through quint32, so -1 would be
    // recorded as 4294967295.
    static constexpr RecordField fields[] = {
        {&kAudioType, [](S s) -> RecordValue { return qint64(quint32(asAudio(s).audioType())); }},
        {&kAudioStartTime, [](S s) -> RecordValue { return asAudio(s).audioStartTime(); }},
        {&kVolume, [](S s) -> RecordValue { return asAudio(s).volume(); }},
    };
    static const RecordLayout layout(baseRecordFields(), fields);
    return layout;
}

void OVAudioSource::encodeWithCoder(SourceCoder &coder) const
{
    OVSource::encodeWithCoder(coder);
    coder.encodeInteger(kAudioType, m_audioType);
    // Converting a NaN, an infinity or a double outside the qint64 range is undefined, so the
    // value is made finite and clamped before the cast.
    const double start = std::isfinite(m_audioStartTime) ? std::trunc(m_audioStartTime) : 0.0;
    coder.encodeInteger(kAudioStartTime, qint64(std::clamp(start, -9.0e18, 9.0e18)));
    coder.encodeDouble(kVolume, m_volume);
}

bool OVAudioSource::readCoder(const SourceCoder &coder)
{
    // Everything is decoded before the single validity test, and members are assigned only after
    // the base has succeeded too, so a failed read leaves this class's own fields as they were.
    // Absent values become 0, the volume included.
    const auto audioType = coder.decodeInteger(kAudioType);
    const auto start = coder.decodeInteger(kAudioStartTime);
    const auto volume = coder.decodeDouble(kVolume);
    if (!coder.isValid() || !OVSource::readCoder(coder)) return false;
    m_audioType = qint32(audioType.value_or(0));
    m_audioStartTime = double(start.value_or(0));
    m_volume = volume.value_or(0);
    return true;
}

QString OVAudioSource::archiveClassName() const
{
    return kClassName;
}

void OVAudioSource::registerKind(SourceFactory &factory)
{
    SourceFactory::Kind kind = SourceFactory::kindOf<OVAudioSource>(TypeAudio, kClassName);
    kind.fileTypes = supportedFileTypes;
    factory.registerKind(kind);
}

std::shared_ptr<OVSource> OVAudioSource::makeSameKind() const
{
    return OVAudioSource::init();
}

std::shared_ptr<OVSource> OVAudioSource::copy() const
{
    std::shared_ptr<OVAudioSource> duplicate = OVAudioSource::init();
    copyBaseInto(*duplicate);
    // Direct assignment instead of the setters keeps the copy from emitting change signals for
    // these fields.
    duplicate->m_audioType = m_audioType;
    duplicate->m_audioStartTime = m_audioStartTime;
    duplicate->m_volume = m_volume;
    return duplicate;
}

QStringList OVAudioSource::supportedFileTypes()
{
    return {QStringLiteral("wav"), QStringLiteral("mp3"), QStringLiteral("aac"), QStringLiteral("ac3"),
            QStringLiteral("aiff"), QStringLiteral("aif"), QStringLiteral("aifc"), QStringLiteral("caf"),
            QStringLiteral("m4a"), QStringLiteral("snd"), QStringLiteral("au"), QStringLiteral("atds")};
}

void OVAudioSource::setAudioType(qint32 value)
{
    // The signal goes out even for an unchanged value, so a handler that sets the value again
    // would recurse.
    m_audioType = value;
    emit audioTypeChanged(value);
}

void OVAudioSource::setVolume(double value)
{
    m_volume = value;
    emit volumeChanged(value);
}
