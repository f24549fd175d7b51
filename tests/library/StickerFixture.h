#pragma once
// A sticker catalogue in a folder of its own: Documents, settings and
// resources in a temporary folder per test, the scripted service as the
// static-file host, and helpers that serve catalogues, archives and icons.

#include "app/library/stickers/StampManager.h"

#include "tests/library/support/StickerFiles.h"
#include "tests/support/FakeService.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <memory>

class StickerFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A new manager (a new start of the program) over the same folders.
    StampManager &restart();
    // fetchStampSource() and wait for its pack list.
    void fetchAndWait();
    // Waits for every transfer and unpack to end and their answers to run.
    static void settle();

    void useServiceAsHost();
    // Serves the catalogue {"stamps_info": {"version", "links"}}.
    void serveCatalogue(const QString &version, const QJsonArray &links);
    void serve(const QString &path, const QByteArray &body, const QString &contentType = QString(), int status = 200);
    // A pack record whose archive is served at "/packs/<iden>-<version>.zip".
    QJsonObject packRecord(const QString &iden, const QString &version) const;
    QString archivePath(const QString &iden, const QString &version) const;
    // The requests that reached a path.
    int requestsTo(const QString &path);

    QVariantMap stored() const;
    QStringList idens() const;
    // Installs a pack by hand (as an earlier run would have).
    void installByHand(const QString &iden, const std::map<QString, QByteArray> &files);
    QString packFolder() const { return m_documents + QStringLiteral("/loaclStamp"); }

    QTemporaryDir m_root;
    QString m_documents;
    quiblet::test::FakeService m_service;
    std::unique_ptr<StampManager> m_manager;

private:
    std::map<QByteArray, QByteArray> m_savedEnvironment;
};
