/*
 * Stands in for real clip media with fixed answers: every video lasts 2 seconds and measures 64 by
 * 36, and every extraction writes the same bytes. Results arrive through a zero timer, so a caller
 * gets them from the event loop and not inside its own call. In the Held mode frame requests are
 * stored instead and wait for releaseFrames.
 */
#include "tests/cloud-sync/ScriptedClipMedia.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QTimer>

QByteArray ScriptedClipMedia::sound() { return QByteArray("extracted sound ").repeated(200); }

QImage ScriptedClipMedia::frame()
{
    QImage image(64, 36, QImage::Format_RGB32);
    image.fill(Qt::darkMagenta);
    return image;
}

double ScriptedClipMedia::videoDuration(const QString &) { return 2.0; }

QSizeF ScriptedClipMedia::videoDisplaySize(const QString &) { return {64, 36}; }

void ScriptedClipMedia::videoFrameImage(const QString &, double, const QSize &, QObject *context,
                                        std::function<void(QImage)> done)
{
    if (m_frames == Frames::Held) {
        m_held.emplace_back(context, std::move(done));
        return;
    }
    QTimer::singleShot(0, context ? context : QCoreApplication::instance(), [done = std::move(done)] { done(frame()); });
}

void ScriptedClipMedia::extractAudio(const QString &, const QString &exportPath, QObject *context,
                                     std::function<void()> finished)
{
    QFile file(exportPath);
    if (file.open(QIODevice::WriteOnly)) file.write(sound());
    file.close();
    // Called without a context by the clips themselves.
    if (finished) QTimer::singleShot(0, context ? context : QCoreApplication::instance(), std::move(finished));
}

void ScriptedClipMedia::releaseFrames()
{
    // The list is emptied before the first callback runs, so a callback that asks for another
    // frame adds to a new list and not to the one being walked. Requests with a null context are
    // dropped.
    for (auto &[context, done] : std::exchange(m_held, {})) {
        if (context) done(frame());
    }
}
