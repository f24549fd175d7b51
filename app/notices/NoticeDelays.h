#pragma once
// The delays of the notice client in milliseconds; tests shorten them.

struct NoticeDelays {
    int registrationMs = 100;   // before a registration is built and sent
    int newsMs = 100;           // before the news list is handed out, and before fetchRemoteNotificationWithHander
    int retryMs = 2000;         // before an error reply of the list is retried
    int openMs = 1000;          // before a notice's address is opened
};
