#pragma once
// The audio export service: writes the sound of a video clip into its own
// AAC movie file in the background.
//
// Made with its plain constructor for each extraction and let go after the
// call; the export itself does not depend on the object. Main thread.

#include <QtCore/QString>

#include <functional>

class AudioExportManager {
public:
    AudioExportManager() = default;

    // Starts exporting the whole first audio track of `videoPath` to
    // `exportPath` (whose folder must exist) and returns at once. The file
    // appears at `exportPath` complete, some time later, or never: a clip
    // without sound, a missing or unreadable file, or a failure writes
    // nothing, and nothing is reported. While an export to `exportPath`
    // runs, a further call for that path starts no second one.
    //
    // `completion`, when given, runs once the export to `exportPath` is over
    // (whether a file was written or not), on a background thread.
    void combineWithVideoPath(const QString &videoPath, const QString &exportPath,
                              std::function<void()> completion = {});

    // Whether an export to `exportPath` is running (any thread).
    static bool isExporting(const QString &exportPath);
};
