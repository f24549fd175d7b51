// Capture through Qt Multimedia from a PulseAudio daemon this test starts
// itself: a null sink playing a 440 Hz sine, whose monitor a remapped
// source offers as an input (Qt lists no monitor sources). Two seconds are
// recorded and the file is read back with ffprobe, Python's wave module and
// sox.

#include "app/library/record/OVAudioRecorder.h"
#include "app/library/record/QtAudioCaptureBackend.h"
#include "tests/library-record/support/WaveChecks.h"
#include "tests/support/ExternalTool.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <csignal>

namespace {

// This name ties the two halves together: the daemon's remapped source is created with it, and the
// test finds its input device by it.
constexpr auto kToneSource = "quiblet_tone";

// Owns one private daemon for the length of a scope. The constructor blocks until the server
// answers or the attempt has failed, so callers check isReady() before using server(), and the
// destructor stops the process.
class PulseDaemon {
public:
    explicit PulseDaemon(const QString &root) : m_root(root)
    {
        const QString runtime = root + QStringLiteral("/run");
        const QString home = root + QStringLiteral("/home");
        QDir().mkpath(runtime);
        QDir().mkpath(home);
        // A runtime directory is expected to be accessible to its owner alone, which is mode 0700.
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_socket = runtime + QStringLiteral("/native");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        env.insert(QStringLiteral("HOME"), home);
        // Without DISPLAY the daemon does not reach for the X session of whoever runs the test.
        env.remove(QStringLiteral("DISPLAY"));
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        // The -n switch skips the default start-up script, so just the modules given here are
        // loaded. Their order matters: the null sink must exist before the sine and the remapped
        // source refer to it. Anonymous access spares clients the cookie, and an idle time of -1
        // keeps the daemon up while no client is connected.
        m_process.start(QStringLiteral("pulseaudio"),
                        {"-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=false", "--disallow-module-loading",
                         "-L", "module-native-protocol-unix socket=" + m_socket + " auth-anonymous=1",
                         "-L", "module-null-sink sink_name=quiblet_quiet",
                         "-L", "module-sine sink=quiblet_quiet frequency=440",
                         "-L", QStringLiteral("module-remap-source master=quiblet_quiet.monitor source_name=%1 "
                                              "source_properties=device.description=QuibletTone")
                                   .arg(QLatin1String(kToneSource))});
        // Ready once the socket exists and answers.
        m_ready = m_process.waitForStarted(10000) && QTest::qWaitFor([this] {
            // A daemon that has died ends the wait at once instead of using up the 20 seconds; the
            // state check after the wait then turns this true into not ready.
            if (m_process.state() != QProcess::Running) return true;
            // The socket file can exist before the server handles requests, so pactl must also get
            // an answer through it.
            return QFile::exists(m_socket) && quiblet::test::runTool(QStringLiteral("pactl"), {"-s", m_socket, "info"}).ok();
        }, 20000) && m_process.state() == QProcess::Running;
    }
    ~PulseDaemon()
    {
        if (m_process.state() == QProcess::NotRunning) return;
        ::kill(pid_t(m_process.processId()), SIGTERM);
        // SIGTERM lets the daemon shut down in order. If it is still there after ten seconds it is
        // killed, so that the test does not leave it running.
        if (!m_process.waitForFinished(10000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    bool isReady() const { return m_ready; }
    QString server() const { return QStringLiteral("unix:") + m_socket; }
    // Reading drains the buffer, so a second call returns just what was printed since. Standard
    // error is included because the channels are merged.
    QByteArray log() { return m_process.readAll(); }

private:
    QString m_root;
    QString m_socket;
    QProcess m_process;
    bool m_ready = false;
};

TEST(PulseCapture, TwoSecondsOfTheSineReadBackAsA440HzMonoWave)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    // Declared after the directory and before the recorder, so on the way out the recorder goes
    // first, then the daemon, and the directory holding its socket last.
    PulseDaemon daemon(root.path());
    ASSERT_TRUE(daemon.isReady()) << daemon.log().toStdString();
    // Before Qt's audio engine first connects, in this process.
    qputenv("PULSE_SERVER", daemon.server().toUtf8());
    // Qt takes its temporary path from TMPDIR on Unix, which is why the recording is later
    // expected directly inside root.
    qputenv("TMPDIR", QFile::encodeName(root.path()));

    OVAudioRecorder recorder(std::make_unique<QtAudioCaptureBackend>());
    AudioCaptureDevice tone;
    // The device list is asked again until the tone source shows up, with the event loop running
    // in between.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (const AudioCaptureDevice &device : recorder.devices())
            if (device.id == kToneSource) tone = device;
        return !tone.isNull();
    }, 20000));
    bool reported = false;
    ASSERT_TRUE(recorder.startSessionWithAudio(tone, [&reported](bool running) { reported = running; }));
    EXPECT_TRUE(reported);
    // The first samples come late (about a second in a trial): wait for them.
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder.peakPowerForChannel(0) > -40; }, 30000));

    // The completion writes to these by reference, so they are declared outside it and read only
    // after finished has turned true.
    QUrl recorded;
    platform::Error failure;
    bool finished = false;
    ASSERT_TRUE(recorder.startRecordScreenWithComplention([&](const QUrl &file, const platform::Error &error) {
        recorded = file;
        failure = error;
        finished = true;
    }).isNull());
    // Two seconds at 44100 samples each make 88200. The count is polled rather than the clock, so
    // slow delivery lengthens the wait and not the risk of a short file.
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder.recordedSamples() >= 2 * 44100; }, 30000));
    recorder.stopRecording();
    // stopRecording() does not hand over the file itself; the completion runs from the event loop.
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished; }, 10000));
    ASSERT_TRUE(failure.isNull()) << failure.message().toStdString();
    const QString path = recorded.toLocalFile();
    ASSERT_TRUE(QFile::exists(path));
    EXPECT_EQ(QFileInfo(path).absolutePath(), QFileInfo(root.path()).absoluteFilePath());
    recorder.closeSession();

    const quiblet::test::WaveFacts facts = quiblet::test::readWave(path);
    ASSERT_TRUE(facts.read);
    EXPECT_EQ(facts.codec, QStringLiteral("pcm_s16le"));
    EXPECT_EQ(facts.probedRate, 44100);
    EXPECT_EQ(facts.probedChannels, 1);
    EXPECT_EQ(facts.channels, 1);
    EXPECT_EQ(facts.sampleWidth, 2);
    EXPECT_EQ(facts.frameRate, 44100);
    // More than 88200 frames are fine, because samples can still arrive between the moment the
    // poll sees the count and the stop.
    EXPECT_GE(facts.frames, 2 * 44100);

    // sox prints its statistics on stderr; "Rough   frequency:  440".
    const quiblet::test::ToolResult stat = quiblet::test::runTool(QStringLiteral("sox"), {path, "-n", "stat"});
    ASSERT_TRUE(stat.ok()) << stat.err.toStdString();
    const QRegularExpressionMatch rough =
        QRegularExpression(QStringLiteral("Rough\\s+frequency:\\s+(\\d+)")).match(QString::fromUtf8(stat.err));
    ASSERT_TRUE(rough.hasMatch()) << stat.err.toStdString();
    // sox only estimates the frequency, so anything from 435 to 445 passes.
    EXPECT_NEAR(rough.captured(1).toInt(), 440, 5);
}

} // namespace
