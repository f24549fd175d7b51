#pragma once
// The keyed container of the archived form of a source and its parameter
// record (the in-app drag of a media-library row). Values are kept as
// property-list types only: geometry as its text forms, colours as
// "#RRGGBBAA", fonts as {"name", "size"}, nested records as dictionaries.
//
// Decoding is strict: a key that is present with a value of the wrong kind
// marks the coder failed (isValid() false) and reads as absent, so a
// damaged record is refused as a whole by its reader.

#include <QtCore/QPointF>
#include <QtCore/QRectF>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtCore/QVariantList>
#include <QtCore/QVariantMap>
#include <QtGui/QColor>
#include <QtGui/QFont>

#include <optional>

class SourceCoder {
public:
    SourceCoder() = default;
    explicit SourceCoder(QVariantMap values);

    const QVariantMap &values() const { return m_values; }

    void encodeString(const QString &key, const QString &value);
    void encodeInteger(const QString &key, qint64 value);
    void encodeDouble(const QString &key, double value);
    void encodeBool(const QString &key, bool value);
    void encodePoint(const QString &key, const QPointF &value);
    void encodeRect(const QString &key, const QRectF &value);
    void encodeColor(const QString &key, const QColor &value);
    void encodeFont(const QString &key, const QFont &value);
    // A keyframe list; "point" values travel as point texts.
    void encodeKeyFrames(const QString &key, const QVariantList &records);
    void encodeCoder(const QString &key, const SourceCoder &nested);

    bool containsValueForKey(const QString &key) const { return m_values.contains(key); }

    // Absent (or of the wrong kind): nullopt.
    std::optional<QString> decodeString(const QString &key) const;
    std::optional<qint64> decodeInteger(const QString &key) const;
    std::optional<double> decodeDouble(const QString &key) const;
    std::optional<bool> decodeBool(const QString &key) const;
    std::optional<QPointF> decodePoint(const QString &key) const;
    std::optional<QRectF> decodeRect(const QString &key) const;
    std::optional<QColor> decodeColor(const QString &key) const;
    std::optional<QFont> decodeFont(const QString &key) const;
    // Records with "point" back as point values; each record must be a
    // dictionary with a numeric "time".
    std::optional<QVariantList> decodeKeyFrames(const QString &key) const;
    std::optional<SourceCoder> decodeCoder(const QString &key) const;

    // False once any present value had the wrong kind.
    bool isValid() const { return m_valid; }
    void markInvalid() const { m_valid = false; }

private:
    QVariant valueOfType(const QString &key, int typeId) const;

    QVariantMap m_values;
    mutable bool m_valid = true;
};
