#pragma once
// The loudness of a sound file drawn as thin bars: the first channel around
// a baseline 80 points above the bottom, the second (or, for mono, the same
// values again) around one 30 points up. Bars stand every 2 points, at most
// 24 points high, at full height from the mean of all values up. Reading
// is synchronous on the calling thread; drawing on the main thread.

#include "app/timeline/inspector/WaveformReduction.h"

#include <QtCore/QLineF>
#include <QtGui/QColor>
#include <QtWidgets/QWidget>

#include <vector>

class WaveFormView : public QWidget {
public:
    static constexpr double kUpperBaseline = 80;
    static constexpr double kLowerBaseline = 30;
    static constexpr int kMaxBarHeight = 24;
    static constexpr int kBarSpacing = 2;
    static QColor barColor() { return QColor(34, 255, 166); }

    explicit WaveFormView(QWidget *parent = nullptr);

    // Reads the whole sound of the file at `path` as 16-bit samples at its
    // own rate and keeps its reduction. A missing or unreadable file, or
    // one without sound, leaves the view as it was (false).
    bool setAudioPath(const QString &path);

    // The values of the first and second channel; `channelCount` is the
    // number of lists in use (0 before a reading, 1 or 2 after).
    const std::vector<int> &sampleAry(int channel) const { return m_values[size_t(channel)]; }
    int channelCount() const { return m_channelCount; }
    bool isCollected() const { return m_isCollected; }
    // Takes values as a reading would leave them.
    void setSampleAry(std::vector<int> first, std::vector<int> second, int channelCount);

    // The baselines and bars for a view `width` wide and `height` high, in
    // widget coordinates; nothing before a completed reading.
    std::vector<QLineF> linesToDraw(double width, double height) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::array<std::vector<int>, WaveformReduction::kMaxKeptChannels> m_values;
    int m_channelCount = 0;
    bool m_isCollected = false;
};
