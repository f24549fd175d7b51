/*
 * Holds the state of one timeline item and moves it between its forms: built from a file path, a
 * stored map or an archive, and written back as a map or an archive. Reading sets the path first
 * and the plain fields after it, because the path setter can be overridden and may touch them.
 * Writing a map record goes through sourceInfoWithScale, where prepareRecord fills in what is
 * still missing and rememberedRecord rebuilds the map only if a field changed. Parameters live in
 * a separate file in the project folder for the map form, but nested inside the archive.
 * Process-wide state is the table of reserved parameter file names and a per-thread count of media
 * deferrals.
 */
#include "app/model/sources/OVSource.h"

#include "app/model/sources/Model.h"
#include "app/model/sources/OVAudioSource.h"
#include "app/model/sources/OVImageSource.h"
#include "app/model/sources/OVSourceParameter.h"
#include "app/model/sources/OVTextSource.h"
#include "app/model/sources/OVVideoSource.h"
#include "app/model/sources/RecordLayout.h"
#include "app/model/sources/SourceCoder.h"
#include "app/model/sources/SourceFactory.h"
#include "app/model/sources/SourceMediaServices.h"
#include "app/model/sources/SourceProjectContext.h"
#include "app/model/sources/StoredValue.h"
#include "platform/foundation/GeometryText.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Uuid.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QRandomGenerator>
#include <QtCore/QHash>
#include <QtCore/QSet>

#include <cmath>

namespace {

// Source entry record keys.
const QString kType = QStringLiteral("type");
const QString kFilePath = QStringLiteral("filePath");
const QString kSourceID = QStringLiteral("sourceID");
const QString kTagName = QStringLiteral("tagName");
const QString kStartTime = QStringLiteral("startTime");
// The spelling is part of the stored format: correcting it here would make existing records read
// as if they had no such value. The same holds for "roteAngle".
const QString kTranstionStartTime = QStringLiteral("transtionStartTime");
const QString kDuration = QStringLiteral("duration");
const QString kOriginalDuration = QStringLiteral("originalDuration");
const QString kTrimLocation = QStringLiteral("trimLocation");
const QString kOrbitIndex = QStringLiteral("orbitIndex");
const QString kBaseFrame = QStringLiteral("baseFrame");
const QString kExportSize = QStringLiteral("exportSize");
const QString kSourceInitialScale = QStringLiteral("sourceInitialScale");
const QString kRoteAngle = QStringLiteral("roteAngle");
const QString kCropType = QStringLiteral("cropType");
const QString kCropRect = QStringLiteral("cropRect");
const QString kOpacity = QStringLiteral("opacity");
const QString kParameterSaveName = QStringLiteral("parameterSaveName");
// Archived-form keys that differ.
const QString kCoderSourceType = QStringLiteral("sourceType");
const QString kCoderParameter = QStringLiteral("parameter");

const QString kParameterExtension = QStringLiteral(".plist");

// The class name of the archived form.
const QString kClassName = QStringLiteral("OVSource");

// Parameter-file names handed out in this process whose files are not
// written yet, per project folder, so two sources named in the same second
// never share one before either file is written. A name leaves once its file
// is written: the file in the folder guards it from then on.
QHash<QString, QSet<QString>> &pendingNames()
{
    // The table has no lock, so naming and saving parameter files must stay on one thread. Keys
    // are cleaned folder paths, so "a/b" and "a/b/" share one set.
    static QHash<QString, QSet<QString>> names;
    return names;
}

double clampUnit(double value)
{
    // NaN is tested by name because it compares false with everything and would otherwise be
    // returned unchanged. So -0.2 and NaN give 0, 1.5 gives 1, and 0.4 stays 0.4.
    if (std::isnan(value) || value < 0) return 0;
    return value > 1 ? 1 : value;
}

// The last geometry text of one field and what it reads as. The project
// reader hands out one shared text for each distinct frame, crop or size,
// so the records of a project mostly repeat the text before.
template <typename T> class LastGeometry {
public:
    // Reading a null text up front makes the value match the initially empty m_text, so a first
    // call with an empty text already gets the right answer without a special case.
    explicit LastGeometry(T (*read)(const QString &))
        : m_read(read)
        , m_value(read(QString()))
    {
    }
    const T &operator()(const QString &text)
    {
        // The same buffer and length prove equality without comparing characters, which is the
        // quick way out for shared texts. Equal texts in different buffers are still caught by the
        // full comparison.
        const bool same = (text.constData() == m_text.constData() && text.size() == m_text.size()) || text == m_text;
        if (!same) {
            m_value = m_read(text);
            // Keeping the text shares its buffer and so keeps it alive. Otherwise a freed buffer
            // could be reused for another text at the same address, and the pointer test above
            // would return a stale value.
            m_text = text;
        }
        // The reference points at the remembered value, which the next different text overwrites,
        // so callers must copy it before calling again.
        return m_value;
    }

private:
    T (*m_read)(const QString &);
    QString m_text;
    T m_value;
};

} // namespace

