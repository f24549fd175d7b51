// The layer's sound and removals: one audio item (no view) per sound in its
// span, its volume from the keyframed level (-1 reads 1), the current audio
// item cleared only when its own sound leaves; deletes from the preview and
// from an item, and a rebuild while playing.

#include "app/annotations/item/AnnotationItemView.h"
#include "app/model/sources/OVAudioSource.h"
#include "app/model/sources/OVImageSource.h"
#include "app/model/sources/OVSourceParameter.h"
#include "app/sound/AudioItem.h"
#include "platform/foundation/NotificationCenter.h"
#include "tests/annotations-layer/view/LayerFixture.h"
#include "tests/media/support/MediaSamples.h"

#include <functional>
#include <map>

namespace quiblet::test {
namespace {

class LayerSound : public LayerFixture {
protected:
    // The sample is asked for 2 s whatever the duration passed in. Tests set spans up to 8 s, and
    // it is the span on the source that decides whether the layer holds an audio item at a given
    // time.
    std::shared_ptr<OVSource> sound(const char *name, double start, double duration)
    {
        const QString path = MediaSamples::audio(2.0, QStringLiteral("wav"));
        EXPECT_FALSE(path.isEmpty());
        auto source = OVSource::sourceWithFilePath(path, project().projectContext());
        source->setTagName(QString::fromLatin1(name));
        source->setStartTime(start);
        source->setDuration(duration);
        // With audio-level keys on, a sound plays at half its level.
        source->parameter()->setIsEffect(true);
        return source;
    }
    // No item reads "-", so a row can expect "nothing is current" with the same string comparison
    // as a name.
    static QString nameOf(const AudioItem *item) { return item ? item->source()->tagName() : QStringLiteral("-"); }
};

TEST_F(LayerSound, OneAudioItemPerSoundInItsSpanAndNoView)
{
    // A has no level set (-1, read as 1); B's level is keyed at 0.6.
    const auto a = sound("A", 0, 8);
    // The expected volume is 0.5: the unset level counts as 1 and is then halved by the effect
    // flag set in sound().
    std::dynamic_pointer_cast<OVAudioSource>(a)->setVolume(-1);
    const auto b = sound("B", 1, 2);
    // The single key at time 0 still gives the level later on: at 2.0 s on the layer, 1 s into B,
    // the volume is 0.6 * 0.5 = 0.3.
    b->parameter()->setAudioLevelArray({QVariantMap{{QStringLiteral("time"), 0.0}, {QStringLiteral("value"), 0.6}}});
    addToProject(a);
    addToProject(b);
    // Playback starts before there is any audio item, so the items that later time steps create
    // have to start playing by themselves.
    layer().audioPlay();
    struct Row {
        double time;
        QStringList sounding;
        QString current;
    };
    // Stored order A, B: the later one refreshed is current; when B
    // leaves, A stays current; when A leaves too, there is none.
    const Row rows[] = {
        {0.5, {"A"}, "A"},
        {2.0, {"A", "B"}, "B"},
        {3.5, {"A"}, "A"},
        {9.0, {}, "-"},
    };
    // The rows share one layer and move forward in time. B spans 1 to 3 s, so it joins at 2.0 and
    // is gone at 3.5, and A ends at 8, before the last row.
    for (const Row &row : rows) {
        showAt(row.time);
        QStringList names;
        for (AudioItem *item : layer().audioItems()) {
            names << nameOf(item);
            EXPECT_TRUE(item->isPlaying()) << row.time;
            EXPECT_FLOAT_EQ(item->volume(), item->source() == a ? 0.5f : 0.3f) << row.time;
        }
        EXPECT_EQ(names, row.sounding) << row.time;
        EXPECT_EQ(nameOf(layer().currentAudioItem()), row.current) << row.time;
        EXPECT_TRUE(layer().items().empty());
    }
    layer().audioStop();
}

TEST_F(LayerSound, TheCurrentItemStaysWhenAnEarlierSoundLeaves)
{
    // A ends before B; B is later in stored order and stays current.
    const auto a = sound("A", 0, 2);
    const auto b = sound("B", 0, 8);
    addToProject(a);
    addToProject(b);
    layer().audioPlay();
    showAt(1);
    ASSERT_EQ(nameOf(layer().currentAudioItem()), QStringLiteral("B"));
    // The pointer is kept, not just the name, to show that the time step leaves the same audio
    // item current instead of making another for B.
    AudioItem *current = layer().currentAudioItem();
    showAt(3);
    EXPECT_EQ(layer().currentAudioItem(), current);
    layer().audioStop();
    // Stopping also clears the current audio item, even though B is still in its span.
    EXPECT_FALSE(layer().currentAudioItem());
}

TEST_F(LayerSound, DeletesAndRemovalsStopTheirSound)
{
    struct Row {
        const char *name;
        std::function<void(LayerSound &, const std::shared_ptr<OVSource> &)> remove;
        // Whether the delegate hears "delete". Neither row expects it: the preview already knows
        // of its own delete, and clearing the views deletes nothing from the project.
        bool reported;
    };
    const Row rows[] = {
        {"deleted by the preview",
         [](LayerSound &test, const std::shared_ptr<OVSource> &source) {
             // The preview's order: the source leaves the project first, and the layer is then
             // told to drop what it holds for it.
             test.project().removeSource(source);
             test.layer().deleteAnnotation(source);
         },
         false},
        {"all views removed", [](LayerSound &test, const std::shared_ptr<OVSource> &) { test.layer().removeAllSubView(); },
         false},
    };
    for (const Row &row : rows) {
        const auto music = sound("M", 0, 8);
        addToProject(music);
        layer().audioPlay();
        showAt(1);
        ASSERT_EQ(layer().audioItems().size(), 1u) << row.name;
        AudioItem *item = layer().audioItems().front();
        ASSERT_TRUE(item->isPlaying());
        // The item pointer is not used past this point, since its audio item may be gone; the
        // checks ask the layer instead.
        row.remove(*this, music);
        EXPECT_TRUE(layer().audioItems().empty()) << row.name;
        EXPECT_FALSE(layer().currentAudioItem()) << row.name;
        EXPECT_EQ(delegate().calls.contains(QStringLiteral("delete")), row.reported) << row.name;
        layer().audioStop();
        // Needed after the second row, which leaves the sound in the project. Without it the next
        // reload could bring the sound back into a later row.
        project().removeSource(music);
        layer().reloadData();
    }
}

// Sounds A and B (B later in stored order, so current) and a picture P,
// all in their span and playing. A delete leaves the current audio item
// as it is unless its own sound goes; the sounds that go stop, the others
// play on.
TEST_F(LayerSound, TheCurrentSoundStaysUnlessItsOwnSourceGoes)
{
    // Each row gives one way of deleting, the sounds that should still play in stored order, and
    // which of them is current.
    struct Row {
        const char *name;
        std::function<void(LayerSound &, const std::map<QString, std::shared_ptr<OVSource>> &)> remove;
        QStringList sounding;
        QString current;
        bool sameCurrent; // the audio item current before is still current
    };
    using Sources = std::map<QString, std::shared_ptr<OVSource>>;
    const Row rows[] = {
        {"the picture deleting itself",
         [](LayerSound &test, const Sources &sources) {
             const auto &p = sources.at("P");
             // The route a view takes to delete itself: it hands the layer both itself and its
             // source, with no separate removal from the project beforehand.
             test.layer().annotationItemBaseViewDeleteAnnotation(test.layer().itemOf(p), p);
         },
         {"A", "B"}, "B", true},
        {"the preview deleting the picture",
         [](LayerSound &test, const Sources &sources) {
             test.project().removeSource(sources.at("P"));
             test.layer().deleteAnnotation(sources.at("P"));
         },
         {"A", "B"}, "B", true},
        {"the preview deleting the earlier sound",
         [](LayerSound &test, const Sources &sources) {
             test.project().removeSource(sources.at("A"));
             test.layer().deleteAnnotation(sources.at("A"));
         },
         {"B"}, "B", true},
        {"the preview deleting the current sound",
         [](LayerSound &test, const Sources &sources) {
             // B is the current sound, so its own delete is the one that moves the current item
             // on, here to A, the sound that is left.
             test.project().removeSource(sources.at("B"));
             test.layer().deleteAnnotation(sources.at("B"));
         },
         {"A"}, "A", false},
        {"every view removed", [](LayerSound &test, const Sources &) { test.layer().removeAllSubView(); }, {}, "-",
         false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const Sources sources{{"A", sound("A", 0, 8)}, {"B", sound("B", 0, 8)}, {"P", picture(0, 8)}};
        // The order of these calls is the stored order, which makes B the later sound and
        // therefore the current one before each delete.
        for (const char *name : {"A", "B", "P"})
            addToProject(sources.at(name));
        layer().audioPlay();
        showAt(1);
        ASSERT_EQ(nameOf(layer().currentAudioItem()), QStringLiteral("B"));
        // Used afterwards only as an address to compare and never read through, because in some
        // rows the delete takes this very item away.
        AudioItem *before = layer().currentAudioItem();
        row.remove(*this, sources);
        QStringList sounding;
        for (AudioItem *item : layer().audioItems()) {
            sounding << nameOf(item);
            EXPECT_TRUE(item->isPlaying()) << nameOf(item).toStdString();
        }
        EXPECT_EQ(sounding, row.sounding);
        EXPECT_EQ(nameOf(layer().currentAudioItem()), row.current);
        EXPECT_EQ(layer().currentAudioItem() == before, row.sameCurrent);
        layer().audioStop();
        // A row may have removed some of these sources already; this goes over all three so that
        // the next row starts with none of them.
        for (const auto &[name, source] : sources)
            project().removeSource(source);
        // The views and audio items go before the reload, so the next row's items are built from
        // nothing.
        layer().removeAllSubView();
        layer().reloadData();
        flushDeletes();
    }
}

TEST_F(LayerSound, AnItemDeletingItselfIsReportedOnceAndGoes)
{
    const auto a = picture(0, 10);
    const auto b = picture(0, 10, QRectF(900, 500, 200, 200));
    addToProject(a);
    addToProject(b);
    showAt(1);
    // The item to be deleted is made the selected one, so that the check for no current view below
    // has something to clear.
    project().setCurrentSource(a);
    ASSERT_EQ(layer().currentItemView(), layer().itemOf(a));
    layer().annotationItemBaseViewDeleteAnnotation(layer().itemOf(a), a);
    // The whole list is compared, so a second report of the same delete would fail here.
    EXPECT_EQ(delegate().calls, QStringList{"delete"});
    EXPECT_FALSE(layer().itemOf(a));
    EXPECT_FALSE(layer().currentItemView());
    EXPECT_TRUE(layer().itemOf(b));
    // The test makes no removeSource() call, so the step from two annotations to one comes from
    // the delete itself.
    EXPECT_EQ(project().annotationsAry().size(), 1u);
    flushDeletes();
}

TEST_F(LayerSound, AReorderWhilePlayingRebuildsViewsAndKeepsTheSoundGoing)
{
    const auto music = sound("M", 0, 8);
    const auto a = picture(0, 10);
    addToProject(music);
    addToProject(a);
    showAt(1);
    // Here playback starts after the audio item exists, the reverse of the other tests, so
    // audioPlay() has to start an item already held.
    layer().audioPlay();
    auto *before = layer().itemOf(a);
    ASSERT_TRUE(before);
    // The rebuild happens while the notice is being posted: the next line already looks for the
    // new view without waiting for events.
    platform::NotificationCenter::defaultCenter().postNotification(QStringLiteral("AdjustOrderNotification"));
    ASSERT_TRUE(layer().itemOf(a));
    EXPECT_NE(layer().itemOf(a), before) << "a new view";
    // Exactly one item: a rebuild that added the sound again without dropping or reusing the old
    // item would give two.
    ASSERT_EQ(layer().audioItems().size(), 1u);
    EXPECT_TRUE(layer().audioItems().front()->isPlaying());
    EXPECT_EQ(nameOf(layer().currentAudioItem()), QStringLiteral("M"));
    layer().audioStop();
    // Stopping silences the item but leaves it in the layer's list, which is why front() can still
    // be read here.
    EXPECT_FALSE(layer().audioItems().front()->isPlaying());
    flushDeletes();
}

} // namespace
} // namespace quiblet::test
