#pragma once
// One save of a project, taken apart so that its file work can run on a
// worker: made on the main thread, it takes the state to write (shared
// copies of the changed sketch pictures, the bytes of the project file and
// whether they differ from the file on disk); write() does the file work
// on any thread, the project file only after every picture was written;
// finish() tells the project and its sketches how it ended, on the main
// thread. VideoDataManager::save() and saveInBackground() both use it.

#include "app/model/sources/OVImageSource.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/FileJob.h"

#include <QtCore/QByteArray>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <atomic>
#include <memory>
#include <vector>

class VideoDataManager;

class ProjectSaveSnapshot {
public:
    explicit ProjectSaveSnapshot(VideoDataManager &document);

    platform::Error write(platform::FileJob::Control &control);
    void finish(const platform::Error &error);

private:
    struct PictureWrite {
        std::weak_ptr<OVImageSource> source;
        OVImageSource::PictureWrite write;
    };

    QPointer<VideoDataManager> m_document;
    platform::Error m_error;
    bool m_nothingToDo = false;
    quint64 m_changeCount = 0;
    std::vector<PictureWrite> m_pictures;
    std::atomic<std::size_t> m_picturesWritten{0};
    QString m_filePath;
    QByteArray m_bytes;
    bool m_writeFile = false;
    QVariantMap m_info;
    QString m_modifiedVersion;
};