OVSource::OVSource() = default;
OVSource::~OVSource() = default;

namespace {
// A count rather than a flag lets deferrals nest: with two alive, ending the inner one leaves 1
// and media work stays deferred. Being per thread, a deferral is not seen by other threads and
// must be destroyed on the thread that made it.
thread_local int mediaDeferrals = 0;
} // namespace

OVSource::MediaDeferral::MediaDeferral()
{
    ++mediaDeferrals;
}

OVSource::MediaDeferral::~MediaDeferral()
{
    --mediaDeferrals;
}

bool OVSource::isMediaDeferred()
{
    return mediaDeferrals > 0;
}

void OVSource::startMediaWork() {}

// --- Construction ---------------------------------------------------------

std::shared_ptr<OVSource> OVSource::init()
{
    return makeInit<OVSource>();
}

std::shared_ptr<OVSource> OVSource::initWithFilePath(const QString &path, const ProjectContextPtr &project)
{
    return makeWithFilePath<OVSource>(path, project);
}

std::shared_ptr<OVSource> OVSource::initWithSourceInfo(const QVariantMap &info)
{
    return makeWithSourceInfo<OVSource>(info);
}

std::shared_ptr<OVSource> OVSource::initWithCoder(const SourceCoder &coder, const ProjectContextPtr &project)
{
    return makeWithCoder<OVSource>(coder, project);
}

std::shared_ptr<OVSource> OVSource::sourceWithFilePath(const QString &path, const ProjectContextPtr &project)
{
    // The type comes from the path alone here, while sourceWithInfo takes it from the record and
    // sourceWithCoder goes by class name.
    return SourceFactory::shared().sourceWithFilePath(Model::sourceTypeWithFilePath(path), path, project);
}

std::shared_ptr<OVSource> OVSource::sourceWithInfo(const QVariantMap &info)
{
    return SourceFactory::shared().sourceWithInfo(StoredValue::integerValue(info.value(kType)), info);
}

std::shared_ptr<OVSource> OVSource::sourceWithCoder(const QString &className, const SourceCoder &coder,
                                                    const ProjectContextPtr &project)
{
    return SourceFactory::shared().sourceWithCoder(className, coder, project);
}

void OVSource::registerKind(SourceFactory &factory)
{
    SourceFactory::Kind kind = SourceFactory::kindOf<OVSource>(TypeOther, kClassName);
    factory.registerKind(kind);
}

void OVSource::setup()
{
    // These defaults overwrite whatever the fields held, so stored or copied values have to be
    // assigned after this has run.
    m_parameter = OVSourceParameter::init();
    m_duration = 2.0;
    m_startTime = kUnplacedStartTime;
    m_transtionStartTime = 0;
    m_cropType = 0;
    m_opacity = 1.0f;
    m_sourceID = getUniqueStrByUUID();
    // With a path set, this also replaces the source type and base frame. Without one it returns
    // an unset size and leaves both alone.
    m_exportSize = fetchExportSize();
}

void OVSource::constructInit()
{
    setup();
}

void OVSource::constructWithFilePath(const QString &path)
{
    // The path has to come before setup, whose fetchExportSize measures the file at m_filePath. A
    // duration the path setter might store does not survive: setup puts 2.0 in its place.
    setFilePath(path);
    setup();
}

