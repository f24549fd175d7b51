/*
 * Has two outside tools read the same wave file, a Python script first and ffprobe second, and
 * gathers their answers in one WaveFacts. The read flag is set last, so a failure on the way
 * returns early with it false, perhaps with the Python fields already filled.
 */
#include "tests/library-record/support/WaveChecks.h"

#include "tests/support/ExternalTool.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

namespace quiblet::test {

WaveFacts readWave(const QString &path)
{
    WaveFacts facts;
    // The script prints two lines. The second unpacks bytes 28 to 33 as a 32-bit byte rate and a
    // 16-bit block align, which fits a header whose fmt chunk comes first; 16-bit mono at 44100
    // gives 88200 and 2.
    const ToolResult python = runPython(QStringLiteral(R"(
import struct, sys, wave
with wave.open(sys.argv[1], 'rb') as w:
    print(w.getnchannels(), w.getsampwidth(), w.getframerate(), w.getnframes())
with open(sys.argv[1], 'rb') as f:
    head = f.read(36)
print(*struct.unpack('<IH', head[28:34]))
)"),
                                        {path});
    const QStringList lines = QString::fromUtf8(python.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (!python.ok() || lines.size() != 2) return facts;
    const QStringList wave = lines[0].split(QLatin1Char(' '));
    const QStringList header = lines[1].split(QLatin1Char(' '));
    if (wave.size() != 4 || header.size() != 2) return facts;
    facts.channels = wave[0].toInt();
    facts.sampleWidth = wave[1].toInt();
    facts.frameRate = wave[2].toInt();
    facts.frames = wave[3].toLongLong();
    facts.byteRate = header[0].toInt();
    facts.blockAlign = header[1].toInt();

    const ToolResult probe = runTool(QStringLiteral("ffprobe"), {"-v", "error", "-show_streams", "-of", "json", path});
    if (!probe.ok()) return facts;
    const QJsonObject stream = QJsonDocument::fromJson(probe.out).object().value(QStringLiteral("streams")).toArray().at(0).toObject();
    facts.codec = stream.value(QStringLiteral("codec_name")).toString();
    // ffprobe writes sample_rate as a JSON string but channels as a number, hence the different
    // conversions.
    facts.probedRate = stream.value(QStringLiteral("sample_rate")).toString().toInt();
    facts.probedChannels = stream.value(QStringLiteral("channels")).toInt();
    facts.read = true;
    return facts;
}

} // namespace quiblet::test
