/*
 * Keeps the list of sticker packs and the sticker files of each, and installs packs into the pack
 * folder. fetchStampSource starts the chain: built-in packs are unpacked, then the catalogue is
 * fetched, or the stored one used, then the list is built and the paths are read. Packs are
 * downloaded and unpacked through installPack, for updates and user downloads alike. Whether a
 * pack is installed is answered from the cached m_paths, so rebuildPaths must follow a change in
 * the pack folder. File work on archives runs on the pool with copied values, while the members
 * are changed on the main thread.
 */
#include "app/library/stickers/StampManager.h"

#include "app/library/stickers/DownLoadOrUpLoadFileManager.h"
#include "app/library/stickers/StampCatalogue.h"
#include "app/library/stickers/StampIconFetch.h"
#include "app/library/stickers/StampPackFolder.h"
#include "app/library/stickers/StampPackUnpack.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/MainThread.h"
#include "platform/foundation/StandardFolders.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/SimpleHTTPClient.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

const QString StampManager::kStaticResourceHostKey = QStringLiteral("StaticResourceHost");
const QString StampManager::kCataloguePath = QStringLiteral("/QuibletVideo/static-resource/stickers/stickers-info.json");
const QString StampManager::kStoredCatalogueKey = QStringLiteral("stampDownLoadData");
const QString StampManager::kMaxDownloadSizeKey = QStringLiteral("stickerPackMaxDownloadSize");
const QString StampManager::kMaxUnpackedSizeKey = QStringLiteral("stickerPackMaxUnpackedSize");

namespace {

const QString kIconFolderName = QStringLiteral("stampThumbnail");
const QString kLinks = QStringLiteral("links");
const QStringList kBuiltInPacks{QStringLiteral("expression"), QStringLiteral("basic"), QStringLiteral("label")};

// A byte limit from the user defaults; anything but a positive number
// keeps the default.
qint64 byteLimit(const QString &key, qint64 fallback)
{
    // A missing key or text that is no number leaves ok false; 0 and -5 convert but fail the
    // second test. All of them give the fallback.
    bool ok = false;
    const qint64 value = platform::UserDefaults::standard().objectForKey(key).toLongLong(&ok);
    return ok && value > 0 ? value : fallback;
}

// Read anew for each installation, so a changed user default applies from the next one.
StampPackUnpack::Limits unpackLimits()
{
    StampPackUnpack::Limits limits;
    limits.maxUnpackedBytes = byteLimit(StampManager::kMaxUnpackedSizeKey, StampManager::kDefaultMaxUnpackedSize);
    limits.maxEntries = StampManager::kMaxPackEntries;
    return limits;
}

QVariantMap storedCatalogue()
{
    return platform::UserDefaults::standard().objectForKey(StampManager::kStoredCatalogueKey).toMap();
}

} // namespace

// Created on first use and never deleted, so it stays valid until the program ends.
StampManager *StampManager::stampManager()
{
    platform::assertMainThread("StampManager::stampManager");
    static auto *instance = new StampManager();
    return instance;
}

StampManager::StampManager(QObject *parent)
    : QObject(parent), m_downloads(DownLoadOrUpLoadFileManager::getInstance()),
      m_filePath(DownLoadOrUpLoadFileManager::setPathOfDocumentsByFileCreated()),
      m_iconFolder(platform::StandardFolders::documentsDirectory() + QLatin1Char('/') + kIconFolderName)
{
    QDir().mkpath(m_iconFolder);
}

StampManager::~StampManager() = default;

// Trailing slashes go because the catalogue path begins with one: "host//" becomes "host". An
// empty result makes fetchCatalogue use the stored catalogue.
QString StampManager::catalogueUrl()
{
    QString host = platform::UserDefaults::standard().stringForKey(kStaticResourceHostKey).trimmed();
    if (host.isEmpty()) return {};
    while (host.endsWith(QLatin1Char('/'))) host.chop(1);
    return host + kCataloguePath;
}

void StampManager::fetchStampSource()
{
    QHash<QString, QString> archives;
    for (const QString &iden : kBuiltInPacks) {
        const QString archive = platform::StandardFolders::resourcePath(QStringLiteral("stickers/") + iden
                                                                        + QStringLiteral(".zip"));
        if (QFileInfo(archive).isFile()) archives.insert(iden, archive);
    }
    // Copied so that the pool task does not touch the manager's members.
    const QString packFolder = m_filePath;
    const StampPackUnpack::Limits limits = unpackLimits();
    platform::dispatchGlobalThenMain(
        this,
        [archives, packFolder, limits] {
            for (auto it = archives.cbegin(); it != archives.cend(); ++it) {
                // A folder that exists is left alone, so a pack updated since is not replaced by
                // the built-in one.
                if (QFileInfo::exists(packFolder + QLatin1Char('/') + it.key())) continue;
                StampPackUnpack::unpack(it.value(), packFolder, it.key(), limits);
            }
            // The result is not used: the catalogue is fetched even if an archive could not be
            // unpacked.
            return true;
        },
        [this](bool) { fetchCatalogue(); });
}

