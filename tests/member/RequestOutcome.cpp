/*
 * Turns an asynchronous request into a blocking call: the completion fills a shared outcome while
 * the calling thread processes events, and run() returns a copy, with completed still false if the
 * time ran out.
 */
#include "tests/member/RequestOutcome.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtCore/QDeadlineTimer>

RequestOutcome RequestOutcome::run(const std::function<void(RequestServer::Completion)> &start, int timeoutMs)
{
    // Shared with the completion, so that one arriving after the time-out still writes to live
    // memory.
    auto outcome = std::make_shared<RequestOutcome>();
    const qint64 started = QDateTime::currentMSecsSinceEpoch();
    start([outcome, started](std::shared_ptr<RSFormDataRequest> received, const platform::Error &failure) {
        outcome->completed = true;
        outcome->onMainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
        outcome->request = std::move(received);
        outcome->error = failure;
        outcome->elapsedMs = QDateTime::currentMSecsSinceEpoch() - started;
    });
    const QDeadlineTimer deadline(timeoutMs);
    while (!outcome->completed && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    return *outcome;
}
