/*
 * Compares the calling thread with the one the application object belongs to, and ends the program
 * through qFatal on a mismatch.
 */
#include "platform/foundation/MainThread.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QThread>

namespace platform {

bool isMainThread()
{
    const QCoreApplication *application = QCoreApplication::instance();
    return !application || QThread::currentThread() == application->thread();
}

void assertMainThread(const char *who)
{
    if (!isMainThread()) qFatal("%s is used off the main thread", who);
}

} // namespace platform
