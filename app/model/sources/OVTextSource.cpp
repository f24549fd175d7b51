/*
 * Implements a text on the timeline: the string and an animation style number, added to what
 * OVSource already keeps. The static makers go through the base templates, while constructInit,
 * readSourceInfo and readCoder fill the object. The same two keys serve the parameter-style record
 * and the archive, so a renamed key changes both stored forms.
 */
#include "app/model/sources/OVTextSource.h"

#include "app/model/sources/OVSourceParameter.h"
#include "app/model/sources/RecordLayout.h"
#include "app/model/sources/SourceCoder.h"
#include "app/model/sources/SourceFactory.h"
#include "app/model/sources/StoredValue.h"
#include "platform/foundation/TextFontLookup.h"

namespace {
// The class name of the archived form.
const QString kClassName = QStringLiteral("OVTextSource");
const QString kText = QStringLiteral("text");
const QString kAnimationTextType = QStringLiteral("animationTextType");

// An unchecked downcast. It holds because the field table that uses it is handed out only by
// OVTextSource::recordLayout.
const OVTextSource &asText(const OVSource &source)
{
    return static_cast<const OVTextSource &>(source);
}
} // namespace

std::shared_ptr<OVTextSource> OVTextSource::init()
{
    return makeInit<OVTextSource>();
}

std::shared_ptr<OVTextSource> OVTextSource::initWithSourceInfo(const QVariantMap &info)
{
    return makeWithSourceInfo<OVTextSource>(info);
}

std::shared_ptr<OVTextSource> OVTextSource::initWithCoder(const SourceCoder &coder, const ProjectContextPtr &project)
{
    return makeWithCoder<OVTextSource>(coder, project);
}

// The base runs first, so the type, style and 2 s length set here are the last word. Without a
// parameter record only the style is skipped.
void OVTextSource::constructInit()
{
    OVSource::constructInit();
    storeSourceType(TypeText);
    if (OVSourceParameter *p = parameter()) {
        p->setTextFont(platform::TextFontLookup::defaultFont());
        p->setTextAligment(0);
        p->setTextColor(QColor(255, 255, 255));
        p->setOutlineColor(QColor(255, 0, 0));
        p->setThickness(0);
        p->setTextOpacity(1.0);
    }
    setDuration(2.0);
}

void OVTextSource::readSourceInfo(const QVariantMap &info)
{
    OVSource::readSourceInfo(info);
    m_animationTextType = qint32(StoredValue::integerValue(info.value(kAnimationTextType)));
    m_text = StoredValue::stringValue(info.value(kText));
}

const RecordLayout &OVTextSource::recordLayout() const
{
    using S = const OVSource &;
    // The style number passes through quint32, so -1 is written as 4294967295; cast to qint32,
    // that number is -1 again. A null text leaves its key out.
    static constexpr RecordField fields[] = {
        {&kText, [](S s) -> RecordValue { return asText(s).text(); }, RecordField::UnlessNullText},
        {&kAnimationTextType, [](S s) -> RecordValue { return qint64(quint32(asText(s).animationTextType())); }},
    };
    static const RecordLayout layout(baseRecordFields(), fields);
    return layout;
}

void OVTextSource::encodeWithCoder(SourceCoder &coder) const
{
    OVSource::encodeWithCoder(coder);
    // Null and empty differ: an empty text is stored, a null one is not and reads back as null.
    if (!m_text.isNull()) coder.encodeString(kText, m_text);
    // The animation style travels with the text.
    coder.encodeInteger(kAnimationTextType, m_animationTextType);
}

bool OVTextSource::readCoder(const SourceCoder &coder)
{
    const auto text = coder.decodeString(kText);
    const auto animation = coder.decodeInteger(kAnimationTextType);
    // Both values are decoded before this check, and the members are assigned after it, so a
    // failed read leaves the text and style untouched.
    if (!coder.isValid() || !OVSource::readCoder(coder)) return false;
    m_text = text.value_or(QString());
    m_animationTextType = qint32(animation.value_or(0));
    return true;
}

QString OVTextSource::archiveClassName() const
{
    return kClassName;
}

void OVTextSource::registerKind(SourceFactory &factory)
{
    SourceFactory::Kind kind = SourceFactory::kindOf<OVTextSource>(TypeText, kClassName);
    // A text is never made from a media file.
    kind.withFilePath = nullptr;
    factory.registerKind(kind);
}

std::shared_ptr<OVSource> OVTextSource::makeSameKind() const
{
    return OVTextSource::init();
}

std::shared_ptr<OVSource> OVTextSource::copy() const
{
    std::shared_ptr<OVTextSource> duplicate = OVTextSource::init();
    // Replaces the defaults from init with this text's shared fields; the two own members follow
    // directly, without signals.
    copyBaseInto(*duplicate);
    duplicate->m_text = m_text;
    duplicate->m_animationTextType = m_animationTextType;
    return duplicate;
}

void OVTextSource::setText(const QString &value)
{
    // Stored before the signal, so a slot that calls text() sees the new value.
    m_text = value;
    emit textChanged(value);
}

void OVTextSource::setAnimationTextType(qint32 value)
{
    m_animationTextType = value;
    emit animationTextTypeChanged(value);
}
