#pragma once
// The exact values a stored record is made from, as bytes: two states are
// equal only when every value is bit for bit the same (0.0 and -0.0 differ,
// a null text differs from an empty one). A source keeps the state of the
// record it last made, so an unchanged source hands out that record again
// instead of building it anew on every save. The bytes live on the stack
// while they fit: a save makes one state per source.

#include <QtCore/QByteArrayView>
#include <QtCore/QRectF>
#include <QtCore/QSizeF>
#include <QtCore/QString>
#include <QtCore/QVarLengthArray>


class RecordState {
public:
    RecordState &operator<<(double value) { return raw(&value, sizeof value); }
    RecordState &operator<<(float value) { return raw(&value, sizeof value); }
    RecordState &operator<<(qint64 value) { return raw(&value, sizeof value); }
    RecordState &operator<<(qint32 value) { return raw(&value, sizeof value); }
    RecordState &operator<<(bool value) { return raw(&value, sizeof value); }
    RecordState &operator<<(const QString &text)
    {
        const qint64 size = text.isNull() ? -1 : text.size();
        raw(&size, sizeof size);
        return raw(text.constData(), size_t(text.size()) * sizeof(QChar));
    }
    RecordState &operator<<(const QRectF &rect) { return *this << rect.x() << rect.y() << rect.width() << rect.height(); }
    RecordState &operator<<(const QSizeF &size) { return *this << size.width() << size.height(); }

    QByteArrayView bytes() const { return QByteArrayView(m_bytes.constData(), m_bytes.size()); }

private:
    RecordState &raw(const void *data, size_t size)
    {
        m_bytes.append(static_cast<const char *>(data), qsizetype(size));
        return *this;
    }

    QVarLengthArray<char, 512> m_bytes;
};
