/*
 * Turns catalogue JSON into variant maps and works on those maps and on shared pack objects,
 * keeping no state of its own. The functions that take a catalogue by value return a changed copy,
 * so storing the result is up to the caller. The sorting and update functions instead change what
 * they are given: the list order in one, the packs' index in the other. That index later serves as
 * a hint for finding the record whose version is to be set.
 */
#include "app/library/stickers/StampCatalogue.h"

#include "platform/foundation/ZipArchive.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <algorithm>

namespace {

const QString kStampsInfo = QStringLiteral("stamps_info");
const QString kVersion = QStringLiteral("version");
const QString kLinks = QStringLiteral("links");
const QString kIden = QStringLiteral("iden");

} // namespace

std::optional<QVariantMap> StampCatalogue::stampsInfo(const QByteArray &body)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    // A body that does not parse gives a null document, which is not an object either, so both
    // cases end here.
    if (!document.isObject()) return std::nullopt;
    const QJsonValue info = document.object().value(kStampsInfo);
    if (!info.isObject()) return std::nullopt;
    return info.toObject().toVariantMap();
}

bool StampCatalogue::needsStoring(const QVariant &stored, const QVariantMap &received)
{
    // A missing or non-map value converts to an empty map, which counts as nothing stored.
    const QVariantMap map = stored.toMap();
    if (!map.contains(kVersion)) return true;
    // Any difference counts, an older version too; the number 2 and the text "2" are equal here.
    return map.value(kVersion).toString() != received.value(kVersion).toString();
}

// With "basic" installed and stored at 3 but received at 5, the result says 3. A pack made from
// the received record still says 5, and packsWithUpdates sees the difference.
QVariantMap StampCatalogue::withInstalledVersions(QVariantMap received, const QVariantMap &stored,
                                                  const std::function<bool(const QString &iden)> &isInstalled)
{
    QHash<QString, QVariant> storedVersions;
    for (const QVariant &record : stored.value(kLinks).toList()) {
        const QVariantMap map = record.toMap();
        const QString iden = map.value(kIden).toString();
        // The first of several records with the same identifier wins, matching the search in
        // withPackVersion.
        if (!storedVersions.contains(iden)) storedVersions.insert(iden, map.value(kVersion));
    }
    QVariantList links = received.value(kLinks).toList();
    for (QVariant &record : links) {
        QVariantMap map = record.toMap();
        const QString iden = map.value(kIden).toString();
        // The identifier is checked before the callback runs, so isInstalled is never asked about
        // one that could not name a folder.
        if (!storedVersions.contains(iden) || !isUsableIden(iden) || !isInstalled(iden)) continue;
        map.insert(kVersion, storedVersions.value(iden));
        // toMap returned a copy, so the changed map has to be put back into the list.
        record = map;
    }
    // A catalogue received without links stays without them instead of gaining an empty list.
    if (received.contains(kLinks)) received.insert(kLinks, links);
    return received;
}

const QStringList &StampCatalogue::fixedOrder()
{
    static const QStringList order{
        QStringLiteral("expression"), QStringLiteral("basic"),     QStringLiteral("label"),
        QStringLiteral("sound"),      QStringLiteral("brand"),     QStringLiteral("emotion"),
        QStringLiteral("valentine"),  QStringLiteral("halloween"), QStringLiteral("xmas"),
        QStringLiteral("england"),    QStringLiteral("japan"),     QStringLiteral("other"),
    };
    return order;
}

void StampCatalogue::sortPacks(QList<std::shared_ptr<StampModel>> &packs)
{
    const auto rank = [](const std::shared_ptr<StampModel> &pack) {
        const qsizetype position = fixedOrder().indexOf(pack->iden);
        // Unlisted packs all rank 12, behind "other" at 11, and the stable sort keeps their mutual
        // order.
        return position < 0 ? fixedOrder().size() : position;
    };
    std::stable_sort(packs.begin(), packs.end(), [&](const auto &a, const auto &b) { return rank(a) < rank(b); });
}

QList<std::shared_ptr<StampModel>> StampCatalogue::packsWithUpdates(const QList<std::shared_ptr<StampModel>> &packs,
                                                                    const QVariantList &storedLinks)
{
    QList<std::shared_ptr<StampModel>> noted;
    for (qsizetype k = 0; k < storedLinks.size(); ++k) {
        const QVariantMap record = storedLinks.at(k).toMap();
        const QString iden = record.value(kIden).toString();
        const QString version = record.value(kVersion).toString();
        for (const auto &pack : packs) {
            // The containment test compares pointers, so with duplicate records a pack keeps the
            // index of the first one that differed. The result follows the stored records' order,
            // not that of the packs.
            if (!pack->fromCatalogue || pack->iden != iden || pack->version == version || noted.contains(pack))
                continue;
            pack->index = k;
            noted.append(pack);
        }
    }
    return noted;
}

QVariantMap StampCatalogue::withPackVersion(QVariantMap stored, const QString &iden, qint64 index,
                                            const QString &version)
{
    QVariantList links = stored.value(kLinks).toList();
    qsizetype at = -1;
    // The index is only a hint: it is used if it is in range and the record there still has this
    // identifier, since the list may have changed since it was noted.
    if (index >= 0 && index < links.size() && links.at(index).toMap().value(kIden).toString() == iden) at = index;
    for (qsizetype k = 0; at < 0 && k < links.size(); ++k) {
        if (links.at(k).toMap().value(kIden).toString() == iden) at = k;
    }
    // An unknown identifier leaves the catalogue as it was; no record is added.
    if (at < 0) return stored;
    QVariantMap record = links.at(at).toMap();
    record.insert(kVersion, version);
    links[at] = record;
    stored.insert(kLinks, links);
    return stored;
}

bool StampCatalogue::isUsableIden(const QString &iden)
{
    return platform::ZipArchive::isPlainFileName(iden) && !iden.startsWith(QLatin1Char('.'));
}

QString StampCatalogue::stickerNumber(qint64 number)
{
    const QString text = QString::number(number);
    // Only 0 to 9 are padded, so 0 gives "00" while -1 stays "-1".
    return number >= 0 && number <= 9 ? QLatin1Char('0') + text : text;
}

QString StampCatalogue::stickerFileName(const QString &iden, qint64 number, const QString &extension)
{
    return iden + QLatin1Char('-') + stickerNumber(number) + QLatin1Char('.') + extension;
}
