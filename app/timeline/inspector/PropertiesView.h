#pragma once
// The inspector, the workspace's right-hand panel. With no source selected
// it shows a read-only summary of the project (size, frame rate, duration,
// background colour); with one it shows the sections of its kind: for a
// visual layer the transform rows (anchor, position, rotation, scale,
// opacity), for a track clip the same without rotation plus the filter,
// colour and mute sections, for a sound layer mute, sound effects and
// volume.
//
// Values are shown at the playhead, counted from the source's keyframe
// start. An edit either changes the source itself (a property without keys)
// or writes a key at the playhead (one with keys), always to the model
// first; then "SoureModifyParameter" tells the canvas, the preview and the
// keyframe panel what changed. Every key write is one undo step and saves
// the source's parameter file. Main thread.
//
// Rows and controls carry the names other parts look them up by: rows are
// named after their property ("Anchor", "Position", ...), value fields and
// key buttons after their tags ("28810" … "28813"), diamonds "Rhombus",
// the summary lines "300" … "303".

#include "app/shell/widgets/InputFieldDelegate.h"
#include "app/timeline/inspector/AnchorMarkView.h"
#include "app/timeline/inspector/RhombusView.h"

#include <QtCore/QHash>
#include <QtCore/QVariant>
#include <QtWidgets/QWidget>

#include <memory>
#include <optional>

class InputField;
class OVSource;
class OVSourceParameter;
class PanelBGView;
class QLabel;
class QScrollArea;
class QSlider;
class SliderBarCell;
class StatusButton;
class VideoDataManager;
class WaveFormView;