void StampManager::fetchCatalogue()
{
    const QString url = catalogueUrl();
    if (url.isEmpty()) return loadCacheStampSource();
    platform::net::SimpleHTTPClient::GET(
        this, url, {}, {}, [this](const QByteArray &body) { receiveCatalogue(body); },
        [this](const platform::Error &) { loadCacheStampSource(); });
}

// An unreadable body falls back to the stored catalogue. Otherwise the order matters: storing
// comes before checkPackUpdates, which reads the stored catalogue back, and building comes before
// the update and icon steps, which walk m_categories.
void StampManager::receiveCatalogue(const QByteArray &body)
{
    const std::optional<QVariantMap> info = StampCatalogue::stampsInfo(body);
    if (!info) return loadCacheStampSource();
    const QVariant stored = platform::UserDefaults::standard().objectForKey(kStoredCatalogueKey);
    if (StampCatalogue::needsStoring(stored, *info)) {
        const QString packFolder = m_filePath;
        // A pack counts as installed here when its folder yields at least one sticker path.
        const QVariantMap toStore = StampCatalogue::withInstalledVersions(*info, stored.toMap(), [&](const QString &iden) {
            return !StampPackFolder::stickerPaths(packFolder, iden).isEmpty();
        });
        platform::UserDefaults::standard().setObject(kStoredCatalogueKey, toStore);
    }
    // Taken from the reply and not from the stored copy, so the packs carry the versions just
    // received, to be compared with the stored ones.
    m_downLoadArray = info->value(kLinks).toList();
    buildCategories();
    checkPackUpdates();
    fetchPackIcons();
}

// The path without a usable reply: the list is built, but neither updates nor icons are fetched.
void StampManager::loadCacheStampSource()
{
    m_downLoadArray.clear();
    const QVariantMap stored = storedCatalogue();
    if (!stored.isEmpty()) m_downLoadArray = stored.value(kLinks).toList();
    buildCategories();
}

// Makes new pack objects each time, so packs from before must be matched by identifier and not by
// pointer. If no record is usable, the names of the folders on disk become the list.
void StampManager::buildCategories()
{
    m_categories.clear();
    for (const QVariant &record : m_downLoadArray) {
        auto pack = std::make_shared<StampModel>(StampModel::fromRecord(record.toMap()));
        // The identifier becomes part of folder and file names, so an unusable one drops the
        // record.
        if (StampCatalogue::isUsableIden(pack->iden)) m_categories.append(pack);
    }
    QFile::remove(m_filePath + QStringLiteral("/.DS_Store"));
    if (m_categories.isEmpty()) {
        for (const QString &name : StampPackFolder::folderPackNames(m_filePath))
            m_categories.append(std::make_shared<StampModel>(StampModel::fromFolder(name)));
    }
    // Sorting comes first because rebuildPaths emits categoriesChanged, and listeners should find
    // the final order.
    StampCatalogue::sortPacks(m_categories);
    rebuildPaths();
}

// Reads the sticker files of the listed packs from disk again; a pack not in the list has no
// paths.
void StampManager::rebuildPaths()
{
    m_paths.clear();
    for (const auto &pack : m_categories) m_paths.insert(pack->iden, StampPackFolder::stickerPaths(m_filePath, pack->iden));
    emit categoriesChanged();
}

void StampManager::checkPackUpdates()
{
    const QVariantList storedLinks = storedCatalogue().value(kLinks).toList();
    for (const auto &pack : StampCatalogue::packsWithUpdates(m_categories, storedLinks)) {
        // Only packs with a folder are updated; the others wait until the user downloads them.
        if (!QFileInfo(m_filePath + QLatin1Char('/') + pack->iden).isDir()) continue;
        const QString iden = pack->iden;
        const QString version = pack->version;
        const qint64 index = pack->index;
        installPack(pack, [this, iden, version, index](bool unpacked) {
            if (unpacked) {
                // The version is recorded only after a successful unpack, so a failed update does
                // not pass for done. The stored catalogue is read again here, so that updates
                // finishing one after another keep each other's versions.
                platform::UserDefaults::standard().setObject(
                    kStoredCatalogueKey, StampCatalogue::withPackVersion(storedCatalogue(), iden, index, version));
            }
            rebuildPaths();
        });
    }
}