void OVSource::readSourceInfo(const QVariantMap &info)
{
    // The entry's keys in the order the record keeps them, so that all are
    // found in one walk.
    enum Field {
        // The enum and the key table below are paired by position. A new field needs a place in
        // both, at the same index and in alphabetical key order, or values end up in the wrong
        // members.
        BaseFrame, CropRect, CropType, Duration, ExportSize, FilePath, Opacity, OrbitIndex, OriginalDuration,
        ParameterSaveName, RoteAngle, SourceID, SourceInitialScale, StartTime, TagName, TranstionStartTime,
        TrimLocation, Type, FieldCount
    };
    static const QString *const keys[FieldCount] = {
        &kBaseFrame, &kCropRect, &kCropType, &kDuration, &kExportSize, &kFilePath,
        &kOpacity, &kOrbitIndex, &kOriginalDuration, &kParameterSaveName, &kRoteAngle, &kSourceID,
        &kSourceInitialScale, &kStartTime, &kTagName, &kTranstionStartTime, &kTrimLocation, &kType,
    };
    const QVariant *found[FieldCount];
    StoredValue::valuesForKeys(info, keys, found);
    static const QVariant none;
    // A key that is absent from the record has a null pointer in found; it reads as an invalid
    // QVariant, so the conversions below need no check of their own.
    const auto value = [&found](Field field) -> const QVariant & { return found[field] ? *found[field] : none; };

    m_sourceType = qint32(StoredValue::integerValue(value(Type)));
    // The stored length is known before the path setter runs, so a clip
    // with one does not probe its medium for a length it would not keep.
    const double duration = StoredValue::narrowedDouble(value(Duration));
    m_duration = duration;
    const QString path = StoredValue::stringValue(value(FilePath));
    if (!path.isEmpty()) setFilePath(path);
    m_sourceID = StoredValue::stringValue(value(SourceID));
    m_tagName = StoredValue::stringValue(value(TagName));
    m_startTime = StoredValue::narrowedDouble(value(StartTime));
    m_transtionStartTime = StoredValue::narrowedDouble(value(TranstionStartTime));
    // Assigned a second time because the overridable path setter may have changed it. The stored
    // length wins.
    m_duration = duration;
    m_originalDuration = StoredValue::narrowedDouble(value(OriginalDuration));
    m_trimLocation = StoredValue::narrowedDouble(value(TrimLocation));
    m_orbitIndex = StoredValue::integerValue(value(OrbitIndex));
    // Each field has its own reader because a reader remembers a single text. Sharing one between
    // frames and crops, which alternate from record to record, would lose the remembered text on
    // every call. Being thread_local, they last from one record to the next without locking.
    thread_local LastGeometry<QRectF> frames(platform::rectFromString);
    thread_local LastGeometry<QRectF> crops(platform::rectFromString);
    thread_local LastGeometry<QSizeF> sizes(platform::sizeFromString);
    m_baseFrame = frames(StoredValue::stringValue(value(BaseFrame)));
    m_exportSize = sizes(StoredValue::stringValue(value(ExportSize)));
    m_sourceInitialScale = StoredValue::narrowedDouble(value(SourceInitialScale));
    m_roteAngle = StoredValue::narrowedDouble(value(RoteAngle));
    m_cropType = qint32(StoredValue::integerValue(value(CropType)));
    // The setter is used so that stored crops are held to 0..1 like edited ones; it also emits
    // cropRectChanged, unlike the direct assignments around it.
    setCropRect(crops(StoredValue::stringValue(value(CropRect))));
    // A record without the key counts as fully opaque. Testing found, rather than the value, keeps
    // a missing opacity apart from a stored zero.
    m_opacity = found[Opacity] ? StoredValue::floatValue(value(Opacity)) : 1.0f;
    // Only the name is taken over. The parameters themselves are loaded by
    // readParameterWithProjectPath, which needs the project folder.
    setParameterSaveName(StoredValue::stringValue(value(ParameterSaveName)));
}

