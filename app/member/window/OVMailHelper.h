#pragma once
// New mail for the user's own mail client: one mailto: URL (RFC 6068:
// recipient in the path, subject and body percent-encoded UTF-8, "%20" for
// spaces) opened by the desktop. Nothing is sent and nothing is attached:
// files named for a message stay out of it and their folder is opened, so
// the user attaches what they choose. When nothing can open the URL, an
// alert shows the support address. Main thread.

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUrl>

#include <functional>

class OVMailHelper {
public:
    OVMailHelper() = delete;

    static void newEmailWithContacts(const QString &address, const QString &subject);
    // A new mail to the support address: "Quiblet - <version>;Cloud Service
    // Report;System version:<major>.<minor>.<patch>".
    static void newCloudServiceReport();
    static void sendEmailWithMail(const QString &address, const QString &subject, const QString &body,
                                  const QStringList &attachments);
    static void sendEmailWithSubject(const QString &subject, const QString &body, const QStringList &attachments);
    // The subject is the files' names joined by three spaces.
    static void sendFileWithPaths(const QStringList &paths);

    // The mailto: URL of a message.
    static QUrl mailUrl(const QString &address, const QString &subject, const QString &body = QString());
    // Opens URLs (the desktop's opener by default); replaceable for tests.
    static void setOpener(std::function<bool(const QUrl &)> opener);

private:
    static void open(const QString &address, const QString &subject, const QString &body, const QStringList &attachments);
};
