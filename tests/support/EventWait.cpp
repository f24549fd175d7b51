/*
 * Alternates between testing the condition and running the event loop for up to 10 ms.
 */
#include "tests/support/EventWait.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>

namespace quiblet::test {

bool waitUntil(const std::function<bool()> &done, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!done() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Tested again so that a condition met during the last pass counts even if the deadline has
    // expired.
    return done();
}

} // namespace quiblet::test