bool OVSource::readCoder(const SourceCoder &coder)
{
    // Everything is decoded and checked before the record changes, so a
    // damaged record starts no file work.
    const auto path = coder.decodeString(kFilePath);
    const auto type = coder.decodeInteger(kCoderSourceType);
    const auto start = coder.decodeDouble(kStartTime);
    const auto transitionStart = coder.decodeDouble(kTranstionStartTime);
    const auto duration = coder.decodeDouble(kDuration);
    std::shared_ptr<OVSourceParameter> parameter;
    // Having no nested parameters is allowed and leaves the pointer null. Nested data that is
    // present but unreadable marks the outer coder invalid, so the check below rejects the whole
    // record.
    if (const auto nested = coder.decodeCoder(kCoderParameter)) {
        parameter = OVSourceParameter::initWithCoder(*nested);
        if (!parameter) coder.markInvalid();
    }
    const auto tagName = coder.decodeString(kTagName);
    const auto cropType = coder.decodeInteger(kCropType);
    const auto cropRect = coder.decodeRect(kCropRect);
    const auto sourceID = coder.decodeString(kSourceID);
    const auto baseFrame = coder.decodeRect(kBaseFrame);
    const auto roteAngle = coder.decodeDouble(kRoteAngle);
    const auto opacity = coder.decodeDouble(kOpacity);
    const auto initialScale = coder.decodeDouble(kSourceInitialScale);
    if (!coder.isValid()) return false;

    if (path && !path->isEmpty()) setFilePath(*path);
    m_sourceType = qint32(type.value_or(0));
    m_startTime = start.value_or(0);
    m_transtionStartTime = transitionStart.value_or(0);
    m_duration = duration.value_or(0);
    m_parameter = parameter;
    m_tagName = tagName.value_or(QString());
    m_cropType = qint32(cropType.value_or(0));
    setCropRect(cropRect.value_or(QRectF()));
    m_sourceID = sourceID.value_or(QString());
    m_baseFrame = baseFrame.value_or(QRectF());
    m_roteAngle = roteAngle.value_or(0);
    m_opacity = float(opacity.value_or(0));
    m_sourceInitialScale = initialScale.value_or(0);
    m_exportSize = fetchExportSize();
    return true;
}

std::shared_ptr<OVSource> OVSource::makeSameKind() const
{
    return OVSource::init();
}

// --- Stored forms ---------------------------------------------------------

QVariantMap OVSource::sourceInfoWithScale(float, const QString &projectPath)
{
    // This must run before the record is built, because the field readers are const: they can
    // neither probe a length nor make up a file name. The scale argument is not used.
    prepareRecord(projectPath);
    return rememberedRecord();
}

std::span<const RecordField> OVSource::baseRecordFields()
{
    using S = const OVSource &;
    // The entries follow the same key order as readSourceInfo. Types are widened through quint32,
    // so a -1 is stored as 4294967295; casting that to qint32 on reading gives -1 again.
    static constexpr RecordField fields[] = {
        {&kBaseFrame, [](S s) -> RecordValue { return s.m_baseFrame; }},
        {&kCropRect, [](S s) -> RecordValue { return s.m_cropRect; }},
        {&kCropType, [](S s) -> RecordValue { return qint64(quint32(s.m_cropType)); }},
        {&kDuration, [](S s) -> RecordValue { return s.m_duration; }},
        {&kExportSize, [](S s) -> RecordValue { return s.m_exportSize; }},
        {&kFilePath, [](S s) -> RecordValue { return s.m_filePath; }, RecordField::UnlessNullText},
        {&kOpacity, [](S s) -> RecordValue { return double(s.m_opacity); }},
        {&kOrbitIndex, [](S s) -> RecordValue { return qint64(s.m_orbitIndex); }},
        // What originalDuration() answers once prepareRecord has probed.
        {&kOriginalDuration,
         [](S s) -> RecordValue {
             return s.m_sourceType == TypeVideo || s.m_sourceType == TypeAudio ? s.m_originalDuration : s.m_duration;
         }},
        {&kParameterSaveName, [](S s) -> RecordValue { return s.m_parameterSaveName; }},
        {&kRoteAngle, [](S s) -> RecordValue { return s.m_roteAngle; }},
        {&kSourceID, [](S s) -> RecordValue { return s.m_sourceID; }, RecordField::UnlessNullText},
        {&kSourceInitialScale, [](S s) -> RecordValue { return s.m_sourceInitialScale; }},
        {&kStartTime, [](S s) -> RecordValue { return s.m_startTime; }},
        {&kTagName, [](S s) -> RecordValue { return s.m_tagName; }, RecordField::UnlessNullText},
        {&kTranstionStartTime, [](S s) -> RecordValue { return s.m_transtionStartTime; }},
        {&kTrimLocation, [](S s) -> RecordValue { return s.m_trimLocation; }},
        {&kType, [](S s) -> RecordValue { return qint64(quint32(s.m_sourceType)); }},
    };
    return fields;
}

