#pragma once
// One clip of a clip row: the view of a track clip, laid by its row at the
// clip's place in play time. It knows its clip, the seconds of the clip it
// shows, the thumbnail tile width with the seconds a tile covers and the
// first second it shows, and whether its track is hidden (then it takes no
// pointer input). Owned by its row's document view; main thread.

#include <QtWidgets/QWidget>

#include <memory>

class MaterialViewDelegate;
class OVSource;

class MaterialView : public QWidget {
    Q_OBJECT

public:
    explicit MaterialView(QWidget *parent = nullptr);

    std::shared_ptr<OVSource> source() const { return m_source; }
    void setSource(const std::shared_ptr<OVSource> &source);
    MaterialViewDelegate *delegate() const { return m_delegate; }
    void setDelegate(MaterialViewDelegate *delegate) { m_delegate = delegate; }
    bool isDisable() const { return m_disable; }
    void setDisable(bool disable);
    // Seconds of the clip the view shows.
    double duration() const { return m_duration; }
    void setDuration(double seconds) { m_duration = seconds; }
    // Tile width in points, seconds per tile, and the second of the clip at
    // which the first tile starts.
    void resetItemWidth(double itemWidth, double scaleMark, double startingTime);
    double itemWidth() const { return m_itemWidth; }
    double scaleMark() const { return m_scaleMark; }
    double startingTime() const { return m_startingTime; }
    // The view gives up and takes back its pointer tracking while another
    // clip is carried over the rows.
    void removeTrack() { m_tracking = false; }
    void restoreTrackArea() { m_tracking = true; }
    bool isTracking() const { return m_tracking; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::shared_ptr<OVSource> m_source;
    MaterialViewDelegate *m_delegate = nullptr;
    bool m_disable = false;
    double m_duration = 0;
    double m_itemWidth = 0;
    double m_scaleMark = 0;
    double m_startingTime = 0;
    bool m_tracking = true;
};
