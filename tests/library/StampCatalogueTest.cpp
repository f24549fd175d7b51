// The pack list: the built-in packs without a host, the panels' order, the
// packs found as folders, the fallbacks of a catalogue that fails, and the
// sticker file names.

#include "tests/library/StickerFixture.h"

#include "platform/foundation/UserDefaults.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

using namespace stickers_test;

TEST_F(StickerFixture, WithoutHostTheBuiltInPacksAreUnpackedAndNothingIsStored)
{
    // The archives stand in for the packs shipped with the application. Each holds one red sticker
    // and a __MACOSX entry that must not reach the pack folder.
    const QString resources = m_root.filePath(QStringLiteral("resources/stickers/"));
    for (const QString iden : {"expression", "basic", "label"}) {
        ASSERT_TRUE(writeFile(resources + iden + ".zip",
                              zipBytes({{iden + "/" + iden + "-01.png", pngBytes(Qt::red)},
                                        {"__MACOSX/" + iden + "/._" + iden + "-01.png", "resource fork"}})));
    }
    // Neither a file, a hidden folder nor an archive is a pack.
    ASSERT_TRUE(writeFile(packFolder() + "/x.zip", "zip"));
    // Written straight into the pack folder; the fetch is expected to delete it, as checked below.
    ASSERT_TRUE(writeFile(packFolder() + "/.DS_Store", "finder"));
    ASSERT_TRUE(QDir().mkpath(packFolder() + "/.hidden"));

    fetchAndWait();
    EXPECT_EQ(idens(), (QStringList{"expression", "basic", "label"}));
    for (const auto &pack : m_manager->categories()) {
        SCOPED_TRACE(pack->iden.toStdString());
        EXPECT_TRUE(m_manager->isLocalCacheStamp(*pack));
        EXPECT_EQ(m_manager->stampPathesWithCategoriesName(pack->iden),
                  QStringList{packFolder() + "/" + pack->iden + "/" + pack->iden + "-01.png"});
    }
    EXPECT_FALSE(QFileInfo::exists(packFolder() + "/__MACOSX"));
    EXPECT_FALSE(QFileInfo::exists(packFolder() + "/.DS_Store"));
    // With no host there is no catalogue to keep, so the stored key must stay unset.
    EXPECT_FALSE(platform::UserDefaults::standard().objectForKey(StampManager::kStoredCatalogueKey).isValid());
    EXPECT_EQ(m_service.requests().size(), 0);

    // A built-in pack already there is left as it is.
    ASSERT_TRUE(writeFile(packFolder() + "/basic/basic-01.png", pngBytes(Qt::blue)));
    // The blue sticker replaces the red one from the archive, so a second unpacking after the
    // restart would show as a change back to red.
    restart();
    fetchAndWait();
    EXPECT_EQ(readFile(packFolder() + "/basic/basic-01.png"), pngBytes(Qt::blue));
}

TEST_F(StickerFixture, PacksFollowTheFixedOrderThenTheCatalogue)
{
    useServiceAsHost();
    struct Row {
        const char *name;
        QStringList catalogue;
        QStringList shown;
    };
    // Names in the fixed order come first, whatever their place in the catalogue, and the rest
    // keep the catalogue's order: in the first row zeta stays ahead of alpha. The last row drops
    // names that are empty, hidden or contain a path separator, as they could not serve as a plain
    // folder name.
    const Row rows[] = {
        {"fixed names first", {"zeta", "label", "other", "alpha", "basic", "expression"},
         {"expression", "basic", "label", "other", "zeta", "alpha"}},
        {"the whole fixed order", {"other", "japan", "england", "xmas", "halloween", "valentine", "emotion", "brand",
                                   "sound", "label", "basic", "expression"},
         {"expression", "basic", "label", "sound", "brand", "emotion", "valentine", "halloween", "xmas", "england",
          "japan", "other"}},
        {"unusable names are skipped", {"../up", ".hidden", "a/b", "", "new", "sound"}, {"sound", "new"}},
    };
    // A folder that no catalogue lists is no pack while the catalogue has records.
    installByHand(QStringLiteral("unlisted"), {{"unlisted-01.png", pngBytes(Qt::red)}});
    // Each row gets a version of its own, so the check on the stored version proves that this
    // row's catalogue was saved and not an earlier one.
    int version = 0;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        QJsonArray links;
        for (const QString &iden : row.catalogue) links.append(packRecord(iden, "1"));
        // Clears the previous row from the service before the new catalogue is served.
        m_service.clear();
        serveCatalogue(QString::number(++version), links);
        restart();
        fetchAndWait();
        EXPECT_EQ(idens(), row.shown);
        EXPECT_EQ(stored().value("version").toString(), QString::number(version));
    }
}

