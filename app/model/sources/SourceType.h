#pragma once
// The source types: the "type" of a Source entry record and the
// `sourceType` of a record. OVSource brings the names into its own scope
// (OVSource::TypeVideo ...); helpers that must not know the records use
// them from here.

#include <QtCore/QtGlobal>

namespace SourceType {
enum Value : qint32 { TypeOther = 0, TypeVideo = 1, TypePicture = 2, TypeAudio = 3, TypeText = 4 };
} // namespace SourceType
