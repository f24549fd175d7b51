// The inspector's values and keys: what each row shows at the playhead,
// how typed values, the diamond, the anchor picker and canvas drags become
// a change of the source or a key, and the key buttons.

#include "app/timeline/inspector/PropertiesView.h"

#include "app/model/document/VideoDataManager.h"
#include "app/model/editor/GeneralModel.h"
#include "app/model/sources/KeyValuesModel.h"
#include "app/model/sources/OVSource.h"
#include "app/model/sources/OVSourceParameter.h"
#include "app/model/undo/OVUndoManager.h"
#include "app/shell/widgets/InputField.h"
#include "app/shell/widgets/SliderBarCell.h"
#include "app/timeline/inspector/InspectorValues.h"
#include "platform/foundation/NotificationCenter.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include <algorithm>
#include <cmath>

namespace {

// Shows a source's properties at the playhead and turns edits into keys or plain source values.
// setCurrentTime refreshes the rows, and a row's object name is the property identifier that leads
// to its key list in the parameter record. Typed values, the diamond, the anchor picker and canvas
// drags meet in setKeyFrameParamterWithValue, which backs up, writes, sorts and saves. Key writes
// take their values from the fields and sliders, so these have to be up to date first.
constexpr qint32 kAudioType = 3;
const QString kTimeKey = QStringLiteral("time");
const QString kPointKey = QStringLiteral("point");
const QString kValueKey = QStringLiteral("value");

// The position of the key at `time` (same tenth of a second), or -1.
qsizetype keyIndexAt(double time, const QVariantList &keys)
{
    // Each key is put alone to the same lookup that decides the diamond's highlight, so a lit
    // diamond and a key found here follow one time rule. The first match wins.
    for (qsizetype index = 0; index < keys.size(); ++index)
        if (OVSourceParameter::currentParameterWithCurrentTime(time, {keys[index]})) return index;
    return -1;
}

double fieldValue(const InputField *field)
{
    return field->text().toDouble();
}

} // namespace

// The result is the place in this list plus one, so kAnchor is 1, kScale 4 and kAudioLevel 6; 0
// means unknown. Other methods pass the same numbers as literals to KeyValuesModel, so the order
// must stay.
qint32 PropertiesView::keyValuesTypeWithIdentifier(const QString &identifier)
{
    const QString kinds[] = {kAnchor, kPosition, kRotation, kScale, kOpacity, kAudioLevel};
    for (qint32 kind = 0; kind < 6; ++kind)
        if (identifier == kinds[kind]) return kind + 1;
    return 0;
}

// The pointer leads into the parameter record itself, so callers change the stored keys through
// it. It is null without a record or for an unknown name.
QVariantList *PropertiesView::arrayWithIdentifier(const QString &identifier) const
{
    OVSourceParameter *record = parameter();
    if (!record || keyValuesTypeWithIdentifier(identifier) == 0) return nullptr;
    return record->keyFramesWithName(identifier);
}

bool PropertiesView::canEdit() const
{
    return parameter() && parameter()->isSupportTransform();
}

