/*
 * Each request to write a mail is narrowed down to open(), which builds the URL with mailUrl() and
 * hands it to a replaceable opener. The opener's answer decides the rest: false leads to the alert
 * and ends the call, true leads on to the attachment folders. That opener is the one piece of
 * shared state, and it handles folders as well as mail, so a replacement set by a test receives
 * both kinds of URL.
 */
#include "app/member/window/OVMailHelper.h"

#include "app/member/window/MemberWindowSettings.h"
#include "app/shell/widgets/WarnAlert.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>
#include <QtCore/QSet>
#include <QtCore/QSysInfo>
#include <QtCore/QVersionNumber>
#include <QtGui/QDesktopServices>

namespace {

// A function-local static, so the default opener exists from the first use whatever the order of
// static initialisation. The reference lets setOpener() assign over it.
std::function<bool(const QUrl &)> &opener()
{
    static std::function<bool(const QUrl &)> made = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
    return made;
}

QByteArray encoded(const QString &text)
{
    // Unreserved characters only stay as they are; everything else, spaces
    // included, is %XX of its UTF-8 bytes.
    return QUrl::toPercentEncoding(text);
}

} // namespace

void OVMailHelper::setOpener(std::function<bool(const QUrl &)> replacement)
{
    // An empty function puts the desktop opener back, so the stored function can be called without
    // a check.
    opener() = replacement ? std::move(replacement) : [](const QUrl &url) { return QDesktopServices::openUrl(url); };
}

QUrl OVMailHelper::mailUrl(const QString &address, const QString &subject, const QString &body)
{
    // "@" is exempted to keep the address readable, while a "+" in it becomes "%2B".
    QByteArray text = "mailto:" + QUrl::toPercentEncoding(address.trimmed(), "@");
    // The first field present takes "?" and a later one "&": subject "Hi you" with body "Yes"
    // gives "?subject=Hi%20you&body=Yes", and a body alone gives "?body=Yes".
    char separator = '?';
    if (!subject.isEmpty()) {
        text += separator + QByteArray("subject=") + encoded(subject);
        separator = '&';
    }
    if (!body.isEmpty()) text += separator + QByteArray("body=") + encoded(body);
    return QUrl::fromEncoded(text, QUrl::StrictMode);
}

void OVMailHelper::open(const QString &address, const QString &subject, const QString &body,
                        const QStringList &attachments)
{
    if (!opener()(mailUrl(address, subject, body))) {
        const QString support = memberwindow::supportEmailAddress();
        WarnAlert::alertWithMessageText(QObject::tr("No mail program could be opened."), QObject::tr("OK"), QString(),
                                        QString(),
                                        support.isEmpty() ? QString() : QObject::tr("Write to %1.").arg(support),
                                        nullptr, nullptr);
        return;
    }
    // The files stay out of the message: their folders open for the user.
    QSet<QString> folders;
    // The set keeps one entry per folder: two files in one folder and a third elsewhere open two
    // windows, in no fixed order. Relative paths are resolved against the current directory first.
    for (const QString &path : attachments) folders.insert(QFileInfo(path).absolutePath());
    for (const QString &folder : folders) opener()(QUrl::fromLocalFile(folder));
}

void OVMailHelper::newCloudServiceReport()
{
    // Segments the system does not report count as 0, so "11" is written as 11.0.0 and "22.04" as
    // 22.4.0.
    const QVersionNumber system = QVersionNumber::fromString(QSysInfo::productVersion());
    const QString systemText = QStringLiteral("System version:%1.%2.%3")
                                   .arg(system.majorVersion()).arg(system.minorVersion()).arg(system.microVersion());
    const QString subject = QStringLiteral("Quiblet")
        + QCoreApplication::translate("AccountView", " - %1;Cloud Service Report;%2")
              .arg(QCoreApplication::applicationVersion(), systemText);
    newEmailWithContacts(memberwindow::supportEmailAddress(), subject);
}

void OVMailHelper::newEmailWithContacts(const QString &address, const QString &subject)
{
    open(address, subject, QString(), {});
}

void OVMailHelper::sendEmailWithMail(const QString &address, const QString &subject, const QString &body,
                                     const QStringList &attachments)
{
    open(address, subject, body, attachments);
}

void OVMailHelper::sendEmailWithSubject(const QString &subject, const QString &body, const QStringList &attachments)
{
    open(QString(), subject, body, attachments);
}

void OVMailHelper::sendFileWithPaths(const QStringList &paths)
{
    // Paths "/a/x.pdf" and "/b/y.pdf" give the subject "x.pdf   y.pdf". The full paths go along as
    // attachments only so that open() can show their folders.
    QStringList names;
    for (const QString &path : paths) names << QFileInfo(path).fileName();
    open(QString(), names.join(QStringLiteral("   ")), QString(), paths);
}
