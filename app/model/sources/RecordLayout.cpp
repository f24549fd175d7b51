#include "app/model/sources/RecordLayout.h"

#include "platform/foundation/GeometryText.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace {

// The text of the last frame, crop or size one field wrote, made again
// only when the value differs in any bit (values too close for QRectF's
// fuzzy equality still have texts of their own).
template <typename T> class LastGeometryText {
    static_assert(std::is_trivially_copyable_v<T> && sizeof(T) % sizeof(double) == 0);

public:
    explicit LastGeometryText(QString (*write)(const T &))
        : m_write(write)
    {
    }
    QString operator()(const T &value)
    {
        if (m_text.isNull() || std::memcmp(&value, &m_value, sizeof(T)) != 0) {
            m_text = m_write(value);
            m_value = value;
        }
        return m_text;
    }

private:
    QString (*m_write)(const T &);
    QString m_text;
    T m_value{};
};

// One last text per field: the records of a project mostly repeat the
// frame, crop and size of the record before.
template <typename T> QString geometryText(const QString *key, const T &value, QString (*write)(const T &))
{
    struct Slot {
        const QString *key;
        LastGeometryText<T> text;
    };
    thread_local std::vector<Slot> lastTexts;
    auto slot = std::find_if(lastTexts.begin(), lastTexts.end(), [key](const Slot &s) { return s.key == key; });
    if (slot == lastTexts.end()) slot = lastTexts.insert(lastTexts.end(), Slot{key, LastGeometryText<T>(write)});
    return slot->text(value);
}

} // namespace

RecordLayout::RecordLayout(std::span<const RecordField> base, std::span<const RecordField> kind)
{
    m_fields.reserve(base.size() + kind.size());
    for (const RecordField &field : base) m_fields.push_back(&field);
    for (const RecordField &field : kind) m_fields.push_back(&field);
    std::sort(m_fields.begin(), m_fields.end(),
              [](const RecordField *a, const RecordField *b) { return *a->key < *b->key; });
}

void RecordLayout::addState(const OVSource &source, RecordState &state) const
{
    for (const RecordField *field : m_fields)
        std::visit([&state](const auto &value) { state << value; }, field->value(source));
}

void RecordLayout::write(const OVSource &source, RecordWriter &writer) const
{
    for (const RecordField *field : m_fields) {
        const QString &key = *field->key;
        RecordValue value = field->value(source);
        if (auto *text = std::get_if<QString>(&value)) {
            if (text->isNull() && field->presence == RecordField::UnlessNullText)
                writer.drop(key);
            else
                writer.put(key, std::move(*text));
        } else if (const auto *rect = std::get_if<QRectF>(&value)) {
            writer.put(key, geometryText(field->key, *rect, platform::stringFromRect));
        } else if (const auto *size = std::get_if<QSizeF>(&value)) {
            writer.put(key, geometryText(field->key, *size, platform::stringFromSize));
        } else {
            writer.put(key, std::visit([](auto plain) { return QVariant(plain); }, value));
        }
    }
}
