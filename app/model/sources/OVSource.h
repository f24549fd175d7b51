#pragma once
// The record of one item of a project: a clip on a video track (a video,
// or a picture placed on a track) or an annotation over the video (a
// sketch, a picture or sticker, a text, an audio clip). The four kinds
// (OVVideoSource, OVImageSource, OVAudioSource, OVTextSource) derive from it.
//
// Stored forms: the Source entry record (a dictionary inside the project
// file, sourceInfoWithScale / initWithSourceInfo), the parameter file (one
// property list per source in the project folder, named parameterSaveName)
// and the archived form (SourceCoder, carried by SourceDragRecord).
//
// Construction goes through the static factories of the actual class, so
// the kind's setup and setFilePath run (two-phase, as virtual calls cannot
// run from a constructor). Sources are shared (std::shared_ptr) by the
// project's lists; a source owns its parameter record. Main thread only.
// Every setter of a stored property notifies its signal on every
// assignment, equal values included.

#include "app/model/sources/RecordField.h"
#include "app/model/sources/RecordState.h"
#include "app/model/sources/RecordWriter.h"
#include "app/model/sources/SourceType.h"

#include <QtCore/QObject>
#include <QtCore/QRectF>
#include <QtCore/QSizeF>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariantMap>

#include <algorithm>
#include <limits>
#include <memory>
#include <span>

class OVSourceParameter;
class RecordLayout;
class SourceCoder;
class SourceFactory;
class SourceProjectContext;

class OVSource : public QObject, public std::enable_shared_from_this<OVSource> {
    Q_OBJECT
    Q_PROPERTY(QString tagName READ tagName WRITE setTagName NOTIFY tagNameChanged)
    Q_PROPERTY(double startTime READ startTime WRITE setStartTime NOTIFY startTimeChanged)
    Q_PROPERTY(double duration READ duration WRITE setDuration NOTIFY durationChanged)
    Q_PROPERTY(double trimLocation READ trimLocation WRITE setTrimLocation NOTIFY trimLocationChanged)

public:
    // The project a record belongs to, as the record sees it.
    using ProjectContextPtr = std::shared_ptr<const SourceProjectContext>;

    // The start of a source that is not placed yet.
    static constexpr double kUnplacedStartTime = std::numeric_limits<double>::max();

    // Source types.
    using enum SourceType::Value;

    ~OVSource() override;

    // --- Construction ----------------------------------------------------
    // A plain record with the defaults of `setup`.
    static std::shared_ptr<OVSource> init();
    // A record for a media file (setFilePath, then setup).
    static std::shared_ptr<OVSource> initWithFilePath(const QString &path,
                                                      const ProjectContextPtr &project = nullptr);
    // A record filled from a Source entry record (no setup: no parameter
    // record until readParameterWithProjectPath).
    static std::shared_ptr<OVSource> initWithSourceInfo(const QVariantMap &info);
    // The archived form; null when a value has the wrong kind.
    static std::shared_ptr<OVSource> initWithCoder(const SourceCoder &coder,
                                                   const ProjectContextPtr &project = nullptr);

    // The kind registered for the type sourceTypeWithFilePath gives (video,
    // picture, audio), through SourceFactory; anything else a base OVSource.
    // `project` is the project the record is made for: the frame is
    // centred in its canvas.
    static std::shared_ptr<OVSource> sourceWithFilePath(const QString &path,
                                                        const ProjectContextPtr &project = nullptr);
    // The kind registered for "type" (1 video, 2 picture, 3 audio, 4 text),
    // through SourceFactory; any other type a base OVSource.
    static std::shared_ptr<OVSource> sourceWithInfo(const QVariantMap &info);
    // The kind named by an archived class name ("OVSource", "OVVideoSource",
    // ...); null for an unknown name or a damaged record.
    static std::shared_ptr<OVSource> sourceWithCoder(const QString &className, const SourceCoder &coder,
                                                     const ProjectContextPtr &project = nullptr);
    // Registers the plain record as the kind of the type "other".
    static void registerKind(SourceFactory &factory);

    // --- Stored forms ----------------------------------------------------
    // The Source entry record. At the first save (no parameterSaveName) it
    // names and writes the parameter file into the project folder. `scale`
    // has no effect. The record holds the fields of recordLayout().
    virtual QVariantMap sourceInfoWithScale(float scale, const QString &projectPath);
    // The stored values of this kind's Source entry record: the base's
    // table and the kind's.
    virtual const RecordLayout &recordLayout() const;
    // Replaces `parameter` with the record of the parameter file when the
    // folder holds it; leaves it unchanged otherwise.
    void readParameterWithProjectPath(const QString &projectPath);
    // Writes the parameter file (naming it first when unnamed). False when
    // the write failed (the name is kept all the same).
    bool saveParameterWithProjectPath(const QString &projectPath);
    // The parameter file's full path, or empty when the source has no
    // (acceptable) parameterSaveName.
    QString parameterFilePathWithProjectPath(const QString &projectPath) const;
    // The archived form.
    virtual void encodeWithCoder(SourceCoder &coder) const;
    // The class name written with the archived form.
    virtual QString archiveClassName() const;

