/*
 * Decodes a sound file in chunks, reduces it to a short list of loudness values per channel and
 * draws those as bars. setAudioPath feeds the decoder's output through WaveformReduction and hands
 * the result to setSampleAry, which stores it and asks for a repaint. paintEvent then draws
 * whatever linesToDraw computes from the stored lists and the current size, so a resize needs no
 * new reading.
 */
#include "app/timeline/inspector/WaveFormView.h"

#include "platform/foundation/YUpCoordinates.h"
#include "platform/media/AudioPlaybackDecoder.h"
#include "platform/media/MediaProbe.h"

#include <QtCore/QFileInfo>
#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

constexpr qint64 kChunkFrames = 8192;

// Full scale is 32768, one more than a 16-bit sample can hold: 0.5 becomes 16384, while 1.0 is
// clamped to 32767 instead of wrapping to a negative value.
qint16 toSample(float value)
{
    const long scaled = std::lrint(double(value) * 32768.0);
    return qint16(std::clamp<long>(scaled, -32768, 32767));
}

} // namespace

WaveFormView::WaveFormView(QWidget *parent) : QWidget(parent)
{
    setAccessibleName(tr("Waveform"));
}

bool WaveFormView::setAudioPath(const QString &path)
{
    using namespace platform::media;
    if (!QFileInfo(path).isFile()) return false;
    const auto probed = MediaProbe::probe(path);
    if (!probed.ok() || !probed.value().hasAudio) return false;
    const int rate = probed.value().audioSampleRate;
    const int channels = probed.value().audioChannels;
    WaveformReduction reduction(rate, channels);
    if (!reduction.isValid()) return false;
    auto opened = AudioPlaybackDecoder::open(path, 0, 1, {rate, channels});
    if (!opened.ok()) return false;
    AudioPlaybackDecoder &decoder = *opened.value();

    std::vector<float> decoded(size_t(kChunkFrames * channels));
    std::vector<qint16> samples(decoded.size());
    // A read of 0 frames ends the loop. A chunk may be shorter than the buffer, so only the
    // samples just read are converted; the rest is left over from the chunk before.
    while (const qint64 frames = decoder.read(decoded.data(), kChunkFrames)) {
        const auto count = size_t(frames * channels);
        std::transform(decoded.begin(), decoded.begin() + qsizetype(count), samples.begin(), toSample);
        reduction.addFrames(samples.data(), frames);
    }
    setSampleAry(reduction.values(0), reduction.values(1), reduction.keptChannels());
    return true;
}

void WaveFormView::setSampleAry(std::vector<int> first, std::vector<int> second, int channelCount)
{
    m_values[0] = std::move(first);
    m_values[1] = std::move(second);
    m_channelCount = std::clamp(channelCount, 0, WaveformReduction::kMaxKeptChannels);
    m_isCollected = true;
    update();
}

std::vector<QLineF> WaveFormView::linesToDraw(double width, double height) const
{
    std::vector<QLineF> lines;
    const std::vector<int> &first = m_values[0];
    // Mono draws the first list on both baselines, but the total and sum count it once.
    const std::vector<int> &second = m_channelCount == 2 ? m_values[1] : m_values[0];
    const qint64 total = qint64(first.size()) + (m_channelCount == 2 ? qint64(second.size()) : 0);
    if (!m_isCollected || m_channelCount == 0 || total == 0 || width < 1) return lines;

    const qint64 sum = std::accumulate(first.begin(), first.end(), qint64(0))
        + (m_channelCount == 2 ? std::accumulate(second.begin(), second.end(), qint64(0)) : 0);
    // At least 1, because the bar heights are divided by it.
    const qint64 mean = std::max<qint64>(sum / total, 1);
    const auto step = qint64(double(first.size()) / width);
    auto up = [height](double x, double y) { return platform::flippedPoint(QPointF(x, y), height); };

    lines.emplace_back(up(0, kUpperBaseline), up(width, kUpperBaseline));
    lines.emplace_back(up(0, kLowerBaseline), up(width, kLowerBaseline));
    auto bar = [&](const std::vector<int> &values, qint64 index, double x, double baseline) {
        // The lists can differ in length, as silent windows add no value, so the second may end
        // before the first.
        if (index >= qint64(values.size())) return;
        // With a mean of 1000, a value of 500 gives 500 * 24 / 1000 = 12, drawn 6 above and 6
        // below the baseline; values from 1000 up stop at 24.
        const qint64 h = std::min<qint64>(qint64(values[size_t(index)]) * kMaxBarHeight / mean, kMaxBarHeight);
        lines.emplace_back(up(x, baseline - double(h) / 2), up(x, baseline + double(h) / 2));
    };
    for (qint64 k = 0; double(k * kBarSpacing) < width; ++k) {
        const qint64 index = kBarSpacing * step * k;
        const double x = double(k * kBarSpacing);
        bar(first, index, x, kUpperBaseline);
        bar(second, index, x, kLowerBaseline);
    }
    return lines;
}

void WaveFormView::paintEvent(QPaintEvent *)
{
    const std::vector<QLineF> lines = linesToDraw(width(), height());
    if (lines.empty()) return;
    QPainter painter(this);
    painter.setPen(QPen(barColor(), 1));
    painter.drawLines(lines.data(), int(lines.size()));
}
