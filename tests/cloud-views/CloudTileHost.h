#pragma once
// Cloud project tiles on a store of their own in a window on the display,
// for fixtures with a signed-in member: a private temporary folder (the
// placeholders' root is made there), an empty cloud project list and cover
// listing, and helpers for records, notices and screenshots.

#include "app/cloud/views/CloudFileItem.h"
#include "app/member/OVServer.h"
#include "app/model/store/OVQuibletManager.h"

#include <QtCore/QStringList>
#include <QtCore/QVariantMap>

#include <memory>

class CloudTileHost {
public:
    // `root` holds the temporary folder "tmp".
    explicit CloudTileHost(const QString &root);
    ~CloudTileHost();

    // The store reading the projects folder as it is now.
    OVQuibletManager &startStore();
    // A tile in the window, bound to `record` when it is not empty.
    CloudFileItem *makeTile(OVServer &server, const QVariantMap &record = {});
    bool showWindow();
    void saveShot(const QString &name, QWidget *widget = nullptr);
    // Counts the notices of that name from now on.
    int &countNotices(const QString &name);

    static QVariantMap record(const QString &projectID, const QString &name, qint64 version = 1700000123);
    // The entries of the temporary folder and of the placeholders' root.
    QStringList temporaryEntries() const;
    QStringList placeholderEntries() const;
    QString temporaryFolder() const { return m_tmp; }

    std::unique_ptr<OVQuibletManager> store;
    std::unique_ptr<QWidget> window;

private:
    QString m_tmp;
    QByteArray m_savedTmp;
    std::map<QString, std::unique_ptr<int>> m_counts;
};
