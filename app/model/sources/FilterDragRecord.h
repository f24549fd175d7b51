#pragma once
// The look and transition drag records: a look type or a transition type
// carried through an in-app drag from the look picker or the transition
// picker to a clip row. Each kind has its own MIME type
// ("com.orvomobile.quiblet-mac.filter", "com.orvomobile.quiblet-mac.transition")
// and the same small versioned format of ours, an XML property list
// {"format": the MIME type, "version", "process", "use": "filter" or
// "transition", "type": the type number}. Reading checks every part
// strictly: the key set, the value types, the version, that "use" agrees
// with the MIME type, the type's range (looks 0-20, transitions 1-11) and
// that the record was made by this process. Main thread.

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QtGlobal>

#include <optional>

class QMimeData;

class FilterDragRecord {
public:
    enum class Use { Filter, Transition };

    static constexpr int kVersion = 1;
    static constexpr quint32 kLastLookType = 20;
    static constexpr quint32 kFirstTransitionType = 1;
    static constexpr quint32 kLastTransitionType = 11;

    FilterDragRecord(Use use, quint32 type) : m_use(use), m_type(type) {}

    Use use() const { return m_use; }
    quint32 type() const { return m_type; }
    bool operator==(const FilterDragRecord &other) const = default;

    static QString mimeType(Use use);
    // Whether a record of that kind may carry the type.
    static bool isAcceptedType(Use use, quint32 type);

    // Empty for a type outside the kind's range.
    QByteArray data() const;
    // None for anything that is not a whole, valid record of this process
    // of the given kind.
    static std::optional<FilterDragRecord> recordWithData(Use use, const QByteArray &data);

    // Puts the record under its kind's MIME type; false (nothing written)
    // for a type outside the kind's range.
    bool writeToMimeData(QMimeData &mimeData) const;
    // The look record when present, else the transition record; none when
    // neither is present and valid.
    static std::optional<FilterDragRecord> recordFromMimeData(const QMimeData &mimeData);

private:
    Use m_use;
    quint32 m_type;
};
