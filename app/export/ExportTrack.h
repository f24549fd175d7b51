#pragma once
// One video track of an export: its clips as the preview walks them, two
// frame decoder slots and two output views. For each frame it walks the
// track (TrackWalk), keeps the slots serving the current clip (slot 2k) and
// the other clip of a blend (2k + 1), picks both clips' frames and turns
// them into layers: each clip by its keyed box and opacity at that time,
// through its view's transition shader while a transition runs on it, the
// other clip first, then the current one.
//
// A slot keeps its decoder while it serves either clip; a decoder is made
// only when a clip first shows, from the clip time of that frame to that
// time plus the clip's duration, cut at the export's end; a slot serving
// neither clip is cleaned (and holds an empty decoder). Views are made
// when a transition first needs them, at the project's size.
//
// Main thread; the decoders read ahead on their own threads.

#include "app/export/ExportLayer.h"
#include "app/render/ItemBox.h"

#include <QtCore/QSize>
#include <QtCore/QString>

#include <array>
#include <memory>
#include <vector>

class OVSource;
class SourceDecoder;
class SourceFrameFilter;
class VAPixovaView;

class ExportTrack {
public:
    enum class Status {
        Ready,   // the layers of the time are there
        Missing, // a clip's frame is not decoded yet
        Failed,  // a clip cannot be read (failedFile)
    };

    struct Settings {
        double fps = 0;
        // The export's end in seconds (end frame number / fps).
        double endTime = 0;
        // The project's size in pixels: the canvas every clip is placed on.
        QSize canvas;
        std::shared_ptr<SourceFrameFilter> filter;
    };

    ExportTrack(int index, std::vector<std::shared_ptr<OVSource>> clips, const Settings &settings);
    ~ExportTrack();
    ExportTrack(const ExportTrack &) = delete;
    ExportTrack &operator=(const ExportTrack &) = delete;

    // Appends the track's layers for project time `time`, bottom first.
    Status layersAt(double time, std::vector<ExportLayer> &layers);
    // The file of the clip that could not be read, after Failed.
    const QString &failedFile() const { return m_failedFile; }

    // The clip each slot's decoder serves (null for none).
    std::shared_ptr<OVSource> slotClip(int slot) const;
    // Cleans both decoders and lets the views go.
    void clean();

private:
    // Keeps or makes the decoders of `current` and `other` (the clip times
    // given), cleaning a slot that serves neither.
    void serveClips(const std::shared_ptr<OVSource> &current, double currentTime,
                    const std::shared_ptr<OVSource> &other, double otherTime);
    std::unique_ptr<SourceDecoder> decoderFor(const std::shared_ptr<OVSource> &clip, double clipTime) const;
    int slotServing(const std::shared_ptr<OVSource> &clip) const;
    // View 0 (the current clip's) or 1 (the other's), made when first
    // needed; null without OpenGL.
    std::shared_ptr<VAPixovaView> viewAt(int index);
    // The layer of a clip's frame, through view `viewIndex` with the
    // transition `type` at `aspect` while one runs on it.
    ExportLayer layerOf(const OVSource &clip, const QImage &frame, bool opaque, const ItemBox &box, int viewIndex,
                        int type, double aspect);

    int m_index;
    std::vector<std::shared_ptr<OVSource>> m_clips;
    Settings m_settings;
    std::array<std::unique_ptr<SourceDecoder>, 2> m_decoders;
    std::array<std::shared_ptr<VAPixovaView>, 2> m_views;
    QString m_failedFile;
};
