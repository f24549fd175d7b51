#pragma once
// One sticker pack as the panels show it: the fields of its catalogue
// record (strings as the catalogue gives them), or only the identifier for
// a pack known from its folder alone. Main thread; the manager and the
// panels share it.

#include <QtCore/QString>
#include <QtCore/QVariantMap>

struct StampModel {
    // "iden": the pack's identifier, also its folder and archive name.
    QString iden;
    QString version;     // "version"
    QString imageFormat; // "image-format": "gif" for a motion pack
    QString imageNums;   // "image-nums", unchanged
    QVariantMap sampleLink; // "sample-link": sample animations by device ("ipad")
    QString iconLink;    // "icon-link-mac"
    QString ziplink;     // "zip-link"
    QVariantMap titleDic; // "title": by language ("en", "zh-cn", "zh-tw")

    // While an update is pending, the position of its record in the stored
    // catalogue's "links".
    qint64 index = 0;
    // True while a download the panels asked for runs.
    bool isDownloading = false;
    // Made from a catalogue record (packs known from folders alone take no
    // part in updates).
    bool fromCatalogue = false;

    static StampModel fromRecord(const QVariantMap &record);
    static StampModel fromFolder(const QString &iden);
};
