#pragma once
// Writes the keys of a stored record into the record a source made last
// time. While no one else holds that record its entries are rewritten in
// place (no node is allocated or freed for a key that stays); otherwise a
// new record is built. Keys put in ascending order cost least, but any
// order gives the same record. A key that is not put again stays unless it
// is dropped, so every key a record may lack must be dropped when absent.

#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtCore/QVariantMap>

#include <iterator>


class RecordWriter {
public:
    explicit RecordWriter(QVariantMap &record)
        : m_record(record)
    {
        m_inPlace = !m_record.isEmpty() && m_record.isDetached();
        if (!m_inPlace) m_record = QVariantMap();
        m_cursor = m_inPlace ? m_record.begin() : m_record.end();
    }

    void put(const QString &key, QVariant &&value)
    {
        if (m_inPlace) {
            const auto end = m_record.end();
            if (m_cursor != end && sameKey(m_cursor.key(), key)) {
                *m_cursor++ = std::move(value);
                return;
            }
            // One key that the walk passes over (another kind's or an
            // earlier one's) is stepped past without a search.
            if (m_cursor != end) {
                const auto next = std::next(m_cursor);
                if (next != end && sameKey(next.key(), key)) {
                    *next = std::move(value);
                    m_cursor = std::next(next);
                    return;
                }
            }
            const auto found = m_record.find(key);
            if (found != end) {
                *found = std::move(value);
                m_cursor = std::next(found);
                return;
            }
        }
        m_cursor = std::next(m_record.insert(m_cursor, key, value));
    }

    void drop(const QString &key)
    {
        if (!m_inPlace) return;
        const auto found = m_record.find(key);
        if (found == m_record.end()) return;
        const bool atCursor = found == m_cursor;
        const auto next = m_record.erase(found);
        if (atCursor) m_cursor = next;
    }

private:
    // The keys are the same shared texts every time.
    static bool sameKey(const QString &a, const QString &b)
    {
        return a.constData() == b.constData() && a.size() == b.size();
    }

    QVariantMap &m_record;
    QVariantMap::iterator m_cursor;
    bool m_inPlace = false;
};