void StampManager::fetchPackIcons()
{
    for (const auto &pack : std::as_const(m_categories)) {
        const QString iden = pack->iden;
        const QString path = downLoadheadImagePathWithCategoryName(iden);
        // The in-flight set stops a second transfer of the same icon if the catalogue arrives
        // again before the first ends.
        if (pack->iconLink.isEmpty() || QFileInfo::exists(path) || m_iconsInFlight.contains(iden)) continue;
        m_iconsInFlight.insert(iden);
        // The mark is removed on success and failure alike, so a failed icon can be tried again.
        StampIconFetch::fetch(this, pack->iconLink, path, [this, iden](bool) { m_iconsInFlight.remove(iden); });
    }
}

// Downloads the archive, then unpacks it on the pool. `done` gets false for an empty link or a
// failed download, otherwise the result of the unpacking. With an empty link it runs before this
// method returns.
void StampManager::installPack(const std::shared_ptr<StampModel> &pack, std::function<void(bool)> done)
{
    if (pack->ziplink.isEmpty()) return done(false);
    const QString iden = pack->iden;
    const QString packFolder = m_filePath;
    const StampPackUnpack::Limits limits = unpackLimits();
    m_downloads->downloadFileWithOption(
        this, pack->ziplink, iden + QStringLiteral(".zip"), byteLimit(kMaxDownloadSizeKey, kDefaultMaxDownloadSize),
        [this, iden, packFolder, limits, done](const QString &archive, const QString &) {
            platform::dispatchGlobalThenMain(
                this,
                [archive, packFolder, iden, limits] {
                    const platform::Error error = StampPackUnpack::unpack(archive, packFolder, iden, limits);
                    // The archive is removed whether or not it could be unpacked.
                    QFile::remove(archive);
                    return error.isNull();
                },
                done);
        },
        [done](const platform::Error &) { done(false); });
}

// The index counts in categories() as it stands now. One out of range returns without calling
// either callback.
void StampManager::downLoadStampContentDataWithIndex(qsizetype index, const Callback &, Callback success,
                                                     Callback failure)
{
    if (index < 0 || index >= m_categories.size()) return;
    const std::shared_ptr<StampModel> pack = m_categories.at(index);
    pack->isDownloading = true;
    // Holds the pack itself, so the flag is reset even if the list was rebuilt meanwhile. The
    // argument is ignored: success means that the rebuilt paths hold a sticker of this pack, so an
    // archive that unpacks without one ends in failure.
    const auto finish = [this, pack, success = std::move(success), failure = std::move(failure)](bool) {
        pack->isDownloading = false;
        rebuildPaths();
        if (isLocalCacheStamp(*pack)) {
            if (success) success();
        } else if (failure) {
            failure();
        }
    };
    // Hidden files count as content too, so a folder holding only one of them is not fetched
    // again.
    const QDir folder(m_filePath + QLatin1Char('/') + pack->iden);
    // A folder already there: installed, or left empty (then fetched again);
    // a folder with files but no sticker fails.
    if (folder.exists() && !folder.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
        return platform::dispatchMain(this, [finish] { finish(true); });
    installPack(pack, finish);
}

bool StampManager::isLocalCacheStamp(const StampModel &pack) const { return !m_paths.value(pack.iden).isEmpty(); }

bool StampManager::isGifCategories(const QString &iden) const { return StampPackFolder::isMotionPack(m_filePath, iden); }

QStringList StampManager::stampPathesWithCategoriesName(const QString &iden) const { return m_paths.value(iden); }

// Only composes the path; the file may be absent, which stickerRecords tests for itself. Numbers
// start at 1.
QString StampManager::gifPathOfCategories(const QString &iden, qint64 number) const
{
    return m_filePath + QLatin1Char('/') + iden + QStringLiteral("/Gif/")
        + StampCatalogue::stickerFileName(iden, number, QStringLiteral("gif"));
}

QString StampManager::pngPathOfCategories(const QString &iden, qint64 number) const
{
    return m_filePath + QLatin1Char('/') + iden + QStringLiteral("/Thumbnail/")
        + StampCatalogue::stickerFileName(iden, number, QStringLiteral("png"));
}

// The first sticker stands for the pack, taken from whichever folder StampPackFolder names for its
// pictures.
QString StampManager::headImagePathWithCategoryName(const QString &iden) const
{
    return StampPackFolder::pictureFolder(m_filePath, iden) + QLatin1Char('/') + headImageWithCategoryName(iden);
}

QString StampManager::headImageWithCategoryName(const QString &iden)
{
    return StampCatalogue::stickerFileName(iden, 1, QStringLiteral("png"));
}

QString StampManager::downLoadheadImagePathWithCategoryName(const QString &iden) const
{
    return m_iconFolder + QLatin1Char('/') + iden + QStringLiteral(".pdf");
}

// A missing path is ignored, and a folder is not removed, as QFile::remove handles only files.
void StampManager::deleteFile(const QString &path)
{
    if (QFileInfo::exists(path)) QFile::remove(path);
}
