#pragma once
// The shared editor state: values several views must agree on that belong
// to no project (timeline scale, zoom steps, cursor tool, brush settings,
// drag state, the paste buffer, the cloud list's sort and search, projects
// busy in a transfer or export), and the editor's time texts. Every setter
// notifies its signal on every assignment; nothing is saved. Created on
// first use; main thread only.

#include <QtCore/QObject>
#include <QtCore/QRectF>
#include <QtCore/QSizeF>
#include <QtCore/QString>
#include <QtCore/QVariantList>
#include <QtCore/QVariantMap>
#include <QtGui/QColor>
#include <QtGui/QImage>

#include <functional>
#include <memory>
#include <vector>

class OVSource;
class OVSourceParameter;
class SourceProjectContext;
class VideoDataManager;

class GeneralModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(double widthOfSeconds READ widthOfSeconds WRITE setWidthOfSeconds NOTIFY widthOfSecondsChanged)

public:
    static GeneralModel &shared();

    // "%02zi:%02zi:%02zi.%zi" of the seconds narrowed to 32 bits.
    static QString timeStringWithSeconds(double seconds);
    // Reads that format back; 0 unless the part before "." has three
    // ":"-separated pieces; tenths 0 without ".".
    static double secondsFromTimeString(const QString &text);
    static float precisionTime(float time);
    // The available size of the primary screen; zero without one.
    static QSizeF screenSize();
    static bool isVideoMeterialWithSource(const OVSource *source);

    // Posted on every change of the busy projects.
    static const QString kProcessProjectsNotification; // "processProjects"
    // The open annotation type when no tool panel is open.
    static const QString kAnnotationTypeHidden; // "Hidden"
    // Posted, by whoever changed it, after every change of the open
    // annotation type ("Hidden" included).
    static const QString kOpenAnnotationTypeChangeNotification; // "kOpenAnnotationTypeChange"

    // Projects busy in an upload, a download or an export, by identity:
    // they are never dereferenced here, and the work that adds a project
    // removes it when it ends.
    const std::vector<const VideoDataManager *> &processProjectAry() const { return m_processProjectAry; }
    // Appends unless present and then posts "processProjects".
    void addProcessProject(const VideoDataManager *project);
    // Removes when present; always posts "processProjects".
    void removeProcessProject(const VideoDataManager *project);
    // The open project, as its records see it (held weakly): whoever opens
    // projects (the application, from the project store) tells the editor
    // state. Null when none is open.
    void setOpenProject(const std::shared_ptr<const SourceProjectContext> &project) { m_openProject = project; }
    // False while the open project is busy.
    bool currentProjctCanEdit() const;
    // Frame rate of the open project (0 without one).
    qint64 currentFPS() const;

    // True when the system reports a network connection that is up, or
    // what an installed check answers.
    static bool checkNetworkConnection();
    // Replaces the system's answer (tests); null restores it. Main thread.
    static void setNetworkConnectionCheck(std::function<bool()> check);
    // The largest centred part of the picture with the aspect of `size`;
    // the picture itself when `size` exceeds it in either dimension.
    static QImage clipImage(const QImage &image, const QSizeF &size);

    // Usage events, forwarded to the installed tracker (none by default).
    // A missing value is sent as 0.
    using EventTracker = std::function<void(const QString &category, const QString &action,
                                            const QString &label, const QVariant &value)>;
    using TimingTracker = std::function<void(const QString &category, const QString &action,
                                             const QString &label, qint64 time)>;
    static void setTrackers(EventTracker eventTracker, TimingTracker timingTracker);
    static void trackEventWithCategory(const QString &category, const QString &action,
                                       const QString &label, const QVariant &value = {});
    static void trackTimeWithCategory(const QString &category, const QString &action,
                                      const QString &label, qint64 time);

    bool isTimelineScaling() const { return m_isTimelineScaling; }
    void setIsTimelineScaling(bool value);
    bool isMaterialDraging() const { return m_isMaterialDraging; }
    void setIsMaterialDraging(bool value);
    bool isVideoPlaying() const { return m_isVideoPlaying; }
    void setIsVideoPlaying(bool value);
    QRectF draggingItemFrame() const { return m_draggingItemFrame; }
    void setDraggingItemFrame(const QRectF &value);
    std::shared_ptr<OVSource> dragMaterialData() const { return m_dragMaterialData; }
    void setDragMaterialData(const std::shared_ptr<OVSource> &value);
    QRectF materailVisibleRect() const { return m_materailVisibleRect; }
    void setMaterailVisibleRect(const QRectF &value);
    double oribitHeight() const { return m_oribitHeight; }
    void setOribitHeight(double value);
    QString previousValue() const { return m_previousValue; }
    void setPreviousValue(const QString &value);
    qint32 currentBrushType() const { return m_currentBrushType; }
    void setCurrentBrushType(qint32 value);
    double currentBrushSize() const { return m_currentBrushSize; }
    void setCurrentBrushSize(double value);
    double currentBrushOpacity() const { return m_currentBrushOpacity; }
    void setCurrentBrushOpacity(double value);
    QColor currentBrushColor() const { return m_currentBrushColor; }
    void setCurrentBrushColor(const QColor &value);
    qint64 currentOrbitIndex() const { return m_currentOrbitIndex; }
    void setCurrentOrbitIndex(qint64 value);
    qint32 currentCursorType() const { return m_currentCursorType; }
    void setCurrentCursorType(qint32 value);
    qint32 colorPickerScenario() const { return m_colorPickerScenario; }
    void setColorPickerScenario(qint32 value);
    double widthOfSeconds() const { return m_widthOfSeconds; }
    void setWidthOfSeconds(double value);
    qint64 currentZoomIndex() const { return m_currentZoomIndex; }
    void setCurrentZoomIndex(qint64 value);
    bool isGetSyncCloudStatus() const { return m_isGetSyncCloudStatus; }
    void setIsGetSyncCloudStatus(bool value);
    qint64 dragedTransitionType() const { return m_dragedTransitionType; }
    void setDragedTransitionType(qint64 value);
    std::shared_ptr<OVSource> operationSource() const { return m_operationSource; }
    void setOperationSource(const std::shared_ptr<OVSource> &value);
    QVariantList zoomArray() const { return m_zoomArray; }
    void setZoomArray(const QVariantList &value);
    QVariantList cloudProjects() const { return m_cloudProjects; }
    void setCloudProjects(const QVariantList &value);
    QString cloudListSortType() const { return m_cloudListSortType; }
    void setCloudListSortType(const QString &value);
    QString cloudListSearchString() const { return m_cloudListSearchString; }
    void setCloudListSearchString(const QString &value);
    std::shared_ptr<OVSource> pasteSource() const { return m_pasteSource; }
    void setPasteSource(const std::shared_ptr<OVSource> &value);
    QVariantMap willAddTransitionInfo() const { return m_willAddTransitionInfo; }
    void setWillAddTransitionInfo(const QVariantMap &value);
    QString openAnnotationType() const { return m_openAnnotationType; }
    void setOpenAnnotationType(const QString &value);
    bool isPressedShift() const { return m_isPressedShift; }
    void setIsPressedShift(bool value);
    bool isSourceMoveTrack() const { return m_isSourceMoveTrack; }
    void setIsSourceMoveTrack(bool value);
    bool isUnVerification() const { return m_isUnVerification; }
    void setIsUnVerification(bool value);
    bool isExistApp() const { return m_isExistApp; }
    void setIsExistApp(bool value);
    bool isEditText() const { return m_isEditText; }
    void setIsEditText(bool value);
    std::shared_ptr<OVSourceParameter> sourceParameter() const { return m_sourceParameter; }
    void setSourceParameter(const std::shared_ptr<OVSourceParameter> &value);

