/*
 * Holds up to two audio items, one per slot, for the clips sounding on a track. play() clears both
 * slots and fills them again; addVideoAudioSource() fills only empty ones, so it can be called
 * repeatedly during playback without restarting a sound. Nothing starts while the track is hidden
 * or not playing. m_current is a plain pointer to the item started last, so it is cleared before
 * that item is destroyed.
 */
#include "app/sound/TrackAudio.h"

#include "app/model/sources/ClipMediaTime.h"
#include "app/model/sources/OVSource.h"
#include "app/model/sources/OVVideoSource.h"
#include "app/sound/AudioItem.h"

TrackAudio::TrackAudio(SoundEngine *engine) : m_engine(engine) {}

TrackAudio::~TrackAudio() = default;

void TrackAudio::setHidden(bool hidden)
{
    m_hidden = hidden;
    // Showing the track again starts nothing by itself. m_isPlay is left as it was, so if the
    // track was playing, the next addVideoAudioSource() can fill the slots.
    if (hidden) dropAll();
}

std::unique_ptr<AudioItem> &TrackAudio::item(Slot slot)
{
    return slot == Slot::First ? m_first : m_second;
}

AudioItem *TrackAudio::audioItem(Slot slot) const
{
    return slot == Slot::First ? m_first.get() : m_second.get();
}

void TrackAudio::play(const std::shared_ptr<OVSource> &first, const std::shared_ptr<OVSource> &second,
                      double currentTime)
{
    if (m_hidden) return;
    m_isPlay = true;
    dropAll();
    addVideoAudioSource(first, second, currentTime);
}

void TrackAudio::stop()
{
    m_isPlay = false;
    if (m_first) m_first->audioStop();
    if (m_second) m_second->audioStop();
    dropAll();
}

void TrackAudio::addVideoAudioSource(const std::shared_ptr<OVSource> &first, const std::shared_ptr<OVSource> &second,
                                     double currentTime)
{
    if (!m_isPlay || m_hidden) return;
    addSource(Slot::First, first, currentTime);
    addSource(Slot::Second, second, currentTime);
}

void TrackAudio::addSource(Slot slot, const std::shared_ptr<OVSource> &clip, double currentTime)
{
    std::unique_ptr<AudioItem> &held = item(slot);
    if (!clip || held || clip->sourceType() != OVSource::TypeVideo) return;
    // A clip sounds only once the time is strictly past its start: at 5.0 with a start of 5.0 the
    // slot stays empty.
    if (!(currentTime - clip->transtionStartTime() > 0)) return;
    const auto *video = qobject_cast<const OVVideoSource *>(clip.get());
    held = AudioItem::initWithFilePath(video ? video->audioFilePath() : QString(), m_engine);
    if (!held) return;
    held->setDelegate(m_delegate);
    // The source must be set before the start, which takes the mute switch, the speed and the path
    // from it.
    held->setSource(clip);
    held->audioPlayWithTime(ClipMediaTime::soundStartTimeOf(*clip, currentTime));
    m_current = held.get();
}

void TrackAudio::dropItem(Slot slot)
{
    std::unique_ptr<AudioItem> &held = item(slot);
    if (m_current == held.get()) m_current = nullptr;
    held.reset();
}

void TrackAudio::dropAll()
{
    dropItem(Slot::First);
    dropItem(Slot::Second);
    m_current = nullptr;
}