class PropertiesView : public QWidget,
                       public InputFieldDelegate,
                       public RhombusViewDelegate,
                       public AnchorMarkViewDelegate {
    Q_OBJECT
public:
    using SourcePtr = std::shared_ptr<OVSource>;

    // Row identifiers (keyframe names).
    static const QString kAnchor;     // "Anchor"
    static const QString kPosition;   // "Position"
    static const QString kRotation;   // "Rotation"
    static const QString kScale;      // "Scale"
    static const QString kOpacity;    // "Opacity"
    static const QString kAudioLevel; // "AudioLevel"
    // Object names of the parts inside a row.
    static const QString kFirstFieldTag;  // "28810"
    static const QString kSecondFieldTag; // "28811"
    static const QString kPreviousKeyTag; // "28812"
    static const QString kNextKeyTag;     // "28813"
    // The parameter change record and the names of the toggles in it.
    static const QString kRecordName;      // "name"
    static const QString kRecordParameter; // "parameter"
    static const QString kRecordState;     // "state"

    // The fixed geometry, in points.
    static constexpr int kTallDocument = 671;
    static constexpr int kShortDocument = 654;
    static constexpr int kScrollerAllowance = 17;
    static constexpr int kTopMargin = 20;
    static constexpr int kClipKeyFramesHeight = 264;
    static constexpr int kLayerKeyFramesHeight = 320;
    static constexpr int kScaleRowY = 55;
    static constexpr int kFilterBesideMute = 123;

    explicit PropertiesView(QWidget *parent = nullptr);
    ~PropertiesView() override;

    // ---- Project and source (PropertiesViewSections.cpp)
    void setCurrentVideo(const std::shared_ptr<VideoDataManager> &project);
    std::shared_ptr<VideoDataManager> currentVideo() const { return m_currentVideo; }
    // Attaches a source (null shows the summary) and its sections.
    void setCurrentSource(const SourcePtr &source);
    SourcePtr currentSource() const { return m_currentSource; }
    OVSourceParameter *parameter() const;
    QString title() const;

    // ---- Enabling and toggles (PropertiesViewToggles.cpp)
    void hueSaturationLightnessIsEnabled(bool enabled);
    void brightnessContrastIsEnabled(bool enabled);
    void setSliderLabelIsEnabled(QSlider *slider, QLabel *label, bool enabled);
    void transformIsEnabled(bool enabled);
    void audioLevelIsEnabled(bool enabled);
    void audioIsMute(bool mute);
    // A toggle flips itself and sets its flag (with its further effects).
    void selectButtonAction(StatusButton *toggle);
    // A slider moved: its label, the model, the record; then the save.
    void changeValueAction(QSlider *slider);

    // ---- Values and keys (PropertiesViewKeys.cpp)
    // The inspector time: the project's time minus the source's keyframe
    // start. Setting it refreshes every value, diamond and key button.
    double currentTime() const { return m_currentTime; }
    void setCurrentTime(double time);
    static qint32 keyValuesTypeWithIdentifier(const QString &identifier);
    // The source's key list of a property, or null.
    QVariantList *arrayWithIdentifier(const QString &identifier) const;
    // Moves the anchor mark to an anchor in project pixels.
    void changedAnchor(QPointF anchor);
    // Moves the playhead to the row's nearest key before or after.
    void previousKeyFrame(QWidget *button);
    void nextKeyFrame(QWidget *button);
    // Writes one key at the inspector time: `value` is two texts (x, y)
    // for type 0 or 1, one text for type 2 and up. Null without transform.
    std::optional<QVariantMap> setKeyFrameParamterWithValue(const QVariant &value, qint32 type, const QString &name,
                                                            QVariantList *array);
    // Marks the project modified and writes the source's parameter file.
    void saveKeyFrames();
    bool canEdit() const;
    void textDidEndEditing(InputField *field) override;
    void clickEvent(RhombusView *diamond) override;
    void selectedIndex(int index) override;

    // ---- Parts, for the workspace and tests
    PanelBGView *bgView() const { return m_bgView; }
    QScrollArea *scrollView() const { return m_scrollView; }
    QWidget *documentView() const { return m_documentView; }
    QWidget *pjDescBgView() const { return m_pjDescBgView; }
    QWidget *pjBgColorView() const { return m_pjBgColorView; }
    QLabel *summaryLine(int tag) const;
    QWidget *mainPanel() const { return m_mainPanel; }
    QWidget *filterPanel() const { return m_filterPanel; }
    QWidget *morePanel() const { return m_morePanel; }
    QWidget *keyFramePanel() const { return m_keyFramePanel; }
    QWidget *videoMetuPanel() const { return m_videoMetuPanel; }
    QWidget *audioPanel() const { return m_audioPanel; }
    QWidget *audioLevelView() const { return m_audioLevelView; }
    QWidget *row(const QString &identifier) const;
    RhombusView *diamondOf(QWidget *row) const;
    InputField *anchorXField() const { return m_anchorXField; }
    InputField *anchorYField() const { return m_anchorYField; }
    InputField *positionxField() const { return m_positionxField; }
    InputField *positionYField() const { return m_positionYField; }
    InputField *rotationField() const { return m_rotationField; }
    InputField *scaleXField() const { return m_scaleXField; }
    InputField *scaleYField() const { return m_scaleYField; }
    SliderBarCell *opacitySlider() const { return m_opacitySlider; }
    QLabel *opacityValueLabel() const { return m_opacityValueLabel; }
    SliderBarCell *audioLevelSlider() const { return m_audioLevelSlider; }
    QLabel *audioLevelValue() const { return m_audioLevelValue; }
    AnchorMarkView *anchorView() const { return m_anchorView; }
    RhombusView *anchorRhView() const { return m_anchorRhView; }
    StatusButton *openFilterBtn() const { return m_openFilterBtn; }
    StatusButton *openTransformBtn() const { return m_openTransformBtn; }
    StatusButton *hueBtn() const { return m_hueBtn; }
    StatusButton *brightnessBtn() const { return m_brightnessBtn; }
    StatusButton *metuBtn() const { return m_metuBtn; }
    StatusButton *effectBtn() const { return m_effectBtn; }
    StatusButton *videoMetuBtn() const { return m_videoMetuBtn; }
    StatusButton *cropBtn() const { return m_cropBtn; }
    SliderBarCell *hueSlider() const { return m_hueSlider; }
    SliderBarCell *saturationSlider() const { return m_saturationSlider; }
    SliderBarCell *lightnessSlider() const { return m_lightnessSlider; }
    SliderBarCell *brightnessSlider() const { return m_brightnessSlider; }
    SliderBarCell *contrastSlider() const { return m_contrastSlider; }
    QLabel *valueLabelOf(QSlider *slider) const;
    WaveFormView *waveFormView() const { return m_waveFormView; }
    // A slider's value in model units (the integer position over its scale).
    double sliderValue(const QSlider *slider) const;
    void setSliderValue(QSlider *slider, double value);

protected:
    void resizeEvent(QResizeEvent *event) override;
    // Presses, drags and wheel turns on the background stop here.
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    // Building (PropertiesViewLayout.cpp).
    void buildViews();
    void buildSummary(QWidget *parent);
    void buildKeyFramePanel(QWidget *parent);
    void buildFilterPanels(QWidget *parent);
    void buildAudioPanel(QWidget *parent);
    QWidget *valueRow(const QString &identifier, const QString &title, InputField **first, InputField **second,
                      bool negative, QWidget *parent);
    void addKeyButtons(QWidget *row, int x);
    StatusButton *toggle(const QString &name, QWidget *parent, QPoint at);
    SliderBarCell *slider(const QString &name, int minimum, int maximum, double scale, QLabel **label,
                          QWidget *parent, int y);
    QLabel *titleLabel(const QString &text, QWidget *parent, QRect frame);
    void layoutDocument();
    void placeFromBottom(QWidget *view, double yUp, QWidget *parent) const;
    void placeRows(int keyFramesHeight);

    // Sections (PropertiesViewSections.cpp).
    void observeProject();
    void refreshSummary();
    void refreshBackground();
    void refreshDuration();
    void showSourceSections();
    void showClipSections();
    void showLayerSections();
    void sourceTagNameChanged();
    void projectNameChanged();
    void undoNotice(const QVariant &notice);

    // Keys (PropertiesViewKeys.cpp).
    void showProperitesWithArray(const QVariantList &keys, QWidget *row);
    void showAudioPropertys();
    void enableKeyButtons(QWidget *row, const QVariantList &keys);
    void moveToKey(QWidget *button, bool next);
    void highlightDiamondsOf(QWidget *row);
    void keyFrameChanged(const QVariant &record);
    void updateKeyFrames(const QVariant &source);
    void postModify(const QVariantMap &record);
    void sliderReleased();
    std::optional<QVariantMap> writeShownKey(const QString &name);
    QVariant shownPoint(InputField *x, InputField *y) const;
    void typedScale(InputField *field, QVariantMap &record);

    QHash<const QSlider *, QLabel *> m_valueLabels;
    QHash<const QSlider *, double> m_sliderScales;
    std::shared_ptr<VideoDataManager> m_currentVideo;
    SourcePtr m_currentSource;
    double m_currentTime = 0;
    QMetaObject::Connection m_sourceNameConnection;
    QMetaObject::Connection m_filterFlagConnection;
    QList<QMetaObject::Connection> m_projectConnections;

    QWidget *m_contentView = nullptr;
    PanelBGView *m_bgView = nullptr;
    QScrollArea *m_scrollView = nullptr;
    QWidget *m_documentView = nullptr;
    QWidget *m_pjDescBgView = nullptr;
    QWidget *m_pjBgColorView = nullptr;
    QWidget *m_mainPanel = nullptr;
    QWidget *m_filterPanel = nullptr;
    QWidget *m_morePanel = nullptr;
    QWidget *m_keyFramePanel = nullptr;
    QWidget *m_videoMetuPanel = nullptr;
    QWidget *m_audioPanel = nullptr;
    QWidget *m_audioLevelView = nullptr;
    QWidget *m_transformLine = nullptr;
    InputField *m_anchorXField = nullptr;
    InputField *m_anchorYField = nullptr;
    InputField *m_positionxField = nullptr;
    InputField *m_positionYField = nullptr;
    InputField *m_rotationField = nullptr;
    InputField *m_scaleXField = nullptr;
    InputField *m_scaleYField = nullptr;
    SliderBarCell *m_opacitySlider = nullptr;
    QLabel *m_opacityValueLabel = nullptr;
    SliderBarCell *m_audioLevelSlider = nullptr;
    QLabel *m_audioLevelValue = nullptr;
    AnchorMarkView *m_anchorView = nullptr;
    RhombusView *m_anchorRhView = nullptr;
    StatusButton *m_openFilterBtn = nullptr;
    StatusButton *m_openTransformBtn = nullptr;
    StatusButton *m_hueBtn = nullptr;
    StatusButton *m_brightnessBtn = nullptr;
    StatusButton *m_metuBtn = nullptr;
    StatusButton *m_effectBtn = nullptr;
    StatusButton *m_videoMetuBtn = nullptr;
    StatusButton *m_cropBtn = nullptr;
    QLabel *m_muteTitleLab = nullptr;
    SliderBarCell *m_hueSlider = nullptr;
    SliderBarCell *m_saturationSlider = nullptr;
    SliderBarCell *m_lightnessSlider = nullptr;
    SliderBarCell *m_brightnessSlider = nullptr;
    SliderBarCell *m_contrastSlider = nullptr;
    WaveFormView *m_waveFormView = nullptr;
};
