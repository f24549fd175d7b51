// Pack updates after a catalogue arrives: which catalogues are stored, which
// installed packs are fetched again, what an update keeps, and a failed
// update retried at the next start.

#include "tests/library/StickerFixture.h"

#include "platform/foundation/UserDefaults.h"

#include <QtCore/QDir>

using namespace stickers_test;

namespace {

// The smallest catalogue the comparison needs: a top-level version and one pack record, in the
// shape that storedVersionOf() reads back.
QVariantMap storedWith(const QString &version, const QString &soundVersion)
{
    return {{"version", version},
            {"links", QVariantList{QVariantMap{{"iden", "sound"}, {"version", soundVersion}}}}};
}

// Returns the version of the first record with this iden, or an empty string when there is none,
// which then fails a comparison with "1" or "2".
QString storedVersionOf(const QVariantMap &catalogue, const QString &iden)
{
    for (const QVariant &record : catalogue.value("links").toList()) {
        if (record.toMap().value("iden").toString() == iden) return record.toMap().value("version").toString();
    }
    return {};
}

} // namespace

TEST_F(StickerFixture, UpdatesFollowTheStoredVersions)
{
    useServiceAsHost();
    struct Row {
        const char *name;
        QString storedTop;
        QString receivedTop;
        QString receivedPack;
        bool fetched;
    };
    // The pack's own version decides about the download. In the last row the top-level version
    // goes from 1 to 2 while the pack stays at 1, so the catalogue is stored but no archive is
    // fetched.
    const Row rows[] = {
        {"same versions: nothing", "1", "1", "1", false},
        {"same top-level version, new pack version", "1", "1", "2", true},
        {"new top-level version with the new pack version", "1", "2", "2", true},
        {"new top-level version only", "1", "2", "1", false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The second and third row both use the path for version 2 and expect one request, so the
        // requests of the row before must not be counted again.
        m_service.clear();
        // The archive served below has no sound-09.png, so this file shows whether an update keeps
        // what it does not bring.
        installByHand("sound", {{"sound-01.png", pngBytes(Qt::red)}, {"sound-09.png", pngBytes(Qt::red)}});
        platform::UserDefaults::standard().setObject(StampManager::kStoredCatalogueKey, storedWith(row.storedTop, "1"));
        serveCatalogue(row.receivedTop, {packRecord("sound", row.receivedPack)});
        serve(archivePath("sound", row.receivedPack), zipBytes({{"sound/sound-01.png", pngBytes(Qt::blue)},
                                                                 {"sound/sound-02.png", pngBytes(Qt::blue)}}));
        // Comes after the files and the stored catalogue are in place, so the new manager starts
        // as if an earlier run had left them.
        restart();
        fetchAndWait();
        // The pack list can arrive before an update has been downloaded and unpacked, so the
        // checks wait for the rest of the work.
        settle();
        EXPECT_EQ(requestsTo(archivePath("sound", row.receivedPack)), row.fetched ? 1 : 0);
        EXPECT_EQ(stored().value("version").toString(), row.receivedTop);
        EXPECT_EQ(storedVersionOf(stored(), "sound"), row.receivedPack);
        // An update replaces the files it brings and keeps the others.
        EXPECT_EQ(readFile(packFolder() + "/sound/sound-01.png"), pngBytes(row.fetched ? Qt::blue : Qt::red));
        // With an update the result is the union of both sets: 01 and 09 on disk plus 01 and 02
        // from the archive make three files, not four.
        const QStringList files = row.fetched ? QStringList{"sound-01.png", "sound-02.png", "sound-09.png"}
                                              : QStringList{"sound-01.png", "sound-09.png"};
        EXPECT_EQ(treeOf(packFolder() + "/sound"), files);
        EXPECT_EQ(m_manager->stampPathesWithCategoriesName("sound").size(), row.fetched ? 3 : 2);
        // The next row needs the two hand-made files alone. A sound-02.png left by the third row
        // would break the fourth, which expects two files.
        QDir(packFolder() + "/sound").removeRecursively();
    }
}

TEST_F(StickerFixture, AFailedUpdateIsRetriedAtTheNextStart)
{
    useServiceAsHost();
    installByHand("sound", {{"sound-01.png", pngBytes(Qt::red)}});
    platform::UserDefaults::standard().setObject(StampManager::kStoredCatalogueKey, storedWith("1", "1"));
    // A new top-level version with the pack's update, whose archive fails.
    serveCatalogue("2", {packRecord("sound", "2")});
    serve(archivePath("sound", "2"), "gone", {}, 500);
    fetchAndWait();
    settle();
    EXPECT_EQ(requestsTo(archivePath("sound", "2")), 1);
    // The two versions part here: the catalogue is stored as 2, while the pack's record stays at 1
    // because its files did not change. That difference is what makes the next start fetch the
    // pack again.
    EXPECT_EQ(stored().value("version").toString(), "2");
    EXPECT_EQ(storedVersionOf(stored(), "sound"), "1");
    EXPECT_EQ(readFile(packFolder() + "/sound/sound-01.png"), pngBytes(Qt::red));

    // Starts the request count anew and takes away the scripted 500 before the same path is served
    // with a working archive.
    m_service.clear();
    serveCatalogue("2", {packRecord("sound", "2")});
    serve(archivePath("sound", "2"), zipBytes({{"sound/sound-01.png", pngBytes(Qt::blue)}}));
    restart();
    fetchAndWait();
    settle();
    EXPECT_EQ(requestsTo(archivePath("sound", "2")), 1);
    // Stored and received top-level version are both 2 in this run, so the retry rests on the pack
    // version alone, which moves on once the update has succeeded.
    EXPECT_EQ(storedVersionOf(stored(), "sound"), "2");
    EXPECT_EQ(readFile(packFolder() + "/sound/sound-01.png"), pngBytes(Qt::blue));
}
