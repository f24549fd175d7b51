#pragma once
// One stored value of a Source entry record: its key and how a source gives
// it. Each kind keeps one table of these beside the base's; the record, its
// state (RecordState) and its in-place rewrite (RecordWriter) all walk the
// tables (RecordLayout), so a stored value is named in exactly one place.

#include <QtCore/QRectF>
#include <QtCore/QSizeF>
#include <QtCore/QString>

#include <variant>

class OVSource;

// A value as the record keeps it: a number, a whole number (64 bits), a
// flag, a text, or a frame or size (written as its geometry text).
using RecordValue = std::variant<double, qint64, bool, QString, QRectF, QSizeF>;

struct RecordField {
    // Whether a null text leaves the key out of the record; every other
    // value, an empty text included, is always written.
    enum Presence : bool { Always = false, UnlessNullText = true };

    const QString *key;
    RecordValue (*value)(const OVSource &source);
    Presence presence = Always;
};