const RecordLayout &OVSource::recordLayout() const
{
    // Built once on first use and then shared. It can refer to the field table for as long as it
    // likes, since that table is static too.
    static const RecordLayout layout(baseRecordFields(), {});
    return layout;
}

void OVSource::prepareRecord(const QString &projectPath)
{
    // Called for its side effect: a video or audio source with no known length is probed now, and
    // the record then reads m_originalDuration directly.
    originalDuration();
    // The parameter file is written here only when the source is given its first name. Later
    // parameter changes reach the disk through saveParameterWithProjectPath.
    if (m_parameterSaveName.isEmpty()) {
        m_parameterSaveName = makeParameterSaveName(projectPath);
        if (m_parameter) platform::PropertyList::writeFile(parameterFilePathWithProjectPath(projectPath),
                                                           m_parameter->parameterInfo());
    }
}

QVariantMap OVSource::rememberedRecord()
{
    const RecordLayout &layout = recordLayout();
    RecordState state;
    // The current field values are gathered as bytes and compared with those of the last record.
    // If they match, the remembered map is returned as it is. Anything a layout writes must
    // therefore also be part of its state, or a change to that value alone would go unnoticed.
    layout.addState(*this, state);
    const QByteArrayView bytes = state.bytes();
    if (m_recordState.isEmpty() || QByteArrayView(m_recordState) != bytes) {
        RecordWriter writer(m_record);
        layout.write(*this, writer);
        m_recordState.resize(bytes.size());
        std::copy(bytes.begin(), bytes.end(), m_recordState.begin());
    }
    return m_record;
}

QString OVSource::parameterFilePathWithProjectPath(const QString &projectPath) const
{
    // An empty result means there is no usable file. Requiring a plain name keeps the joined path
    // directly inside the project folder.
    if (projectPath.isEmpty() || !StoredValue::isPlainFileName(m_parameterSaveName)) return {};
    return QDir(projectPath).filePath(m_parameterSaveName);
}

void OVSource::readParameterWithProjectPath(const QString &projectPath)
{
    const QString path = parameterFilePathWithProjectPath(projectPath);
    // A missing file is no error: the source keeps the parameters it has.
    if (path.isEmpty() || !QFileInfo(path).isFile()) return;
    const QVariant stored = platform::PropertyList::readFile(path);
    // A damaged file leaves the record as it was.
    if (stored.typeId() != QMetaType::QVariantMap) return;
    setParameter(OVSourceParameter::initWithInfo(stored.toMap()));
}

bool OVSource::saveParameterWithProjectPath(const QString &projectPath)
{
    // The name is made before the parameters are checked, so a source without parameters has a
    // name afterwards even though the result is false.
    if (m_parameterSaveName.isEmpty()) m_parameterSaveName = makeParameterSaveName(projectPath);
    if (!m_parameter) return false;
    const QString path = parameterFilePathWithProjectPath(projectPath);
    if (path.isEmpty()) return false;
    if (!platform::PropertyList::writeFile(path, m_parameter->parameterInfo())) return false;
    // The reservation ends only after a successful write; a failed one keeps the name reserved for
    // a retry. The lookup cleans the path just as makeParameterSaveName does. The name must be
    // removed before the set is tested for emptiness, so that a folder's entry goes away with its
    // last name.
    const auto pending = pendingNames().find(QDir::cleanPath(projectPath));
    if (pending != pendingNames().end() && pending->remove(m_parameterSaveName) && pending->isEmpty())
        pendingNames().erase(pending);
    return true;
}

