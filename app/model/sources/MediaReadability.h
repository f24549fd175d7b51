#pragma once
// Whether a file reads as the media its extension names: a picture by its
// header (within the picture size limits), a movie or a sound by a probe
// of its duration. Importers check it before they make a source. Main
// thread (the probes may take a moment).

#include <QtCore/QString>

// `type` is the source type the extension gives (Model::sourceTypeWithFilePath).
bool readsAsItsKind(const QString &path, qint32 type);
