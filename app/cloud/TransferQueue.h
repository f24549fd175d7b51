#pragma once
// Moves a list of files between the disk and object storage, one direction
// per queue, at most three transfers at a time on a thread pool of its own.
// Driven from the main thread: the key of each file comes from the owner's
// key function, results arrive as signals on the main thread.
// - uploads whose key is among the stored keys are passed over (without a
//   stored list every file is sent); a vanished file fails; a download whose
//   key a stored list lacks fails (without a list every key is requested);
// - downloads are staged at the key inside the staging folder (partial data
//   in "<staged>.awsobject"); a staged file of the same key whose bytes
//   match the key's MD5 counts as fetched; once every file is fetched the
//   staged files move onto their targets in list order (each target is
//   either the old file or the new one, never part of one);
// - any failure fails the list: `finished(false, ...)`, nothing moves,
//   and `failureReason` names the file and the reason;
// - `finished` comes exactly once, with the paths in list order; an empty
//   list finishes at once.
// `cancel` forgets the signals' receivers, aborts the running transfers and
// puts their records back to waiting.

#include "platform/net/S3Client.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QStringList>
#include <QtCore/QThreadPool>

#include <functional>
#include <memory>
#include <optional>

class TransferQueue : public QObject {
    Q_OBJECT
public:
    enum class Status { Waiting = 0, Running = 1, Done = 2, Failed = 3 };
    static constexpr int kMaxInFlight = 3;

    // The object key of a file path; a null key fails the file unwritten.
    using KeyFunction = std::function<QString(const QString &path)>;

    TransferQueue(std::shared_ptr<const platform::net::S3Client> client, QObject *parent = nullptr);
    ~TransferQueue() override;

    void setKeyFunction(KeyFunction keyFunction) { m_keyFunction = std::move(keyFunction); }
    // The keys already stored; nullopt (the loader failed): none are.
    void setStoredKeys(std::optional<QStringList> keys) { m_storedKeys = std::move(keys); }
    // The staging folder; TransferStaging::defaultCachesDirectory() unless set.
    void setCachesDirectory(const QString &directory) { m_cachesDirectory = directory; }

    void uploadFiles(const QStringList &paths);
    void downloadFiles(const QStringList &targetPaths);
    void start();
    void cancel();

    // Records done over all records; 0 without records.
    double progress() const;
    // |progress - 1| < 1e-5.
    bool isComplete() const;
    Status status(int index) const { return m_records.at(index).status; }
    int inFlight() const { return m_inFlight; }
    // What failed the list, for the user: the first failed file's name and
    // its reason ("pic.png: status 403"); empty while nothing failed.
    QString failureReason() const { return m_failureReason; }

signals:
    void fileFinished(bool success, const QString &path, const QString &error);
    void finished(bool success, const QStringList &paths);

private:
    struct Record {
        QString path;
        QString key;
        Status status = Status::Waiting;
        std::shared_ptr<std::atomic<bool>> abort;
    };
    struct Outcome {
        bool success = false;
        QString error;
    };

    void startMore();
    void transfer(int index);
    void ended(int index, const Outcome &outcome);
    void finish(bool success);
    Outcome upload(const Record &record) const;
    Outcome download(const Record &record) const;
    bool moveAll();
    QStringList paths() const;

    std::shared_ptr<const platform::net::S3Client> m_client;
    KeyFunction m_keyFunction;
    std::optional<QStringList> m_storedKeys;
    QString m_cachesDirectory;
    QList<Record> m_records;
    QString m_failureReason;
    bool m_isUpload = false;
    bool m_running = false;
    bool m_failed = false;
    bool m_finished = false;
    int m_inFlight = 0;
    QThreadPool m_pool;
};