TEST_F(StickerFixture, AFailedCatalogueFallsBackToTheStoredOneElseToFolders)
{
    useServiceAsHost();
    // The only pack folder put in place by hand, and so the expected list when nothing is stored.
    installByHand(QStringLiteral("mine"), {{"mine-01.png", pngBytes(Qt::red)}});
    struct Row {
        const char *name;
        int status;
        QByteArray body;
    };
    // Each row fails at a different step: the body does not parse, stamps_info is an array instead
    // of an object, or the status is 404. The last body is well formed, so it must be refused for
    // its status alone.
    const Row rows[] = {
        {"not JSON", 200, "<html>"},
        {"no stamps_info object", 200, R"({"stamps_info": [1, 2]})"},
        {"not found", 404, R"({"stamps_info": {"version": "9", "links": []}})"},
    };
    // Lists a pack that has no folder here, so seeing sound in the result shows that the stored
    // catalogue was used and not the folders.
    const QVariantMap storedCatalogue{{"version", "5"},
                                      {"links", QVariantList{QVariantMap{{"iden", "sound"}, {"version", "1"}}}}};
    for (const bool withStored : {false, true}) {
        for (const Row &row : rows) {
            SCOPED_TRACE(std::string(row.name) + (withStored ? ", stored catalogue" : ", nothing stored"));
            // Set or removed anew for each row, so that no run depends on what the one before left
            // in the defaults.
            if (withStored) platform::UserDefaults::standard().setObject(StampManager::kStoredCatalogueKey, storedCatalogue);
            else platform::UserDefaults::standard().removeObjectForKey(StampManager::kStoredCatalogueKey);
            m_service.clear();
            serve(StampManager::kCataloguePath, row.body, QStringLiteral("application/json"), row.status);
            restart();
            fetchAndWait();
            // Exactly one request: a failed catalogue is not asked for again within the same
            // fetch.
            EXPECT_EQ(requestsTo(StampManager::kCataloguePath), 1);
            EXPECT_EQ(idens(), withStored ? QStringList{"sound"} : QStringList{"mine"});
            // A failed answer must neither overwrite the stored catalogue nor store anything where
            // there was none.
            EXPECT_EQ(stored(), withStored ? storedCatalogue : QVariantMap());
        }
    }
}

TEST_F(StickerFixture, StickerFileNames)
{
    struct Row {
        qint64 number;
        const char *text;
    };
    // Numbers are padded to at least two digits and never cut: 9 becomes 09, while 123 stays as it
    // is.
    for (const Row row : {Row{1, "01"}, Row{9, "09"}, Row{10, "10"}, Row{123, "123"}}) {
        SCOPED_TRACE(row.number);
        const QString number = QString::fromLatin1(row.text);
        EXPECT_EQ(m_manager->gifPathOfCategories("xmas", row.number), packFolder() + "/xmas/Gif/xmas-" + number + ".gif");
        EXPECT_EQ(m_manager->pngPathOfCategories("xmas", row.number),
                  packFolder() + "/xmas/Thumbnail/xmas-" + number + ".png");
    }
    EXPECT_EQ(StampManager::headImageWithCategoryName("xmas"), "xmas-01.png");
    EXPECT_EQ(m_manager->downLoadheadImagePathWithCategoryName("xmas"), m_documents + "/stampThumbnail/xmas.pdf");
    // The thumbnail folder has to exist by the time its path has been handed out, so that a
    // download can be written there.
    EXPECT_TRUE(QFileInfo(m_documents + "/stampThumbnail").isDir());
    // The Gif subfolder is what sets this pack apart from basic, which has no folder at all in
    // this test.
    installByHand(QStringLiteral("xmas"), {{"Gif/xmas-01.gif", "gif"}});
    EXPECT_TRUE(m_manager->isGifCategories("xmas"));
    // No Thumbnail file was installed, so the path is built from the names without the picture
    // having to exist. An animated pack takes its head image from Thumbnail, a plain one from the
    // pack folder itself.
    EXPECT_EQ(m_manager->headImagePathWithCategoryName("xmas"), packFolder() + "/xmas/Thumbnail/xmas-01.png");
    EXPECT_FALSE(m_manager->isGifCategories("basic"));
    EXPECT_EQ(m_manager->headImagePathWithCategoryName("basic"), packFolder() + "/basic/basic-01.png");
}
