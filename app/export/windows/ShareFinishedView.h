#pragma once
// The result panel after an export or a share: success or failure, where
// the video went, "Go Over Again" and "Open Video". The video opens only
// from a file URL of an existing local file or an https address. Main
// thread.

#include <QtCore/QUrl>
#include <QtCore/QVariantMap>
#include <QtWidgets/QWidget>

#include <functional>

class QLabel;
class QPushButton;

class ShareFinishedView : public QWidget {
    Q_OBJECT

public:
    explicit ShareFinishedView(QWidget *parent = nullptr);

    // {"isSuccess": bool, "platform": "Local" or the site, "url": address}
    void setInfo(const QVariantMap &info);
    QVariantMap info() const { return m_info; }
    void setContinueHandler(std::function<void()> handler) { m_continueHandler = std::move(handler); }
    // Opens the video; replaceable for tests (the desktop's opener by default).
    void setUrlOpener(std::function<bool(const QUrl &)> opener) { m_urlOpener = std::move(opener); }

    void pressedDefaultButton();
    void pressedOtherButton();

    // The address "Open Video" may open; empty when none may be.
    static QUrl openableUrl(const QVariant &url);

    QLabel *titleLabel() const { return m_titleLabel; }
    QLabel *descriLabel() const { return m_descriLabel; }
    QPushButton *defaultBtn() const { return m_defaultBtn; }
    QPushButton *otherBtn() const { return m_otherBtn; }

private:
    QVariantMap m_info;
    std::function<void()> m_continueHandler;
    std::function<bool(const QUrl &)> m_urlOpener;
    QLabel *m_iconView = nullptr;
    QLabel *m_titleLabel = nullptr;
    QLabel *m_descriLabel = nullptr;
    QPushButton *m_defaultBtn = nullptr;
    QPushButton *m_otherBtn = nullptr;
};
