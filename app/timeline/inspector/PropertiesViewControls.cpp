// The inspector's toggles and sliders: which controls each flag enables,
// the feature toggles with their effects, and every slider's change.

#include "app/timeline/inspector/PropertiesView.h"

#include "app/model/sources/OVAudioSource.h"
#include "app/model/sources/OVSource.h"
#include "app/model/sources/OVSourceParameter.h"
#include "app/model/undo/OVUndoManager.h"
#include "app/shell/widgets/InputField.h"
#include "app/shell/widgets/SliderBarCell.h"
#include "app/shell/widgets/StatusButton.h"
#include "app/timeline/inspector/InspectorValues.h"
#include "platform/foundation/NotificationCenter.h"

#include <QtWidgets/QLabel>

#include <cmath>

namespace {

// Slider labels use the first colour when enabled and editable fields the third; both take the
// middle one when disabled.
const QColor kEnabledText(0, 255, 166);
const QColor kDisabledText(Qt::lightGray);
const QColor kEditableText(Qt::black);

void setTextColour(QWidget *view, const QColor &colour)
{
    QPalette palette = view->palette();
    // Both roles are set so one helper serves labels, which draw with WindowText, and entry
    // fields, which draw with Text.
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::Text, colour);
    view->setPalette(palette);
}

} // namespace

void PropertiesView::setSliderLabelIsEnabled(QSlider *slider, QLabel *label, bool enabled)
{
    setTextColour(label, enabled ? kEnabledText : kDisabledText);
    if (auto *bar = dynamic_cast<SliderBarCell *>(slider)) bar->setDisabled(!enabled);
    slider->setEnabled(enabled);
    slider->update();
    // The diamond follows the source's transform flag, not the enabled argument, and goes off when
    // there is no source parameter. It is searched for among the direct children of the slider's
    // parent, so the slider has to sit directly in its row.
    if (RhombusView *diamond = diamondOf(slider->parentWidget()))
        diamond->setEnabled(parameter() && parameter()->isSupportTransform());
}

void PropertiesView::hueSaturationLightnessIsEnabled(bool enabled)
{
    // Every bar needs an entry in m_valueLabels, because the label is used without a null check.
    for (SliderBarCell *bar : {m_hueSlider, m_saturationSlider, m_lightnessSlider})
        setSliderLabelIsEnabled(bar, valueLabelOf(bar), enabled);
}

void PropertiesView::brightnessContrastIsEnabled(bool enabled)
{
    for (SliderBarCell *bar : {m_brightnessSlider, m_contrastSlider}) setSliderLabelIsEnabled(bar, valueLabelOf(bar), enabled);
}

void PropertiesView::transformIsEnabled(bool enabled)
{
    // Read back from the model, so a caller changing the flag has to store it before calling this.
    // The fields obey the argument while their diamonds obey the flag.
    const bool transform = parameter() && parameter()->isSupportTransform();
    for (InputField *field : {m_anchorXField, m_anchorYField, m_positionxField, m_positionYField, m_rotationField,
                              m_scaleXField, m_scaleYField}) {
        // Read-only instead of disabled, so the values stay visible and can still be selected.
        field->setReadOnly(!enabled);
        setTextColour(field, enabled ? kEditableText : kDisabledText);
        if (RhombusView *diamond = diamondOf(field->parentWidget())) diamond->setEnabled(transform);
    }
    setSliderLabelIsEnabled(m_opacitySlider, m_opacityValueLabel, enabled);
}

void PropertiesView::audioLevelIsEnabled(bool enabled)
{
    setSliderLabelIsEnabled(m_audioLevelSlider, m_audioLevelValue, enabled);
}

