#pragma once
// The parameter record of one source: colour adjustments, look, anchor
// point, six keyframe lists, capability and sound flags, text style.
//
// Keyframe record: a QVariantMap {"time": double seconds from the source's
// start, "point": QPointF | "value": double, other keys carried along}; the
// lists are kept in ascending time order by the editors.
//
// Observable properties (signals on every assignment, equal values too):
// isSupportFilter, isSupportAnimationText, isMute, textFont, textAligment,
// textColor, fieldColor, outlineColor, thickness, textOpacity,
// textAttributed. Main thread only. Owned by its source (shared_ptr).

#include <QtCore/QObject>
#include <QtCore/QPointF>
#include <QtCore/QVariantList>
#include <QtCore/QVariantMap>
#include <QtGui/QColor>
#include <QtGui/QFont>

#include <memory>
#include <optional>

class SourceCoder;

class OVSourceParameter : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isSupportFilter READ isSupportFilter WRITE setIsSupportFilter NOTIFY isSupportFilterChanged)
    Q_PROPERTY(bool isSupportAnimationText READ isSupportAnimationText WRITE setIsSupportAnimationText NOTIFY isSupportAnimationTextChanged)
    Q_PROPERTY(bool isMute READ isMute WRITE setIsMute NOTIFY isMuteChanged)
    Q_PROPERTY(QFont textFont READ textFont WRITE setTextFont NOTIFY textFontChanged)
    Q_PROPERTY(quint64 textAligment READ textAligment WRITE setTextAligment NOTIFY textAligmentChanged)
    Q_PROPERTY(QColor textColor READ textColor WRITE setTextColor NOTIFY textColorChanged)
    Q_PROPERTY(QColor fieldColor READ fieldColor WRITE setFieldColor NOTIFY fieldColorChanged)
    Q_PROPERTY(QColor outlineColor READ outlineColor WRITE setOutlineColor NOTIFY outlineColorChanged)
    Q_PROPERTY(double thickness READ thickness WRITE setThickness NOTIFY thicknessChanged)
    Q_PROPERTY(double textOpacity READ textOpacity WRITE setTextOpacity NOTIFY textOpacityChanged)
    Q_PROPERTY(qint64 textAttributed READ textAttributed WRITE setTextAttributed NOTIFY textAttributedChanged)