    // An independent duplicate: a new sourceID, no parameterSaveName, a
    // copy of the parameter record, the frame re-centred.
    virtual std::shared_ptr<OVSource> copy() const;

    // --- Queries and helpers ---------------------------------------------
    // Last path component of filePath.
    QString fileName() const;
    // For video and audio, probes the medium once when 0; else `duration`.
    double originalDuration();
    // None (empty) for an annotation; for a track clip the cached summary,
    // asked of the record's project when not cached.
    QVariantMap transitionInfo();
    void setTransitionInfo(const QVariantMap &info);
    // Size of the medium; sets sourceType from the file and centres baseFrame
    // in the canvas of the record's project (unscaled and at the origin
    // without one).
    QSizeF fetchExportSize();
    // The time rounded to tenths in 32-bit floating point.
    static float precisionTime(float time);
    static QString getUniqueStrByUUID();

    // While a MediaDeferral lives on this thread, records that are made or
    // given a path start no media work of their own (picture loads, sound
    // extraction): a project that is only listed or read decodes nothing.
    // startMediaWork() starts what a record put off, once its project is
    // the one being edited.
    class MediaDeferral {
    public:
        MediaDeferral();
        ~MediaDeferral();
        MediaDeferral(const MediaDeferral &) = delete;
        MediaDeferral &operator=(const MediaDeferral &) = delete;
    };
    static bool isMediaDeferred();
    // Nothing in the base record; pictures load, videos extract their sound.
    virtual void startMediaWork();

    // Sets the path through the kind's setter; pictures and videos reload.
    virtual void replaceSourceWithFilePath(const QString &path);
    // Nothing in the base record; pictures and videos reload their pictures.
    virtual void reload();

    // Importable extensions: audio, picture, video lists of the kinds.
    static QStringList supportedFileTypes();
    // Extensions that can go onto a track: picture, then video lists.
    static QStringList supportedFileTypesWithMaterials();

    // True for a track clip: a video; the picture kind adds pictures on a
    // track (imageType 2).
    virtual bool isTrackClip() const;
    // The start that keyframe times count from: transtionStartTime for a
    // track clip, startTime for every other source.
    double keyFrameStartTime() const;

    // The project the record belongs to: the document that loads or adds
    // it gives it its own; null before that and once the document is gone.
    // A copy and the second part of a cut keep the original's project.
    ProjectContextPtr projectContext() const { return m_project.lock(); }
    void setProjectContext(const ProjectContextPtr &project) { m_project = project; }

    // --- Properties ------------------------------------------------------
    QString sourceID() const { return m_sourceID; }
    void setSourceID(const QString &value);
    QString filePath() const { return m_filePath; }
    // The kind's setter: the kind's file work runs on every assignment.
    virtual void setFilePath(const QString &path);
    QString tagName() const { return m_tagName; }
    void setTagName(const QString &value);
    QString tempTagName() const { return m_tempTagName; }
    void setTempTagName(const QString &value) { m_tempTagName = value; }
    qint32 sourceType() const { return m_sourceType; }
    void setSourceType(qint32 value);
    double startTime() const { return m_startTime; }
    void setStartTime(double value);
    double transtionStartTime() const { return m_transtionStartTime; }
    void setTranstionStartTime(double value);
    double duration() const { return m_duration; }
    void setDuration(double value);
    double trimLocation() const { return m_trimLocation; }
    void setTrimLocation(double value);
    qint64 orbitIndex() const { return m_orbitIndex; }
    void setOrbitIndex(qint64 value);
    void setOriginalDuration(double value);
    QRectF baseFrame() const { return m_baseFrame; }
    void setBaseFrame(const QRectF &value);
    double sourceInitialScale() const { return m_sourceInitialScale; }
    void setSourceInitialScale(double value);
    double roteAngle() const { return m_roteAngle; }
    void setRoteAngle(double value);
    // May be null for a source read from a project file whose parameter
    // file is missing: readers then use the zero record (parameterOrZero).
    OVSourceParameter *parameter() const { return m_parameter.get(); }
    std::shared_ptr<OVSourceParameter> sharedParameter() const { return m_parameter; }
    void setParameter(std::shared_ptr<OVSourceParameter> value);
    bool isShowKeyFrames() const { return m_isShowKeyFrames; }
    void setIsShowKeyFrames(bool value) { m_isShowKeyFrames = value; }
    qint32 cropType() const { return m_cropType; }
    void setCropType(qint32 value);
    QRectF cropRect() const { return m_cropRect; }
    // Clamps each component to 0..1 (NaN becomes 0).
    void setCropRect(const QRectF &value);
    QSizeF exportSize() const { return m_exportSize; }
    void setExportSize(const QSizeF &value);
    QString parameterSaveName() const { return m_parameterSaveName; }
    // Kept only when it is a plain file name; anything else reads as none.
    void setParameterSaveName(const QString &value);
    float opacity() const { return m_opacity; }
    void setOpacity(float value);

signals:
    void filePathChanged(const QString &value);
    void tagNameChanged(const QString &value);
    void sourceTypeChanged(qint32 value);
    void startTimeChanged(double value);
    void transtionStartTimeChanged(double value);
    void durationChanged(double value);
    void trimLocationChanged(double value);
    void orbitIndexChanged(qint64 value);
    void baseFrameChanged(const QRectF &value);
    void roteAngleChanged(double value);
    void parameterChanged();
    void cropTypeChanged(qint32 value);
    void cropRectChanged(const QRectF &value);
    void opacityChanged(float value);

protected:
    // A plain record: no parameter record, everything 0 or none.
    OVSource();

