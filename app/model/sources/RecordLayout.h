#pragma once
// The fields of one kind's Source entry record, the base's and the kind's
// together, in key order (the order in which RecordWriter rewrites a record
// fastest). Made once per kind; it gathers a source's RecordState and writes
// its record from the same rows.

#include "app/model/sources/RecordField.h"
#include "app/model/sources/RecordState.h"
#include "app/model/sources/RecordWriter.h"

#include <span>
#include <vector>

class RecordLayout {
public:
    RecordLayout(std::span<const RecordField> base, std::span<const RecordField> kind);

    // Every value the record is made from, bit for bit.
    void addState(const OVSource &source, RecordState &state) const;
    // Puts every field into the record; a null text of an UnlessNullText
    // field drops its key.
    void write(const OVSource &source, RecordWriter &writer) const;

private:
    std::vector<const RecordField *> m_fields;
};
