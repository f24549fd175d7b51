/*
 * Fills a file from a seeded generator, one 1 MiB block at a time.
 */
#include "bench/cloud/RandomFile.h"

#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtCore/QRandomGenerator>

#include <algorithm>

void writeRandomFile(const QString &path, qint64 size, quint32 seed)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return;
    QRandomGenerator generator(seed);
    QByteArray block(1 << 20, Qt::Uninitialized);
    for (qint64 written = 0; written < size; written += block.size()) {
        generator.fillRange(reinterpret_cast<quint32 *>(block.data()), block.size() / 4);
        // The last write is cut to what is left: an 8 KiB file takes 8192 bytes of its block.
        file.write(block.constData(), std::min<qint64>(block.size(), size - written));
    }
}
