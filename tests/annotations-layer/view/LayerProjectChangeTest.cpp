// What the layer holds of a project goes when that project stops being the
// one shown: another project opens, the open project is deleted, or it is
// read again from its file (as a cloud download does). Views, sounds and an
// open text entry go; the entry writes nothing back.

#include "app/annotations/item/AnnotationItemTextChildren.h"
#include "app/annotations/item/AnnotationItemView.h"
#include "app/annotations/textitem/TextInputVC.h"
#include "app/model/editor/GeneralModel.h"
#include "app/model/sources/OVImageSource.h"
#include "app/model/sources/OVTextSource.h"
#include "app/model/store/OVQuibletManager.h"
#include "platform/foundation/PropertyList.h"
#include "tests/annotations-layer/view/LayerFixture.h"
#include "tests/media/support/MediaSamples.h"

#include <QtCore/QDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPlainTextEdit>

#include <functional>

namespace quiblet::test {
namespace {

using annotations::TextInputVC;

class LayerProjectChange : public LayerFixture {
protected:
    // A red picture, a text and a sound at 0-4 s in `target`, shown at 1 s,
    // with the text's entry open and typed into.
    std::shared_ptr<OVTextSource> fill(VideoDataManager &target)
    {
        auto shot = OVImageSource::initWithFilePath(pngFile(QStringLiteral("red.png"), QSize(40, 30), Qt::red),
                                                    target.projectContext());
        shot->setImageType(OVImageSource::ImageOverlay);
        shot->setStartTime(0);
        shot->setDuration(4);
        shot->setBaseFrame({200, 100, 400, 300});
        target.addSource(shot);
        auto label = text(0, 4);
        target.addSource(label);
        const QString path = MediaSamples::audio(2.0, QStringLiteral("wav"));
        EXPECT_FALSE(path.isEmpty());
        auto sound = OVSource::sourceWithFilePath(path, target.projectContext());
        sound->setStartTime(0);
        sound->setDuration(2);
        target.addSource(sound);
        layer().reloadData();
        layer().setCurrentTime(1);
        EXPECT_EQ(layer().items().size(), 2u);
        EXPECT_EQ(layer().audioItems().size(), 1u);
        annotations::AnnotationItemView *item = layer().itemOf(label);
        EXPECT_NE(item, nullptr);
        if (item) item->textChildren()->openEntry(label->text(), QString());
        EXPECT_TRUE(GeneralModel::shared().isEditText());
        if (TextInputVC *entry = openEntry()) {
            QTest::keyClicks(entry->textView(), QStringLiteral(" typed"));
        }
        return label;
    }

    static TextInputVC *openEntry()
    {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *entry = qobject_cast<TextInputVC *>(widget); entry && entry->isVisible()) return entry;
        }
        return nullptr;
    }

    int redPixels()
    {
        const QImage shot = layer().grab().toImage();
        int red = 0;
        for (int y = 0; y < shot.height(); y += 2) {
            for (int x = 0; x < shot.width(); x += 2) {
                const QColor c = shot.pixelColor(x, y);
                red += c.red() > 200 && c.green() < 60 && c.blue() < 60 ? 1 : 0;
            }
        }
        return red;
    }
};

TEST_F(LayerProjectChange, NothingOfAProjectStaysOnceItIsNoLongerShown)
{
    OVQuibletManager &store = OVQuibletManager::defaultManager();
    struct Row {
        const char *name;
        // Makes the project to fill current and returns it, then leaves it.
        std::function<std::shared_ptr<VideoDataManager>()> open;
        std::function<void(const std::shared_ptr<VideoDataManager> &)> leave;
    };
    const Row rows[] = {
        {"another project opens",
         [&] { return store.currentVideo(); },
         [&](const std::shared_ptr<VideoDataManager> &) {
             store.setCurrentVideo(std::make_shared<VideoDataManager>(scratch(QStringLiteral("empty"))));
         }},
        {"the open project is deleted",
         [&] {
             store.newProectWithName(QStringLiteral("Next"));
             const auto doomed = store.newProectWithName(QStringLiteral("Doomed"));
             store.setCurrentVideo(doomed);
             return doomed;
         },
         [&](const std::shared_ptr<VideoDataManager> &doomed) { store.deleteVideoProject(doomed); }},
        {"the project is read again from its file",
         [&] { return store.currentVideo(); },
         [&](const std::shared_ptr<VideoDataManager> &shown) {
             // A version without annotations arrives, as a download brings
             // one, and the project reads it.
             shown->setNeedSave(true);
             ASSERT_TRUE(shown->save());
             const QString file = shown->projectPath() + QStringLiteral("/quiblet.plist");
             QVariantMap stored = platform::PropertyList::readFile(file).toMap();
             stored.remove(QStringLiteral("sources"));
             ASSERT_TRUE(platform::PropertyList::writeFile(file, stored));
             ASSERT_TRUE(shown->update());
         }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const auto shown = row.open();
        ASSERT_TRUE(shown);
        layer().reloadData();
        const auto label = fill(*shown);
        const QString textBefore = label->text();
        ASSERT_NE(openEntry(), nullptr);
        ASSERT_GT(redPixels(), 100);

        row.leave(shown);
        flushDeletes();
        EXPECT_TRUE(layer().items().empty());
        EXPECT_TRUE(layer().audioItems().empty());
        EXPECT_EQ(layer().currentItemView(), nullptr);
        EXPECT_FALSE(GeneralModel::shared().isEditText());
        EXPECT_EQ(openEntry(), nullptr);
        EXPECT_EQ(label->text(), textBefore) << "the entry wrote into a project that is not shown";
        EXPECT_EQ(redPixels(), 0);
        screenshot(QStringLiteral("project-change-%1").arg(&row - rows));

        // A fresh project opens for the next row.
        const QString next = scratch(QStringLiteral("next-%1").arg(&row - rows));
        ASSERT_TRUE(QDir().mkpath(next));
        store.setCurrentVideo(std::make_shared<VideoDataManager>(next));
        layer().reloadData();
    }
}

} // namespace
} // namespace quiblet::test
