#pragma once
// The sticker catalogue: the ordered list of sticker packs the panels show,
// which of them are installed and where their pictures are, pack downloads
// and updates, and pack icons. One shared instance (tests make their own);
// main thread only. Transfers and unpacking run on the global pool and
// come back to the main thread.
//
// Folders (in the user's Documents folder): the pack folder "loaclStamp"
// (one folder per installed pack, named by its identifier) and the icon
// folder "stampThumbnail" (one "<iden>.pdf" per pack).
//
// fetchStampSource(), once per run: the built-in packs "expression",
// "basic" and "label" are unpacked from the resources' "stickers/<iden>.zip"
// when their folders are missing; then the catalogue is fetched from the
// setting "StaticResourceHost" + kCataloguePath. With no host nothing is
// sent and the catalogue counts as failed. A catalogue received is stored
// as "stampDownLoadData" when nothing is stored yet or its "version"
// differs (installed packs keep their stored version, so they are
// re-fetched); packs whose version differs from the stored record are
// fetched again (a failed update leaves the stored version and is retried
// at the next start); missing icons are fetched. A failed or unreadable
// catalogue falls back to the stored one, else to the packs found as
// folders. Pack archives are untrusted (StampPackUnpack), capped at
// "stickerPackMaxDownloadSize" bytes downloaded and
// "stickerPackMaxUnpackedSize" bytes unpacked.

#include "app/library/stickers/StampModel.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QStringList>
#include <QtCore/QVariantList>

#include <functional>
#include <memory>

class DownLoadOrUpLoadFileManager;

class StampManager : public QObject {
    Q_OBJECT
public:
    static const QString kStaticResourceHostKey;   // "StaticResourceHost"
    static const QString kCataloguePath;           // "/QuibletVideo/static-resource/stickers/stickers-info.json"
    static const QString kStoredCatalogueKey;      // "stampDownLoadData"
    static const QString kMaxDownloadSizeKey;      // "stickerPackMaxDownloadSize"
    static const QString kMaxUnpackedSizeKey;      // "stickerPackMaxUnpackedSize"
    static constexpr qint64 kDefaultMaxDownloadSize = 64LL * 1024 * 1024;
    static constexpr qint64 kDefaultMaxUnpackedSize = 256LL * 1024 * 1024;
    static constexpr int kMaxPackEntries = 2000;

    static StampManager *stampManager();
    // Makes the icon folder; the folders are those of the Documents folder now.
    explicit StampManager(QObject *parent = nullptr);
    ~StampManager() override;

    void fetchStampSource();
    // The pack list from the stored catalogue, else from the pack folders.
    void loadCacheStampSource();

    const QList<std::shared_ptr<StampModel>> &categories() const { return m_categories; }
    bool isLocalCacheStamp(const StampModel &pack) const;
    bool isGifCategories(const QString &iden) const;
    QStringList stampPathesWithCategoriesName(const QString &iden) const;
    QString gifPathOfCategories(const QString &iden, qint64 number) const;
    QString pngPathOfCategories(const QString &iden, qint64 number) const;
    QString headImagePathWithCategoryName(const QString &iden) const;
    static QString headImageWithCategoryName(const QString &iden);
    QString downLoadheadImagePathWithCategoryName(const QString &iden) const;

    using Callback = std::function<void()>;
    // Installs the pack at `index` of categories(). An installed pack only
    // has its paths rebuilt; an empty pack folder is downloaded again. Then
    // `success` when the pack has stickers, else `failure` (`progress` is
    // not used). Nothing happens for an index out of range.
    void downLoadStampContentDataWithIndex(qsizetype index, const Callback &progress, Callback success,
                                           Callback failure);
    static void deleteFile(const QString &path);

    QString filePath() const { return m_filePath; }
    QString downLoadStampfilePath() const { return m_iconFolder; }
    // The catalogue's address; empty while the host setting is empty.
    static QString catalogueUrl();

signals:
    // The pack list or the packs' paths changed.
    void categoriesChanged();

private:
    void fetchCatalogue();
    void receiveCatalogue(const QByteArray &body);
    void buildCategories();
    void rebuildPaths();
    void checkPackUpdates();
    void fetchPackIcons();
    // Downloads and unpacks the pack; `done(unpacked)` on the main thread.
    void installPack(const std::shared_ptr<StampModel> &pack, std::function<void(bool)> done);

    DownLoadOrUpLoadFileManager *m_downloads;
    QString m_filePath;
    QString m_iconFolder;
    QVariantList m_downLoadArray;
    QList<std::shared_ptr<StampModel>> m_categories;
    QHash<QString, QStringList> m_paths;
    QSet<QString> m_iconsInFlight;
};