QString OVSource::makeParameterSaveName(const QString &projectPath)
{
    const quint64 seconds = quint64(std::max<qint64>(0, QDateTime::currentSecsSinceEpoch()));
    const QDir folder(projectPath);
    // The reference stays valid through the loop because nothing is added to the outer hash
    // meanwhile.
    QSet<QString> &pending = pendingNames()[QDir::cleanPath(projectPath)];
    QString name;
    for (int attempt = 0;; ++attempt) {
        const int random = int(QRandomGenerator::global()->bounded(10000));
        // The numbers are joined without padding: second 1700000000 and random 42 give
        // "170000000042.plist". Uniqueness rests on the checks below, not on the form of the name.
        name = QString::number(seconds) + QString::number(random);
        // After many collisions the name grows by a further number.
        if (attempt >= 1000) name += QString::number(QRandomGenerator::global()->bounded(1000000u));
        name += kParameterExtension;
        // Without a project folder there is nothing on disk to compare with, so only the reserved
        // names count.
        const bool exists = !projectPath.isEmpty() && QFileInfo::exists(folder.filePath(name));
        if (!exists && !pending.contains(name)) break;
    }
    pending.insert(name);
    return name;
}

void OVSource::encodeWithCoder(SourceCoder &coder) const
{
    // A null text is left out, while an empty one is written. On reading, an absent text becomes
    // null again, so the difference survives.
    if (!m_filePath.isNull()) coder.encodeString(kFilePath, m_filePath);
    coder.encodeInteger(kCoderSourceType, m_sourceType);
    coder.encodeDouble(kStartTime, m_startTime);
    coder.encodeDouble(kTranstionStartTime, m_transtionStartTime);
    coder.encodeDouble(kDuration, m_duration);
    if (m_parameter) {
        SourceCoder nested;
        m_parameter->encodeWithCoder(nested);
        coder.encodeCoder(kCoderParameter, nested);
    }
    coder.encodeInteger(kCropType, m_cropType);
    if (!m_sourceID.isNull()) coder.encodeString(kSourceID, m_sourceID);
    coder.encodeRect(kCropRect, m_cropRect);
    coder.encodeRect(kBaseFrame, m_baseFrame);
    coder.encodeDouble(kRoteAngle, m_roteAngle);
    coder.encodeDouble(kOpacity, double(m_opacity));
    coder.encodeDouble(kSourceInitialScale, m_sourceInitialScale);
    if (!m_tagName.isNull()) coder.encodeString(kTagName, m_tagName);
}

QString OVSource::archiveClassName() const
{
    return kClassName;
}

std::shared_ptr<OVSource> OVSource::copy() const
{
    // makeSameKind is virtual, so a derived source yields a duplicate of its own kind, which then
    // receives the shared fields.
    std::shared_ptr<OVSource> duplicate = makeSameKind();
    copyBaseInto(*duplicate);
    return duplicate;
}

void OVSource::copyBaseInto(OVSource &target) const
{
    // The project comes first so that it is in place when the path setter and, at the end,
    // fetchExportSize run on the copy.
    target.m_project = m_project;
    if (!m_filePath.isEmpty()) target.setFilePath(m_filePath);
    // The copy is a separate item and needs its own ID. Its parameter file name is deliberately
    // not carried over either: two sources with one name would overwrite each other's file.
    target.m_sourceID = getUniqueStrByUUID();
    target.m_sourceType = m_sourceType;
    target.m_startTime = m_startTime;
    target.m_transtionStartTime = m_transtionStartTime;
    target.m_duration = m_duration;
    // The copy gets a parameter object of its own instead of sharing the pointer, so replacing or
    // editing starts from separate objects.
    target.m_parameter = m_parameter ? m_parameter->copy() : nullptr;
    target.m_tagName = m_tagName;
    target.m_orbitIndex = m_orbitIndex;
    target.m_trimLocation = m_trimLocation;
    target.m_originalDuration = m_originalDuration;
    target.m_cropType = m_cropType;
    target.m_cropRect = m_cropRect;
    target.m_baseFrame = m_baseFrame;
    target.m_roteAngle = m_roteAngle;
    target.m_sourceInitialScale = m_sourceInitialScale;
    // The copy keeps the opacity (a paste or the second part of a cut looks
    // like the original).
    target.m_opacity = m_opacity;
    target.m_exportSize = target.fetchExportSize();
}

