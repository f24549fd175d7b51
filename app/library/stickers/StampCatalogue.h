#pragma once
// The sticker catalogue as data, without files or network: reading
// "stickers-info.json", when a received catalogue is stored, the panels'
// pack order, which installed packs have an update, and the sticker file
// names. Any thread.
//
// Catalogue: {"stamps_info": {"version": text, "links": [pack record]}};
// only "stamps_info" is read. The stored copy ("stampDownLoadData") is that
// object, and its records carry the versions of the installed packs.

#include "app/library/stickers/StampModel.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class StampCatalogue {
public:
    StampCatalogue() = delete;

    // The "stamps_info" object of a catalogue body; nothing when the body
    // is not a JSON object holding one.
    static std::optional<QVariantMap> stampsInfo(const QByteArray &body);

    // Whether a received catalogue replaces the stored one: nothing stored
    // yet, or its "version" differs as text.
    static bool needsStoring(const QVariant &stored, const QVariantMap &received);

    // The catalogue to store: the received one, except that the record of
    // an installed pack keeps the "version" the stored copy had for it (the
    // version on disk), so the update check that follows fetches it.
    static QVariantMap withInstalledVersions(QVariantMap received, const QVariantMap &stored,
                                             const std::function<bool(const QString &iden)> &isInstalled);

    // The identifiers the panels show first, in this order.
    static const QStringList &fixedOrder();
    // The packs in the panels' order: those of the fixed order by it, then
    // the rest in their order (stable).
    static void sortPacks(QList<std::shared_ptr<StampModel>> &packs);

    // The packs made from catalogue records whose version differs from
    // their record in the stored "links"; each gets `index` set to that
    // record's position. A pack is listed once.
    static QList<std::shared_ptr<StampModel>> packsWithUpdates(const QList<std::shared_ptr<StampModel>> &packs,
                                                               const QVariantList &storedLinks);
    // The stored catalogue with the record of `iden` (at `index` when it is
    // there, else the first) set to `version`.
    static QVariantMap withPackVersion(QVariantMap stored, const QString &iden, qint64 index, const QString &version);

    // An identifier that may name a folder: a plain name not starting with ".".
    static bool isUsableIden(const QString &iden);

    // Sticker numbers as file names write them: 1 -> "01", 10 -> "10".
    static QString stickerNumber(qint64 number);
    // "<iden>-<number>.<extension>".
    static QString stickerFileName(const QString &iden, qint64 number, const QString &extension);
};
