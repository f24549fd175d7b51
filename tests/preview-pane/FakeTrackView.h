#pragma once
// A track view that draws nothing and records what the stack and the pane
// ask of it, for the rules of the stack and the pane alone.

#include "app/preview/PlayTrackView.h"
#include "app/preview/PlayView.h"
#include "platform/gpu/ProcessingQueue.h"

#include <QtCore/QHash>
#include <QtCore/QStringList>

#include <vector>

namespace quiblet::test {

class FakeTrackView : public PlayTrackView {
public:
    using PlayTrackView::PlayTrackView;

    void reloadData() override { calls << QStringLiteral("reloadData"); }
    void resetFrame(const QRectF &canvas) override
    {
        calls << QStringLiteral("resetFrame");
        frame = canvas;
    }
    void movePixovaView() override { calls << QStringLiteral("movePixovaView"); }
    void autoFitFrame(const QRectF &canvas) override
    {
        calls << QStringLiteral("autoFitFrame");
        frame = canvas;
    }
    void setCurrentTime(double t) override
    {
        calls << QStringLiteral("setCurrentTime");
        time = t;
    }
    double currentTime() const override { return time; }
    void updateCurrnetTime(double t, bool isSeekToTime) override
    {
        calls << (isSeekToTime ? QStringLiteral("seek") : QStringLiteral("update"));
        time = t;
    }
    void play() override { calls << QStringLiteral("play"); }
    void stop() override { calls << QStringLiteral("stop"); }
    void clean() override { calls << QStringLiteral("clean"); }
    void removeAllSubject() override { calls << QStringLiteral("removeAllSubject"); }
    void setIsSeleted(bool value) override { selected = value; }
    SourcePtr source() const override { return shown; }
    // Answers from the event loop, as a player does.
    void askImage(const SourcePtr &clip, std::function<void(QImage)> answer) override
    {
        platform::gpu::performOnMainQueueAsync(
            [answer = std::move(answer), frame = frames.value(clip.get())] { answer(frame); });
    }
    AudioItem *currentAudioItem() const override { return audio; }

    QStringList calls;
    QRectF frame;
    double time = 0;
    bool selected = false;
    SourcePtr shown;
    // The frames of the clips the view shows.
    QHash<const OVSource *, QImage> frames;
    AudioItem *audio = nullptr;
};

// Makes fake track views and remembers every one it made.
class FakeTrackViews {
public:
    PlayView::TrackViewFactory factory()
    {
        return [this](QWidget *parent) {
            auto *view = new FakeTrackView(parent);
            made.push_back(view);
            return view;
        };
    }
    std::vector<FakeTrackView *> made;
};

} // namespace quiblet::test