    // Builds T plainly, then runs `init` (setup) on it.
    template <typename T> static std::shared_ptr<T> makeInit()
    {
        std::shared_ptr<T> source(new T);
        source->constructInit();
        return source;
    }
    template <typename T>
    static std::shared_ptr<T> makeWithFilePath(const QString &path, const ProjectContextPtr &project = nullptr)
    {
        std::shared_ptr<T> source(new T);
        source->m_project = project;
        source->constructWithFilePath(path);
        return source;
    }
    template <typename T> static std::shared_ptr<T> makeWithSourceInfo(const QVariantMap &info)
    {
        std::shared_ptr<T> source(new T);
        source->readSourceInfo(info);
        return source;
    }
    template <typename T>
    static std::shared_ptr<T> makeWithCoder(const SourceCoder &coder, const ProjectContextPtr &project = nullptr)
    {
        std::shared_ptr<T> source(new T);
        source->m_project = project;
        if (!source->readCoder(coder)) return nullptr;
        return source;
    }

    // The defaults (`setup`); the audio kind extends it.
    virtual void setup();
    // `init`: setup; the video, picture and text kinds extend it.
    virtual void constructInit();
    // `initWithFilePath`: setFilePath, then setup; the kinds extend it.
    virtual void constructWithFilePath(const QString &path);
    // `initWithSourceInfo` on a plain record; the kinds extend it.
    virtual void readSourceInfo(const QVariantMap &info);
    // `initWithCoder` on a plain record; false for a damaged record.
    virtual bool readCoder(const SourceCoder &coder);
    // A plain `init` record of the same kind, for copy().
    virtual std::shared_ptr<OVSource> makeSameKind() const;
    // The base part of copy() into `target`; the kinds add theirs.
    void copyBaseInto(OVSource &target) const;

    // Stores the path without the kind's file work.
    void storeFilePath(const QString &path);
    // Stores the type without notifying.
    void storeSourceType(qint32 value) { m_sourceType = value; }
    void storeOriginalDuration(double value) { m_originalDuration = value; }
    double storedOriginalDuration() const { return m_originalDuration; }

    // A fresh parameter-file name that does not exist in the folder and is
    // not in use by another source of this process.
    static QString makeParameterSaveName(const QString &projectPath);

    // The base's rows of the Source entry record; a kind's recordLayout()
    // joins them with its own table.
    static std::span<const RecordField> baseRecordFields();

private:
    // The file work of a save: probing the original length, naming and
    // writing the parameter file.
    void prepareRecord(const QString &projectPath);
    // The record made last time while the state of its fields is
    // unchanged; otherwise that record rewritten.
    QVariantMap rememberedRecord();

    QString m_sourceID;
    QString m_filePath;
    QString m_tagName;
    QString m_tempTagName;
    qint32 m_sourceType = 0;
    double m_startTime = 0;
    double m_transtionStartTime = 0;
    double m_duration = 0;
    double m_trimLocation = 0;
    qint64 m_orbitIndex = 0;
    double m_originalDuration = 0;
    QRectF m_baseFrame;
    double m_sourceInitialScale = 0;
    double m_roteAngle = 0;
    std::shared_ptr<OVSourceParameter> m_parameter;
    bool m_isShowKeyFrames = false;
    QVariantMap m_transitionInfo;
    qint32 m_cropType = 0;
    QRectF m_cropRect;
    QSizeF m_exportSize;
    QString m_parameterSaveName;
    float m_opacity = 0;
    std::weak_ptr<const SourceProjectContext> m_project;
    // The record last made and the state it was made from.
    QVariantMap m_record;
    QByteArray m_recordState;
};

// Sources travel in notification objects and lists as QVariant.
Q_DECLARE_METATYPE(std::shared_ptr<OVSource>)
