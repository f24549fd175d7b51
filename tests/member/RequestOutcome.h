#pragma once
// Starts one request of the request helper and runs the event loop until its
// completion has run (or a time-out passed), keeping what it received.

#include "app/member/RequestServer.h"

#include <QtCore/QThread>

#include <functional>
#include <memory>

struct RequestOutcome {
    bool completed = false;
    bool onMainThread = false;
    std::shared_ptr<RSFormDataRequest> request;
    platform::Error error;
    qint64 elapsedMs = 0;

    // `start` is given the completion to pass to the helper.
    static RequestOutcome run(const std::function<void(RequestServer::Completion)> &start, int timeoutMs = 15000);
};
