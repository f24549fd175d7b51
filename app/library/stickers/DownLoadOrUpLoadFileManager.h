#pragma once
// Downloads sticker pack archives into the pack folder
// (Documents/"loaclStamp"). One shared instance; main thread.
//
// A download runs on the global pool into a hidden temporary file of the
// pack folder, bounded by a byte cap (a larger reply fails and leaves no
// file) and by "networkRequestTimeout" as a stall limit (a large pack on a
// slow line keeps going while bytes move). Only a 2xx reply succeeds; the
// success callback gets the file, which the caller then owns and removes.
// Callbacks run on the main thread while their context lives; a file that
// finds its context gone is removed.

#include "platform/foundation/Error.h"

#include <QtCore/QObject>
#include <QtCore/QString>

#include <atomic>
#include <functional>
#include <memory>

class DownLoadOrUpLoadFileManager : public QObject {
public:
    static DownLoadOrUpLoadFileManager *getInstance();
    explicit DownLoadOrUpLoadFileManager(QObject *parent = nullptr);

    // The pack folder, made with its parents when missing.
    static QString setPathOfDocumentsByFileCreated();
    // Whether pack folder / `name` exists (with a pack identifier: whether
    // the pack's folder exists).
    static bool isSavedFileToLocalWithCreated(const QString &name);

    using Success = std::function<void(const QString &filePath, const QString &folderPath)>;
    using Failure = std::function<void(const platform::Error &error)>;

    // Downloads `url` (a plain GET) to a temporary file named after
    // `fileName`; at most `maxBytes` bytes. The download becomes the held
    // task (a newer one replaces it without stopping the older).
    void downloadFileWithOption(QObject *context, const QString &url, const QString &fileName, qint64 maxBytes,
                                Success success, Failure failure);
    // Stops the held task; it then fails and leaves no file.
    void cancleDownLoadFileWithServiceCreated();

private:
    std::shared_ptr<std::atomic<bool>> m_task;
};
