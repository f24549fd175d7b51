/*
 * Gives cloud tiles a private temporary folder and clean shared state, and takes both down again.
 * The constructor redirects TMPDIR and then clears the process-wide placeholders, cover fetches
 * and project list; the destructor clears them in reverse and restores TMPDIR last. Store and
 * window are made when the first tile needs them, and further tiles join the same window.
 * showWindow(), and saveShot() without a widget, therefore need an earlier makeTile().
 */
#include "tests/cloud-views/CloudTileHost.h"

#include "app/cloud/CloudCoverFetches.h"
#include "app/cloud/CloudPlaceholders.h"
#include "app/model/editor/GeneralModel.h"
#include "platform/foundation/NotificationCenter.h"
#include "tests/support/TestPaths.h"

#include <QtCore/QDir>
#include <QtTest/QTest>

CloudTileHost::CloudTileHost(const QString &root) : m_tmp(root + QStringLiteral("/tmp"))
{
    QDir().mkpath(m_tmp);
    m_savedTmp = qgetenv("TMPDIR");
    // Has to come before the placeholders are reset, because their root is made in the temporary
    // folder this variable names.
    qputenv("TMPDIR", QFile::encodeName(m_tmp));
    CloudPlaceholders::shared().reset();
    CloudCoverFetches::shared().newListing();
    GeneralModel::shared().setCloudProjects({});
}

CloudTileHost::~CloudTileHost()
{
    // The observers go first, since they write to counters this object owns. The window follows
    // before the store, because its tiles were built on a reference to that store.
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    window.reset();
    store.reset();
    GeneralModel::shared().setCloudProjects({});
    CloudCoverFetches::shared().newListing();
    CloudPlaceholders::shared().reset();
    qputenv("TMPDIR", m_savedTmp);
}

OVQuibletManager &CloudTileHost::startStore()
{
    store = std::make_unique<OVQuibletManager>();
    return *store;
}

// The window owns the tile, so the caller must not delete it.
CloudFileItem *CloudTileHost::makeTile(OVServer &server, const QVariantMap &record)
{
    if (!store) startStore();
    if (!window) {
        window = std::make_unique<QWidget>();
        QPalette dark = window->palette();
        dark.setColor(QPalette::Window, QColor(40, 40, 40));
        window->setPalette(dark);
        window->setAutoFillBackground(true);
        // Room for three tiles with gaps of 10: 3 widths + 4 * 10.
        window->resize(3 * CloudFileItem::kTileWidth + 40, CloudFileItem::kTileHeight + 20);
    }
    auto *tile = new CloudFileItem(*store, server, window.get());
    // The new tile is already a child of the window and is counted, hence the -1. The third tile
    // gets index 2 and stands at 10 + 2 * (width + 10).
    const int index = int(window->findChildren<CloudFileItem *>(Qt::FindDirectChildrenOnly).size()) - 1;
    tile->move(10 + index * (CloudFileItem::kTileWidth + 10), 10);
    tile->show();
    if (!record.isEmpty()) tile->setRepresentedObject(record);
    return tile;
}

bool CloudTileHost::showWindow()
{
    window->show();
    return QTest::qWaitForWindowExposed(window.get());
}

void CloudTileHost::saveShot(const QString &name, QWidget *widget)
{
    const QString folder = quiblet::test::outputFolder("QUIBLET_SHOTS_DIR");
    QDir().mkpath(folder);
    (widget ? widget : window.get())->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

int &CloudTileHost::countNotices(const QString &name)
{
    auto &count = m_counts[name];
    count = std::make_unique<int>(0);
    int *held = count.get();
    // The handler keeps a plain pointer to the counter, which stays valid because the destructor
    // removes the observers before the counters go.
    platform::NotificationCenter::defaultCenter().addObserver(this, name,
                                                              [held](const platform::Notification &) { ++*held; });
    return *held;
}

QVariantMap CloudTileHost::record(const QString &projectID, const QString &name, qint64 version)
{
    return {{QStringLiteral("project_id"), projectID},
            {QStringLiteral("project_name"), name},
            {QStringLiteral("version"), double(version)},
            {QStringLiteral("size"), 13107200.0},
            {QStringLiteral("project_created_at"), QStringLiteral("2023-11-14T22:15:23+0000")},
            {QStringLiteral("other_infos"), QVariantMap{{QStringLiteral("duration"), 3725}}}};
}

QStringList CloudTileHost::temporaryEntries() const
{
    // Hidden and system entries are included, so leftovers such as dot files or broken links show
    // up too. Sorting by name gives a fixed order to compare.
    return QDir(m_tmp).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

QStringList CloudTileHost::placeholderEntries() const
{
    return QDir(CloudPlaceholders::shared().root())
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}