signals:
    void isTimelineScalingChanged();
    void isMaterialDragingChanged();
    void isVideoPlayingChanged();
    void draggingItemFrameChanged();
    void dragMaterialDataChanged();
    void materailVisibleRectChanged();
    void oribitHeightChanged();
    void previousValueChanged();
    void currentBrushTypeChanged();
    void currentBrushSizeChanged();
    void currentBrushOpacityChanged();
    void currentBrushColorChanged();
    void currentOrbitIndexChanged();
    void currentCursorTypeChanged();
    void colorPickerScenarioChanged();
    void widthOfSecondsChanged();
    void currentZoomIndexChanged();
    void isGetSyncCloudStatusChanged();
    void dragedTransitionTypeChanged();
    void operationSourceChanged();
    void zoomArrayChanged();
    void cloudProjectsChanged();
    void cloudListSortTypeChanged();
    void cloudListSearchStringChanged();
    void pasteSourceChanged();
    void willAddTransitionInfoChanged();
    void openAnnotationTypeChanged();
    void isPressedShiftChanged();
    void isSourceMoveTrackChanged();
    void isUnVerificationChanged();
    void isExistAppChanged();
    void isEditTextChanged();
    void sourceParameterChanged();

private:
    GeneralModel();

    bool m_isTimelineScaling = false;
    bool m_isMaterialDraging = false;
    bool m_isVideoPlaying = false;
    QRectF m_draggingItemFrame = QRectF();
    std::shared_ptr<OVSource> m_dragMaterialData = nullptr;
    QRectF m_materailVisibleRect = QRectF();
    double m_oribitHeight = 0;
    QString m_previousValue = QString();
    qint32 m_currentBrushType = 0;
    double m_currentBrushSize = 32.0;
    double m_currentBrushOpacity = 1.0;
    QColor m_currentBrushColor = QColor(0, 0, 0);
    qint64 m_currentOrbitIndex = 0;
    qint32 m_currentCursorType = 0;
    qint32 m_colorPickerScenario = 0;
    double m_widthOfSeconds = 0;
    qint64 m_currentZoomIndex = 4;
    bool m_isGetSyncCloudStatus = false;
    qint64 m_dragedTransitionType = 0;
    std::shared_ptr<OVSource> m_operationSource = nullptr;
    QVariantList m_zoomArray{0.125, 0.25, 0.333, 0.5, 1.0, 2.0, 4.0};
    QVariantList m_cloudProjects = QVariantList();
    QString m_cloudListSortType = QStringLiteral("name");
    QString m_cloudListSearchString = QStringLiteral("");
    std::shared_ptr<OVSource> m_pasteSource = nullptr;
    QVariantMap m_willAddTransitionInfo = QVariantMap();
    QString m_openAnnotationType = QString();
    bool m_isPressedShift = false;
    bool m_isSourceMoveTrack = false;
    bool m_isUnVerification = false;
    bool m_isExistApp = false;
    bool m_isEditText = false;
    std::shared_ptr<OVSourceParameter> m_sourceParameter = nullptr;
    std::vector<const VideoDataManager *> m_processProjectAry;
    std::weak_ptr<const SourceProjectContext> m_openProject;
};
