#pragma once
// Stands in for the desktop's URL handlers: records every address that
// QDesktopServices::openUrl hands to one of the schemes it is registered
// for, so tests see exactly what a notice opened.

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QStringList>
#include <QtCore/QUrl>

namespace quiblet::test {

class UrlRecorder : public QObject {
    Q_OBJECT
public:
    // Registers for http, https and schemes a notice must never reach.
    UrlRecorder();
    ~UrlRecorder() override;

    QStringList opened() const { return m_opened; }
    void clear() { m_opened.clear(); }

public slots:
    void open(const QUrl &url) { m_opened << url.toString(); }

private:
    QStringList m_schemes;
    QStringList m_opened;
};

} // namespace quiblet::test
