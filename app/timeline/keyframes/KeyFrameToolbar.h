#pragma once
// The keyframe toolbar beside a keyframe panel in the header column: one
// 20-point icon row per panel row, tagged 7200 (top: anchor point) to 7204
// (bottom: opacity, or volume for audio), stacked from the bottom so that a
// toolbar 20, 80 or 100 points high shows the icons of the panel rows next
// to it. A video clip has no rotation row: setIsVideoClip(true) hides 7202
// and closes the gap. Main thread only.

#include <QtWidgets/QWidget>

#include <map>
#include <memory>

class OVSource;
class QLabel;

class KeyFrameToolbar : public QWidget {
    Q_OBJECT

public:
    static constexpr int kAnchorTag = 7200;
    static constexpr int kPositionTag = 7201;
    static constexpr int kRotationTag = 7202;
    static constexpr int kScaleTag = 7203;
    static constexpr int kOpacityTag = 7204;

    explicit KeyFrameToolbar(QWidget *parent = nullptr);

    void setSource(const std::shared_ptr<OVSource> &source);
    std::shared_ptr<OVSource> source() const { return m_source; }
    void setIsVideoClip(bool isVideoClip);

    // The row view of a tag, or null.
    QWidget *viewWithTag(int tag) const;
    // The bottom row: opacity, or volume for audio.
    QLabel *firstIcon() const { return m_firstIcon; }
    // The Rotation row (a track header dims it).
    QWidget *rotateView() const { return viewWithTag(kRotationTag); }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutRows();

    std::shared_ptr<OVSource> m_source;
    std::map<int, QLabel *> m_views;
    QLabel *m_firstIcon = nullptr;
    bool m_isVideoClip = false;
};
