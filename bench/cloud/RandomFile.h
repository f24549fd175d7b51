#pragma once
// Files of random bytes for the cloud benchmarks (digests cannot shortcut
// them).

#include <QtCore/QString>
#include <QtCore/QtGlobal>

// Writes `size` random bytes drawn from `seed` to `path`; nothing when the
// file cannot be opened.
void writeRandomFile(const QString &path, qint64 size, quint32 seed);
