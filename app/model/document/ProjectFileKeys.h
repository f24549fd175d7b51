#pragma once
// The keys of the project file "quiblet.plist" that the document reads and
// writes, and the file's name; one place for the reader and the writer.

#include <QtCore/QString>

namespace ProjectFileKeys {

inline const QString kProjectFileName = QStringLiteral("quiblet.plist");
inline const QString kSources = QStringLiteral("sources");
inline const QString kOrbits = QStringLiteral("orbits");
inline const QString kFrameRate = QStringLiteral("frameRate");
inline const QString kVideoCreatSizeType = QStringLiteral("videoCreatSizeType");
inline const QString kVideoSize = QStringLiteral("videoSize");
inline const QString kScale = QStringLiteral("scale");
inline const QString kBackgroundColor = QStringLiteral("backgroundColor");
inline const QString kPlayDuration = QStringLiteral("playDuration");
inline const QString kProjectId = QStringLiteral("projectId");
inline const QString kModifiedVersion = QStringLiteral("modifiedVersion");
inline const QString kSourcesLibrary = QStringLiteral("sourcesLibrary");

} // namespace ProjectFileKeys
