#pragma once
// A notice client against the scripted service in its notice mode, with
// short delays, an empty cache and fresh notice user defaults per test.

#include "app/notices/OVNotificationCenter.h"

#include "tests/support/FakeService.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace quiblet::test {

// Runs the event loop until `done` answers true or `timeoutMs` passed.
bool waitUntil(const std::function<bool()> &done, int timeoutMs = 10000);
// Runs the event loop for `milliseconds`.
void spin(int milliseconds);

class NoticeServiceFixture : public testing::Test {
protected:
    static constexpr int kRetryMs = 60;

    void SetUp() override;
    void TearDown() override;

    // The requests that arrived at `path` (below the service's root).
    QJsonArray arrived(const QString &method, const QString &path);
    // Waits until `count` requests arrived at `path`.
    QJsonArray waitFor(const QString &method, const QString &path, int count = 1);
    // Replies to GET `path` with the JSON text.
    void replyList(const QString &path, const QByteArray &json, int times = -1);

    std::unique_ptr<FakeService> m_service;
    std::unique_ptr<OVNotificationCenter> m_center;
};

QVariantMap notice(const QString &id, const QString &action = QStringLiteral("openview"),
                   const QString &parameter = QStringLiteral("cloud-reg"));

} // namespace quiblet::test