// --- Queries --------------------------------------------------------------

QString OVSource::fileName() const
{
    return m_filePath.isEmpty() ? QString() : QFileInfo(m_filePath).fileName();
}

double OVSource::originalDuration()
{
    // Other kinds have no length of their own, so their length on the timeline stands in: a
    // picture set to 2.0 seconds answers 2.0.
    if (m_sourceType != TypeVideo && m_sourceType != TypeAudio) return m_duration;
    // Zero means not known yet. A successful probe is kept and never repeated, while a failed one
    // leaves zero, so the next call tries again.
    if (m_originalDuration == 0 && !m_filePath.isEmpty() && QFileInfo(m_filePath).isFile()) {
        SourceMediaServices &media = SourceMediaServices::shared();
        const double probed = m_sourceType == TypeVideo ? media.videoDuration(m_filePath)
                                                        : media.audioDuration(m_filePath);
        if (std::isfinite(probed) && probed > 0) m_originalDuration = probed;
    }
    return m_originalDuration;
}

QVariantMap OVSource::transitionInfo()
{
    if (!isTrackClip()) return {};
    // The project is asked until it gives a non-empty answer, which is then kept. Setting an empty
    // map therefore makes the next call ask again.
    if (m_transitionInfo.isEmpty()) {
        if (const ProjectContextPtr project = projectContext())
            m_transitionInfo = project->transitionInfoWithSource(*this);
    }
    return m_transitionInfo;
}

void OVSource::setTransitionInfo(const QVariantMap &info)
{
    m_transitionInfo = info;
}

QSizeF OVSource::fetchExportSize()
{
    if (m_filePath.isEmpty()) return {};
    // The type is derived from the path again and the base frame is replaced further down, so a
    // caller that wants other values for these must set them after this call.
    m_sourceType = Model::sourceTypeWithFilePath(m_filePath);
    QSizeF size;
    if (m_sourceType == TypeVideo) size = SourceMediaServices::shared().videoDisplaySize(m_filePath);
    else if (m_sourceType == TypePicture) size = QSizeF(SourceMediaServices::shared().pictureSize(m_filePath));
    // A default QSizeF is -1 by -1, which would shift the centring below. Unmeasurable files and
    // kinds without a picture count as 0 by 0.
    if (!size.isValid()) size = QSizeF(0, 0);

    QRectF content;
    double scale = 0;
    if (const ProjectContextPtr project = projectContext()) {
        content = project->contentViewFrame();
        scale = project->currentProjectScale();
    }
    // Without a project the canvas counts as unscaled.
    if (!(scale > 0) || !std::isfinite(scale)) scale = 1;
    // Centres the medium at full size on the unscaled canvas. A 640x360 view at scale 0.5 is a
    // 1280x720 canvas, so a 1920x1080 video starts at (-320, -180): negative offsets just mean it
    // is larger than the canvas.
    setBaseFrame(QRectF((content.width() / scale - size.width()) * 0.5,
                        (content.height() / scale - size.height()) * 0.5, size.width(), size.height()));
    return size;
}

float OVSource::precisionTime(float time)
{
    if (!std::isfinite(time)) return 0;
    const float hundredths = time * 100.0f;
    // Converting a float beyond the qint64 range is undefined, so the limit sits just under its
    // maximum of about 9.22e18. Times that large are returned unrounded.
    if (std::fabs(hundredths) >= 9.0e18f) return time;
    const qint64 truncated = qint64(hundredths);
    const float tenths = std::round(float(truncated) / 10.0f);
    return tenths / 10.0f;
}