void PropertiesView::audioIsMute(bool mute)
{
    // The mute toggle and its title stay visible, otherwise there would be no way to unmute. Only
    // direct children are switched; whatever lies inside them follows its parent.
    for (QWidget *child : m_audioPanel->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (child != m_metuBtn && child != m_muteTitleLab) child->setVisible(!mute);
}

// Flips the toggle, stores the flag in the source's parameter, updates the dependent controls,
// then posts the change and saves. The flag is stored first because the enabling methods read the
// parameter again.
void PropertiesView::selectButtonAction(StatusButton *toggle)
{
    OVSourceParameter *record = parameter();
    // Without a source the toggle returns before flipping, so its look doesn't change.
    if (!record) return;
    const bool on = !toggle->isSelected();
    toggle->setIsSelected(on);
    QString name;
    if (toggle == m_openFilterBtn) {
        record->setIsSupportFilter(on);
        if (!on) {
            // The colour flags stay as they are; only their toggles go off.
            m_hueBtn->setIsSelected(false);
            m_brightnessBtn->setIsSelected(false);
            hueSaturationLightnessIsEnabled(false);
            brightnessContrastIsEnabled(false);
        }
        name = QStringLiteral("isSupportFilter");
    } else if (toggle == m_openTransformBtn) {
        record->setIsSupportTransform(on);
        transformIsEnabled(on);
        name = QStringLiteral("isSupportTranform");
    } else if (toggle == m_hueBtn || toggle == m_brightnessBtn) {
        const bool hue = toggle == m_hueBtn;
        if (hue) record->setIsSupportHue(on);
        else record->setIsSupportBrightness(on);
        // Switching a colour group on also switches the filter on, in the model and on its toggle;
        // switching it off leaves the filter as it is.
        if (on) {
            record->setIsSupportFilter(true);
            m_openFilterBtn->setIsSelected(true);
        }
        if (hue) hueSaturationLightnessIsEnabled(on);
        else brightnessContrastIsEnabled(on);
        name = hue ? QStringLiteral("isSupportHue") : QStringLiteral("isSupportBrightness");
    } else if (toggle == m_effectBtn) {
        record->setIsEffect(on);
        audioLevelIsEnabled(on);
        name = QStringLiteral("isEffect");
    } else if (toggle == m_metuBtn) {
        // The backup is taken while the source still has its old mute state, so it has to stay
        // ahead of setIsMute.
        OVUndoManager::defaultManager().backupSourceMuteWithSource(m_currentSource);
        record->setIsMute(on);
        audioIsMute(on);
    } else if (toggle == m_videoMetuBtn) {
        record->setIsMute(on);
    }
    // The mute toggles leave the name empty, so they post no change record, but they are saved
    // like the others.
    if (!name.isEmpty()) postModify({{kRecordName, name}, {kRecordParameter, on}});
    saveKeyFrames();
}

// Updates the slider's label, then the model, then posts the record, and saves last. For opacity
// and audio level, a property that already has keys gets a key at the inspector time, while one
// without keys changes the source itself.
void PropertiesView::changeValueAction(QSlider *slider)
{
    OVSourceParameter *record = parameter();
    if (!record) return;
    const double value = sliderValue(slider);
    QLabel *label = valueLabelOf(slider);
    if (slider == m_opacitySlider) {
        label->setText(QStringLiteral("%1%").arg(slider->value()));
        if (!record->opacityAry().isEmpty()) {
            // The slider works in percent and the model in fractions: 50 is stored as "0.500000".
            // Type 2 means a single text instead of an x, y pair.
            const auto key = setKeyFrameParamterWithValue(QString::number(value / 100, 'f', 6), 2, kOpacity,
                                                          &record->opacityAry());
            // If no key could be written, the record still goes out with an empty map as its
            // parameter.
            postModify({{kRecordName, kOpacity}, {kRecordParameter, key.value_or(QVariantMap())}, {kRecordState, 1}});
            highlightDiamondsOf(slider->parentWidget());
        } else {
            m_currentSource->setOpacity(float(value / 100));
            postModify({{kRecordName, kOpacity}, {kRecordParameter, QVariantMap()}});
        }
    } else if (slider == m_audioLevelSlider) {
        label->setText(QString::asprintf("%0.1f", value));
        if (!record->audioLevelArray().isEmpty()) {
            const auto key =
                setKeyFrameParamterWithValue(QString::number(value), 2, kAudioLevel, &record->audioLevelArray());
            postModify(
                {{kRecordName, kAudioLevel}, {kRecordParameter, key.value_or(QVariantMap())}, {kRecordState, 1}});
            highlightDiamondsOf(m_audioLevelView);
        } else if (auto *sound = dynamic_cast<OVAudioSource *>(m_currentSource.get())) {
            // The volume kept is the one shown, with one decimal.
            sound->setVolume(label->text().toDouble());
        }
    } else {
        // The label is truncated while the model keeps the fraction: 12.9 shows as "+12".
        label->setText(inspector::properitesValue(float(value)));
        QString name;
        // The first three setters take the value in model units, the last two the slider's whole
        // position.
        if (slider == m_hueSlider) record->setHue(value), name = QStringLiteral("hue");
        else if (slider == m_saturationSlider) record->setSaturation(value), name = QStringLiteral("saturation");
        else if (slider == m_lightnessSlider) record->setLightness(value), name = QStringLiteral("lightness");
        else if (slider == m_brightnessSlider) record->setBrightness(slider->value()), name = QStringLiteral("brightness");
        else if (slider == m_contrastSlider) record->setContrast(slider->value()), name = QStringLiteral("contrast");
        // A slider that is none of the five leaves here, with nothing posted or saved.
        if (name.isEmpty()) return;
        postModify({{kRecordName, name}, {kRecordParameter, float(value)}, {kRecordState, 1}});
    }
    saveKeyFrames();
}

void PropertiesView::sliderReleased()
{
    // An empty name with state 0 closes a run of slider changes, as opposed to the state 1 that
    // keyed and colour changes send while the slider moves.
    postModify({{kRecordName, QString()}, {kRecordParameter, QString()}, {kRecordState, 0}});
    saveKeyFrames();
}

void PropertiesView::postModify(const QVariantMap &record)
{
    // Listeners get the whole record as one map, with the keys "name", "parameter" and, for some
    // changes, "state"; they have to allow for a missing state.
    platform::NotificationCenter::defaultCenter().postNotification(OVSourceParameter::kModifyNotification, record);
}