public:
    // Posted by the editors of a source's parameter record after a change
    // (object: the source; "state" 1 while a slider is held, 0 at the
    // release); the views showing the source follow it.
    static const QString kModifyNotification; // "SoureModifyParameter"

    // `init`: six empty lists, the flags isSupportFilter, isSupportTransform,
    // isSupportHue, isSupportBrightness, isSupportAnimationText and isEffect
    // true, everything else 0 or none.
    static std::shared_ptr<OVSourceParameter> init();
    // A record read from a Source parameter record (the parameter file):
    // missing flags read false, missing numbers 0, a missing or unknown font
    // is "Helvetica" 18, malformed colours are none.
    static std::shared_ptr<OVSourceParameter> initWithInfo(const QVariantMap &info);
    // The archived form; null when the coder holds a value of a wrong kind.
    static std::shared_ptr<OVSourceParameter> initWithCoder(const SourceCoder &coder);

    // The Source parameter record written as the parameter file.
    QVariantMap parameterInfo() const;
    void encodeWithCoder(SourceCoder &coder) const;
    // A full, independent duplicate.
    std::shared_ptr<OVSourceParameter> copy() const;

    // Keyframe lists with "point" as point text / as point value.
    static QVariantList convertValueToString(const QVariantList &records);
    static QVariantList convertStringToValue(const QVariantList &records);
    // A new list of new copies of the records.
    static QVariantList deepCopyArray(const QVariantList &records);

    // The keyframe before, after or at a time (Algorithms of the record):
    // the record, or nullopt. Times are read as 32-bit floats.
    static std::optional<QVariantMap> previousParameterWithCurrentTime(double time, const QVariantList &records);
    static std::optional<QVariantMap> nextParameterWithCurrentTime(double time, const QVariantList &records);
    static std::optional<QVariantMap> currentParameterWithCurrentTime(double time, const QVariantList &records);
    // Index forms of the same searches (-1 for none), for editing in place.
    static int previousIndexWithCurrentTime(double time, const QVariantList &records);
    static int nextIndexWithCurrentTime(double time, const QVariantList &records);
    static int currentIndexWithCurrentTime(double time, const QVariantList &records);

    // Empties all six keyframe lists.
    void clearKeyFrames();

    // The keyframe list called by its keyframe name ("Anchor", "Position",
    // "Rotation", "Scale", "Opacity", "AudioLevel"), the live list for
    // editing in place; null for any other name. Every editor that reaches
    // a list by name (the keyframe undo step, the timeline's rows and panel,
    // the inspector) goes through here.
    QVariantList *keyFramesWithName(const QString &name);
    const QVariantList *keyFramesWithName(const QString &name) const;

    // Colour adjustments and look.
    double hue() const { return m_hue; }
    void setHue(double value) { m_hue = value; }
    double saturation() const { return m_saturation; }
    void setSaturation(double value) { m_saturation = value; }
    double lightness() const { return m_lightness; }
    void setLightness(double value) { m_lightness = value; }
    double brightness() const { return m_brightness; }
    void setBrightness(double value) { m_brightness = value; }
    double contrast() const { return m_contrast; }
    void setContrast(double value) { m_contrast = value; }
    qint32 filterType() const { return m_filterType; }
    void setFilterType(qint32 value);

    QPointF anchorPoint() const { return m_anchorPoint; }
    void setAnchorPoint(const QPointF &value) { m_anchorPoint = value; }

    // Keyframe lists: the non-const getters allow editing in place; setters
    // store the list given.
    QVariantList &anchorPointArray() { return m_anchorPointArray; }
    const QVariantList &anchorPointArray() const { return m_anchorPointArray; }
    void setAnchorPointArray(const QVariantList &value) { m_anchorPointArray = value; }
    QVariantList &positionArray() { return m_positionArray; }
    const QVariantList &positionArray() const { return m_positionArray; }
    void setPositionArray(const QVariantList &value) { m_positionArray = value; }
    QVariantList &scaleArray() { return m_scaleArray; }
    const QVariantList &scaleArray() const { return m_scaleArray; }
    void setScaleArray(const QVariantList &value) { m_scaleArray = value; }
    QVariantList &rotateArray() { return m_rotateArray; }
    const QVariantList &rotateArray() const { return m_rotateArray; }
    void setRotateArray(const QVariantList &value) { m_rotateArray = value; }
    QVariantList &opacityAry() { return m_opacityAry; }
    const QVariantList &opacityAry() const { return m_opacityAry; }
    void setOpacityAry(const QVariantList &value) { m_opacityAry = value; }
    QVariantList &audioLevelArray() { return m_audioLevelArray; }
    const QVariantList &audioLevelArray() const { return m_audioLevelArray; }
    void setAudioLevelArray(const QVariantList &value) { m_audioLevelArray = value; }

    // Flags.
    bool isSupportFilter() const { return m_isSupportFilter; }
    void setIsSupportFilter(bool value);
    bool isSupportTransform() const { return m_isSupportTransform; }
    void setIsSupportTransform(bool value) { m_isSupportTransform = value; }
    bool isSupportHue() const { return m_isSupportHue; }
    void setIsSupportHue(bool value) { m_isSupportHue = value; }
    bool isSupportBrightness() const { return m_isSupportBrightness; }
    void setIsSupportBrightness(bool value) { m_isSupportBrightness = value; }
    bool isSupportAnimationText() const { return m_isSupportAnimationText; }
    void setIsSupportAnimationText(bool value);
    bool isMute() const { return m_isMute; }
    void setIsMute(bool value);
    bool isEffect() const { return m_isEffect; }
    void setIsEffect(bool value) { m_isEffect = value; }

    // Text style. A font or colour may be none (nullopt / invalid QColor).
    std::optional<QFont> textFontIfSet() const { return m_textFont; }
    bool hasTextFont() const { return m_textFont.has_value(); }
    // The font, or a default QFont when none is set.
    QFont textFont() const { return m_textFont.value_or(QFont()); }
    void setTextFont(const QFont &value);
    void clearTextFont();
    quint64 textAligment() const { return m_textAligment; }
    void setTextAligment(quint64 value);
    QColor textColor() const { return m_textColor; }
    void setTextColor(const QColor &value);
    QColor fieldColor() const { return m_fieldColor; }
    void setFieldColor(const QColor &value);
    QColor outlineColor() const { return m_outlineColor; }
    void setOutlineColor(const QColor &value);
    double thickness() const { return m_thickness; }
    void setThickness(double value);
    double textOpacity() const { return m_textOpacity; }
    void setTextOpacity(double value);
    qint64 textAttributed() const { return m_textAttributed; }
    void setTextAttributed(qint64 value);

    // Hands each signal of the fields that decide how a text looks to `visit`
    // (font, alignment, colours, outline, opacity, underline).
    template <typename Visit>
    static void forEachTextLookSignal(Visit visit)
    {
        visit(&OVSourceParameter::textFontChanged);
        visit(&OVSourceParameter::textAligmentChanged);
        visit(&OVSourceParameter::textColorChanged);
        visit(&OVSourceParameter::fieldColorChanged);
        visit(&OVSourceParameter::outlineColorChanged);
        visit(&OVSourceParameter::thicknessChanged);
        visit(&OVSourceParameter::textOpacityChanged);
        visit(&OVSourceParameter::textAttributedChanged);
    }

signals:
    void filterTypeChanged(qint32 value);
    void isSupportFilterChanged(bool value);
    void isSupportAnimationTextChanged(bool value);
    void isMuteChanged(bool value);
    void textFontChanged(const QFont &value);
    void textAligmentChanged(quint64 value);
    void textColorChanged(const QColor &value);
    void fieldColorChanged(const QColor &value);
    void outlineColorChanged(const QColor &value);
    void thicknessChanged(double value);
    void textOpacityChanged(double value);
    void textAttributedChanged(qint64 value);

private:
    OVSourceParameter() = default;   // plain record: everything 0, flags false

    double m_hue = 0;
    double m_saturation = 0;
    double m_lightness = 0;
    double m_brightness = 0;
    double m_contrast = 0;
    qint32 m_filterType = 0;
    QPointF m_anchorPoint;
    QVariantList m_anchorPointArray;
    QVariantList m_positionArray;
    QVariantList m_scaleArray;
    QVariantList m_rotateArray;
    QVariantList m_opacityAry;
    QVariantList m_audioLevelArray;
    bool m_isSupportFilter = false;
    bool m_isSupportTransform = false;
    bool m_isSupportHue = false;
    bool m_isSupportBrightness = false;
    bool m_isSupportAnimationText = false;
    bool m_isMute = false;
    bool m_isEffect = false;
    std::optional<QFont> m_textFont;
    quint64 m_textAligment = 0;
    QColor m_textColor;
    QColor m_fieldColor;
    QColor m_outlineColor;
    double m_thickness = 0;
    double m_textOpacity = 0;
    qint64 m_textAttributed = 0;
};