QString OVSource::getUniqueStrByUUID()
{
    return platform::uuidString();
}

void OVSource::replaceSourceWithFilePath(const QString &path)
{
    setFilePath(path);
}

void OVSource::reload()
{
}

QStringList OVSource::supportedFileTypes()
{
    return SourceFactory::shared().fileTypes(false);
}

QStringList OVSource::supportedFileTypesWithMaterials()
{
    return SourceFactory::shared().fileTypes(true);
}

bool OVSource::isTrackClip() const
{
    return m_sourceType == TypeVideo;
}

double OVSource::keyFrameStartTime() const
{
    // Clips on the track are placed by their transition-adjusted start, everything else by its
    // plain start time.
    return isTrackClip() ? m_transtionStartTime : m_startTime;
}

// --- Properties -----------------------------------------------------------

void OVSource::storeFilePath(const QString &path)
{
    // The value is stored before the signal goes out, so a slot that reads the source sees the new
    // one. The setters below that emit keep this order, and they emit even when the value is
    // unchanged.
    m_filePath = path;
    emit filePathChanged(path);
}

void OVSource::setFilePath(const QString &path)
{
    storeFilePath(path);
}

void OVSource::setSourceID(const QString &value)
{
    m_sourceID = value;
}

void OVSource::setTagName(const QString &value)
{
    m_tagName = value;
    emit tagNameChanged(value);
}

void OVSource::setSourceType(qint32 value)
{
    m_sourceType = value;
    emit sourceTypeChanged(value);
}

void OVSource::setStartTime(double value)
{
    m_startTime = value;
    emit startTimeChanged(value);
}

void OVSource::setTranstionStartTime(double value)
{
    m_transtionStartTime = value;
    emit transtionStartTimeChanged(value);
}

void OVSource::setDuration(double value)
{
    m_duration = value;
    emit durationChanged(value);
}

void OVSource::setTrimLocation(double value)
{
    m_trimLocation = value;
    emit trimLocationChanged(value);
}

void OVSource::setOrbitIndex(qint64 value)
{
    m_orbitIndex = value;
    emit orbitIndexChanged(value);
}

void OVSource::setOriginalDuration(double value)
{
    // Setting 0 makes originalDuration probe the file again for video and audio.
    m_originalDuration = value;
}

void OVSource::setBaseFrame(const QRectF &value)
{
    m_baseFrame = value;
    emit baseFrameChanged(value);
}

void OVSource::setSourceInitialScale(double value)
{
    m_sourceInitialScale = value;
}

void OVSource::setRoteAngle(double value)
{
    m_roteAngle = value;
    emit roteAngleChanged(value);
}

void OVSource::setParameter(std::shared_ptr<OVSourceParameter> value)
{
    // The pointer is moved from here on, so the signal carries no value and listeners read the
    // parameters from the source.
    m_parameter = std::move(value);
    emit parameterChanged();
}

void OVSource::setCropType(qint32 value)
{
    m_cropType = value;
    emit cropTypeChanged(value);
}

void OVSource::setCropRect(const QRectF &value)
{
    // The four numbers are clamped one by one: (-0.1, 0, 1.2, 0.5) is kept as (0, 0, 1, 0.5). The
    // signal carries the clamped rectangle, not the one passed in.
    m_cropRect = QRectF(clampUnit(value.x()), clampUnit(value.y()), clampUnit(value.width()),
                        clampUnit(value.height()));
    emit cropRectChanged(m_cropRect);
}

void OVSource::setExportSize(const QSizeF &value)
{
    // Unlike fetchExportSize, this neither measures the file nor moves the base frame.
    m_exportSize = value;
}

// A refused name is stored as empty, which prepareRecord treats as having none: it then makes a
// new name and writes the parameters under it.
void OVSource::setParameterSaveName(const QString &value)
{
    // The name is joined to the project folder to read, write and delete
    // the file: only a plain file name is accepted.
    m_parameterSaveName = StoredValue::isPlainFileName(value) ? value : QString();
}

void OVSource::setOpacity(float value)
{
    m_opacity = value;
    emit opacityChanged(value);
}