void PropertiesView::setCurrentTime(double time)
{
    m_currentTime = time;
    if (!m_currentSource || !parameter()) return;
    if (m_currentSource->sourceType() == kAudioType) {
        showAudioPropertys();
        return;
    }
    // The transform line is a child of the same panel, but its name is no property, so it gets a
    // null list and is skipped.
    for (QWidget *line : m_keyFramePanel->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (const QVariantList *keys = arrayWithIdentifier(line->objectName())) showProperitesWithArray(*keys, line);
    changedAnchor(KeyValuesModel::fetchKeyValuePoint(m_currentSource.get(), 1, m_currentTime));
}

// Any name but rotation and opacity is taken as a row with two fields. A new one-field row needs
// its own branch, or the lookup of the second field gives null.
void PropertiesView::showProperitesWithArray(const QVariantList &keys, QWidget *line)
{
    const OVSource *source = m_currentSource.get();
    const auto key = OVSourceParameter::currentParameterWithCurrentTime(m_currentTime, keys);
    const QString identifier = line->objectName();
    if (identifier == kRotation) {
        m_rotationField->setText(inspector::roundedText(KeyValuesModel::fetchKeyValue(source, 3, m_currentTime)));
    } else if (identifier == kOpacity) {
        // Without keys the source's own opacity counts, with a key at the playhead that key's
        // value, and otherwise the model's value. It is a fraction, so 0.35 becomes 35 on the
        // slider.
        double opacity = double(source->opacity());
        if (!keys.isEmpty())
            opacity = key ? key->value(kValueKey).toDouble() : KeyValuesModel::fetchKeyValue(source, 5, m_currentTime);
        setSliderValue(m_opacitySlider, opacity * 100);
        m_opacityValueLabel->setText(QStringLiteral("%1%").arg(m_opacitySlider->value()));
    } else {
        const QPointF point =
            KeyValuesModel::fetchKeyValuePoint(source, keyValuesTypeWithIdentifier(identifier), m_currentTime);
        line->findChild<InputField *>(kFirstFieldTag)->setText(inspector::roundedText(point.x()));
        line->findChild<InputField *>(kSecondFieldTag)->setText(inspector::roundedText(point.y()));
    }
    if (RhombusView *diamond = diamondOf(line)) diamond->setHighlight(key.has_value());
    enableKeyButtons(line, keys);
}

void PropertiesView::showAudioPropertys()
{
    const OVSourceParameter *record = parameter();
    if (!record) return;
    const double level = KeyValuesModel::fetchKeyValue(m_currentSource.get(), 6, m_currentTime);
    setSliderValue(m_audioLevelSlider, level);
    m_audioLevelValue->setText(QString::asprintf("%0.1f", level));
    const QVariantList &keys = record->audioLevelArray();
    if (RhombusView *diamond = diamondOf(m_audioLevelView))
        diamond->setHighlight(OVSourceParameter::currentParameterWithCurrentTime(m_currentTime, keys).has_value());
    enableKeyButtons(m_audioLevelView, keys);
}

void PropertiesView::enableKeyButtons(QWidget *line, const QVariantList &keys)
{
    if (auto *previous = line->findChild<QPushButton *>(kPreviousKeyTag))
        previous->setEnabled(OVSourceParameter::previousParameterWithCurrentTime(m_currentTime, keys).has_value());
    if (auto *next = line->findChild<QPushButton *>(kNextKeyTag))
        next->setEnabled(OVSourceParameter::nextParameterWithCurrentTime(m_currentTime, keys).has_value());
}

// The mark is placed within a box whose sides are the scale point (type 4) at the playhead. The
// anchor itself is not stored, so selectedIndex can show it before writing the key.
void PropertiesView::changedAnchor(QPointF anchor)
{
    if (!m_currentSource) return;
    const QPointF box = KeyValuesModel::fetchKeyValuePoint(m_currentSource.get(), 4, m_currentTime);
    m_anchorView->setAnchor(inspector::anchorMarkPoint(anchor, QSizeF(box.x(), box.y())));
}

void PropertiesView::previousKeyFrame(QWidget *button)
{
    moveToKey(button, false);
}

void PropertiesView::nextKeyFrame(QWidget *button)
{
    moveToKey(button, true);
}

// The property is found through the button's parent, so the buttons must be direct children of the
// row.
void PropertiesView::moveToKey(QWidget *button, bool next)
{
    const QVariantList *keys = arrayWithIdentifier(button->parentWidget()->objectName());
    if (!keys || !m_currentVideo) return;
    const auto key = next ? OVSourceParameter::nextParameterWithCurrentTime(m_currentTime, *keys)
                          : OVSourceParameter::previousParameterWithCurrentTime(m_currentTime, *keys);
    if (!key) return;
    // Key times count from keyFrameStartTime: with a start of 10 and a key at 2.5, the playhead
    // goes to 12.5.
    m_currentVideo->setCurrentTime(m_currentSource->keyFrameStartTime() + double(key->value(kTimeKey).toFloat()));
}

// A type above 1 stores a single number; 0 and 1 both store a point from a list of two texts. An
// empty result tells the caller that nothing was written.
std::optional<QVariantMap> PropertiesView::setKeyFrameParamterWithValue(const QVariant &value, qint32 type,
                                                                        const QString &name, QVariantList *array)
{
    if (!canEdit() || !array) return std::nullopt;
    // The backup has to come before the list is touched, or it would hold the changed keys.
    OVUndoManager::defaultManager().backupKeyFrames(*array, m_currentSource, name);
    QVariantMap key;
    if (type > 1) {
        key.insert(kValueKey, value.toString().toFloat());
    } else {
        const QStringList texts = value.toStringList();
        // A missing or unreadable text counts as 0, since value() gives an empty string past the
        // end of the list.
        const float x = texts.value(0).toFloat();
        const float y = texts.value(1).toFloat();
        key.insert(kPointKey, QPointF(double(x), double(y)));
    }
    key.insert(kTimeKey, m_currentTime);
    // A key at the playhead is replaced whole, including its time, so a second write at the same
    // time adds no second key.
    if (const qsizetype at = keyIndexAt(m_currentTime, *array); at >= 0) (*array)[at] = key;
    else array->append(key);
    // A new key is appended, so one at 1.5 added to keys at 1 and 3 has to be moved between them.
    std::stable_sort(array->begin(), array->end(), [](const QVariant &a, const QVariant &b) {
        return a.toMap().value(kTimeKey).toFloat() < b.toMap().value(kTimeKey).toFloat();
    });
    GeneralModel::trackEventWithCategory(QStringLiteral("Edit"), QStringLiteral("Success"),
                                         QStringLiteral("Edit_Success_SetKeyframe_gav3"));
    saveKeyFrames();
    return key;
}

void PropertiesView::saveKeyFrames()
{
    if (!m_currentVideo) return;
    m_currentVideo->setNeedSave(true);
    if (m_currentSource) m_currentSource->saveParameterWithProjectPath(m_currentVideo->projectPath());
}

QVariant PropertiesView::shownPoint(InputField *x, InputField *y) const
{
    return QStringList{x->text(), y->text()};
}

// When the property has keys, the value goes into a key at the playhead; otherwise it changes the
// source directly. The rounded number is put back first because key writes read the field's text:
// 12.6 is taken as 13.
void PropertiesView::textDidEndEditing(InputField *field)
{
    OVSourceParameter *record = parameter();
    if (!record) return;
    const double typed = std::round(fieldValue(field));
    field->setText(inspector::roundedText(typed));
    QVariantMap written;
    const QString name = field->parentWidget()->objectName();
    OVSource &source = *m_currentSource;
    // written stays empty unless a key was stored, and the steps after the branches use that to
    // decide on the highlight and the save.
    auto keyed = [&](const QVariant &value, qint32 type, const QString &identifier) {
        if (auto key = setKeyFrameParamterWithValue(value, type, identifier, record->keyFramesWithName(identifier)))
            written = *key;
    };
    const bool xField = field == m_anchorXField || field == m_positionxField || field == m_scaleXField;
    if (field == m_anchorXField || field == m_anchorYField) {
        if (!record->anchorPointArray().isEmpty())
            keyed(shownPoint(m_anchorXField, m_anchorYField), xField ? 0 : 1, kAnchor);
        else
            record->setAnchorPoint(QPointF(fieldValue(m_anchorXField), fieldValue(m_anchorYField)));
    } else if (field == m_positionxField || field == m_positionYField) {
        if (!record->positionArray().isEmpty()) {
            keyed(shownPoint(m_positionxField, m_positionYField), xField ? 0 : 1, kPosition);
        } else {
            // Only the edited coordinate moves; the other keeps its exact value and not the
            // rounded one in its field.
            QRectF frame = source.baseFrame();
            if (xField) frame.moveLeft(typed);
            else frame.moveTop(typed);
            source.setBaseFrame(frame);
        }
    } else if (field == m_rotationField) {
        if (!record->rotateArray().isEmpty()) keyed(field->text(), 2, kRotation);
        else source.setRoteAngle(typed);
    } else if (field == m_scaleXField || field == m_scaleYField) {
        InputField *other = xField ? m_scaleYField : m_scaleXField;
        if (source.isTrackClip()) {
            // A track clip keeps its proportions.
            const double base = xField ? source.baseFrame().width() : source.baseFrame().height();
            // The other side is filled in before the code below reads both fields, so a key or the
            // base frame gets the matching pair.
            other->setText(QString::number(inspector::proportionalSide(typed, base, fieldValue(other))));
        }
        if (!record->scaleArray().isEmpty())
            keyed(shownPoint(m_scaleXField, m_scaleYField), xField ? 0 : 1, kScale);
        else
            source.setBaseFrame(QRectF(source.baseFrame().topLeft(),
                                       QSizeF(fieldValue(m_scaleXField), fieldValue(m_scaleYField))));
    } else {
        return;
    }
    if (!name.isEmpty() && !written.isEmpty()) highlightDiamondsOf(field->parentWidget());
    // A change without keys is saved like a key write.
    if (written.isEmpty()) saveKeyFrames();
    postModify({{kRecordName, name}, {kRecordParameter, written}});
    field->clearFocus();
    if ((field == m_anchorXField || field == m_anchorYField) && !record->anchorPointArray().isEmpty())
        changedAnchor(QPointF(fieldValue(m_anchorXField), fieldValue(m_anchorYField)));
}

void PropertiesView::highlightDiamondsOf(QWidget *line)
{
    for (RhombusView *diamond : line->findChildren<RhombusView *>(RhombusView::kIdentifier, Qt::FindDirectChildrenOnly))
        diamond->setHighlight(true);
}

// Writes what the row shows even if the property has no keys yet, so it can create the first one.
std::optional<QVariantMap> PropertiesView::writeShownKey(const QString &name)
{
    QVariantList *keys = arrayWithIdentifier(name);
    if (name == kAnchor) return setKeyFrameParamterWithValue(shownPoint(m_anchorXField, m_anchorYField), 0, name, keys);
    if (name == kPosition)
        return setKeyFrameParamterWithValue(shownPoint(m_positionxField, m_positionYField), 0, name, keys);
    if (name == kScale) return setKeyFrameParamterWithValue(shownPoint(m_scaleXField, m_scaleYField), 0, name, keys);
    if (name == kRotation) return setKeyFrameParamterWithValue(m_rotationField->text(), 2, name, keys);
    // The slider runs from 0 to 100 and the key holds a fraction, so 35 is passed on as 0.350000.
    if (name == kOpacity)
        return setKeyFrameParamterWithValue(QString::number(sliderValue(m_opacitySlider) / 100, 'f', 6), 2, name, keys);
    if (name == kAudioLevel)
        return setKeyFrameParamterWithValue(QString::number(sliderValue(m_audioLevelSlider)), 2, name, keys);
    return std::nullopt;
}

// The diamond is flipped first and its new state decides: lit writes a key from the shown values,
// unlit removes the key at the playhead.
void PropertiesView::clickEvent(RhombusView *diamond)
{
    if (!m_currentSource) return;
    diamond->setHighlight(!diamond->highlight());
    // A field being edited ends its editing first.
    if (QWidget *focused = QApplication::focusWidget(); focused && isAncestorOf(focused)) focused->clearFocus();
    const QString name = diamond->parentWidget()->objectName();
    if (diamond->highlight()) {
        if (const auto key = writeShownKey(name)) postModify({{kRecordName, name}, {kRecordParameter, *key}});
        return;
    }
    if (QVariantList *keys = arrayWithIdentifier(name)) {
        if (const qsizetype at = keyIndexAt(m_currentTime, *keys); at >= 0) keys->removeAt(at);
    }
    postModify({{kRecordName, name}});
    saveKeyFrames();
    // With the key gone, the value at the playhead may differ, so the rows, diamonds and key
    // buttons are refreshed.
    setCurrentTime(m_currentTime);
}

// Writes an anchor key even if there were none. The fields are filled before the write because
// shownPoint takes the point from them.
void PropertiesView::selectedIndex(int index)
{
    if (!canEdit()) return;
    const QSizeF box = KeyValuesModel::fetchBeforeRotatePointWithSource(m_currentSource.get(), m_currentTime).size();
    const QPointF anchor = inspector::anchorForIndex(index, box);
    changedAnchor(anchor);
    m_anchorXField->setText(inspector::roundedText(anchor.x()));
    m_anchorYField->setText(inspector::roundedText(anchor.y()));
    const auto key =
        setKeyFrameParamterWithValue(shownPoint(m_anchorXField, m_anchorYField), 1, kAnchor, arrayWithIdentifier(kAnchor));
    m_anchorRhView->setHighlight(true);
    postModify({{kRecordName, kAnchor}, {kRecordParameter, key.value_or(QVariantMap())}});
}

// The fields follow a drag of position, scale or rotation in any case, but a key is written only
// when the property already has some, so a drag never creates the first one.
void PropertiesView::keyFrameChanged(const QVariant &change)
{
    OVSourceParameter *record = parameter();
    if (!record) return;
    const QVariantMap info = change.toMap();
    const QString type = info.value(QStringLiteral("type")).toString();
    const QVariant value = info.value(kValueKey);
    if (type == kPosition) {
        const QPointF point = value.toPointF();
        m_positionxField->setText(inspector::truncatedText(point.x()));
        m_positionYField->setText(inspector::truncatedText(point.y()));
    } else if (type == kScale) {
        const QSizeF size = value.toSizeF();
        m_scaleXField->setText(inspector::truncatedText(size.width()));
        m_scaleYField->setText(inspector::truncatedText(size.height()));
    } else if (type == kRotation) {
        m_rotationField->setText(inspector::truncatedText(value.toDouble()));
    } else {
        return;
    }
    QVariantList *keys = arrayWithIdentifier(type);
    if (!keys || keys->isEmpty()) return;
    const auto key = type == kRotation
        ? setKeyFrameParamterWithValue(m_rotationField->text(), 2, type, keys)
        : setKeyFrameParamterWithValue(type == kPosition ? shownPoint(m_positionxField, m_positionYField)
                                                         : shownPoint(m_scaleXField, m_scaleYField),
                                       0, type, keys);
    if (key) highlightDiamondsOf(row(type));
}

// The rows are refreshed only when the changed source is the one shown; the notification and the
// call to save follow either way.
void PropertiesView::updateKeyFrames(const QVariant &source)
{
    if (m_currentSource && source.value<SourcePtr>() == m_currentSource) setCurrentTime(m_currentTime);
    platform::NotificationCenter::defaultCenter().postNotification(OVSourceParameter::kModifyNotification);
    saveKeyFrames();
}
