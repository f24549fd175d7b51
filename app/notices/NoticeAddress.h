#pragma once
// Which addresses a notice may open, and where the notice client may send
// what it knows about the device and the member.

#include <QtCore/QString>
#include <QtCore/QUrl>

class NoticeAddress {
public:
    NoticeAddress() = delete;

    // The web address a notice's text stands for: http and https addresses
    // as they are, a text without a scheme ("www.example.com/x",
    // "example.com:8080") with "https://" in front. Every other scheme
    // (file:, mailto:, custom program schemes), and addresses without a
    // host, give an invalid URL: nothing is opened for them.
    static QUrl webAddress(const QString &text);

    // Opens webAddress(text) with the desktop's handler for web addresses;
    // false when the text is refused or the handler fails.
    static bool open(const QString &text);

    // Whether a request carrying the device's or member's tokens may go to
    // `url`: https, or http to this machine only.
    static bool maySend(const QString &url);
};
