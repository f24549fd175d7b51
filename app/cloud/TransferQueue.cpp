/*
 * Runs a list of transfers on worker threads while the main thread keeps the records and decides
 * what comes next. start fills the free slots through startMore, transfer hands a copy of a record
 * to a worker, and the outcome is posted back to ended, which starts more or finishes the list. A
 * download list has a last step, moveAll, which runs once every record is done. Each running
 * record shares an abort flag with its worker, and cancel and the destructor use it to stop the
 * work. The files, the key function and any stored keys must be set before start.
 */
#include "app/cloud/TransferQueue.h"

#include "app/cloud/CloudObjectKeys.h"
#include "app/cloud/FileMD5.h"
#include "app/cloud/TransferStaging.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QPointer>

#include <cmath>

namespace {

// The MD5 a project file's key carries: "<...>/<md5>_<name>".
QString keyMD5(const QString &key)
{
    const QString last = key.section(QLatin1Char('/'), -1);
    const QString md5 = last.left(32);
    // The size must exceed 33 so that at least one character follows the 32 digits and the
    // underscore: 32 digits plus "_a.png" make 38 and pass, while digits plus "_" make 33 and give
    // null. Lower case lets the result be compared as plain text.
    return last.size() > 33 && last.at(32) == QLatin1Char('_') && CloudObjectKeys::isMD5Text(md5) ? md5.toLower() : QString();
}

QString describedFailure(const QString &path, const QString &reason)
{
    return QFileInfo(path).fileName() + QStringLiteral(": ") + reason;
}

} // namespace

TransferQueue::TransferQueue(std::shared_ptr<const platform::net::S3Client> client, QObject *parent)
    : QObject(parent)
    , m_client(std::move(client))
    , m_cachesDirectory(TransferStaging::defaultCachesDirectory())
{
    m_pool.setMaxThreadCount(kMaxInFlight);
}

TransferQueue::~TransferQueue()
{
    // All flags are raised before the wait, so the transfers wind down together. The wait is
    // needed because the workers use this object's members.
    for (Record &record : m_records) {
        if (record.abort) record.abort->store(true);
    }
    m_pool.waitForDone();
}

void TransferQueue::uploadFiles(const QStringList &paths)
{
    m_isUpload = true;
    m_records.clear();
    for (const QString &path : paths) m_records.append({path, {}, Status::Waiting, {}});
}

void TransferQueue::downloadFiles(const QStringList &targetPaths)
{
    // This builds the same waiting records; only the direction differs, so the flag is set after
    // the call that turned it to upload.
    uploadFiles(targetPaths);
    m_isUpload = false;
}

double TransferQueue::progress() const
{
    if (m_records.isEmpty()) return 0.0;
    // Failed records do not count as done, so a list with a failure never reaches 1.
    const auto done = std::count_if(m_records.cbegin(), m_records.cend(), [](const Record &r) { return r.status == Status::Done; });
    return static_cast<double>(done) / static_cast<double>(m_records.size());
}

bool TransferQueue::isComplete() const { return std::fabs(progress() - 1.0) < 1e-5; }

QStringList TransferQueue::paths() const
{
    QStringList list;
    for (const Record &record : m_records) list.append(record.path);
    return list;
}

void TransferQueue::start()
{
    m_running = true;
    m_failed = false;
    m_finished = false;
    if (m_records.isEmpty()) {
        // For an empty list the finished signal is emitted inside this call, so receivers must be
        // connected before start.
        finish(true);
        return;
    }
    startMore();
}

void TransferQueue::cancel()
{
    disconnect(this, &TransferQueue::fileFinished, nullptr, nullptr);
    disconnect(this, &TransferQueue::finished, nullptr, nullptr);
    // The key function is dropped along with the receivers; both must be set again before the
    // queue is restarted.
    m_keyFunction = {};
    m_running = false;
    for (Record &record : m_records) {
        if (record.status != Status::Running) continue;
        // The aborted transfer's result is dropped, so it no longer counts.
        if (record.abort) record.abort->store(true);
        // Only the record's share of the flag is released. The worker's copy keeps the raised flag
        // alive until the transfer returns.
        record.abort.reset();
        record.status = Status::Waiting;
        --m_inFlight;
    }
}

void TransferQueue::startMore()
{
    for (int index = 0; index < m_records.size() && m_inFlight < kMaxInFlight && m_running && !m_failed; ++index) {
        if (m_records[index].status == Status::Waiting) transfer(index);
    }
}

void TransferQueue::transfer(int index)
{
    Record &record = m_records[index];
    // The key is asked for on the calling thread, just before the transfer, and stored in the
    // record because moveAll needs it again.
    record.key = m_keyFunction ? m_keyFunction(record.path) : QString();
    record.status = Status::Running;
    record.abort = std::make_shared<std::atomic<bool>>(false);
    ++m_inFlight;
    // The worker gets its own copy, so it does not read m_records while the main thread changes
    // it.
    const Record job = record;
    QPointer<TransferQueue> self(this);
    m_pool.start([this, self, index, job] {
        const Outcome outcome = m_isUpload ? upload(job) : download(job);
        if (job.abort->load()) return;
        QMetaObject::invokeMethod(
            this,
            [self, index, outcome, abort = job.abort] {
                // The flag is tested again here because cancel may have run after the worker
                // posted its outcome; counting that outcome would lower m_inFlight twice.
                if (self && !abort->load()) self->ended(index, outcome);
            },
            Qt::QueuedConnection);
    });
}

TransferQueue::Outcome TransferQueue::upload(const Record &record) const
{
    if (!CloudObjectKeys::isSafeKey(record.key)) return {false, QStringLiteral("unsafe key")};
    if (m_storedKeys && m_storedKeys->contains(record.key)) return {true, {}};
    // The key carries the digest the sender computed when it listed the file.
    const auto response = m_client->putFile(record.key, record.path, keyMD5(record.key), record.abort);
    if (platform::net::S3Client::isSuccess(response)) return {true, {}};
    return {false, response.error.isNull() ? QStringLiteral("status %1").arg(response.statusCode) : response.error.message()};
}

TransferQueue::Outcome TransferQueue::download(const Record &record) const
{
    const QString md5 = keyMD5(record.key);
    const QString staged = TransferStaging::cachePathWithDirectory(m_cachesDirectory, record.key);
    // A key without an MD5 is refused for downloads, since there would be nothing to check the
    // fetched bytes against.
    if (md5.isNull() || staged.isNull()) return {false, QStringLiteral("unsafe key")};
    // A known list that lacks the key means the object is not there to fetch.
    if (m_storedKeys && !m_storedKeys->contains(record.key)) return {false, QStringLiteral("not stored")};
    if (TransferStaging::isStagedFile(staged) && FileMD5::fileMD5String(staged) == md5) return {true, {}};
    QFile partial;
    if (!TransferStaging::openPartialFile(m_cachesDirectory, staged, partial)) return {false, QStringLiteral("staging refused")};
    const auto response = m_client->getToFile(record.key, partial, record.abort);
    // Closing writes out buffered data, so the digest below covers the complete file.
    partial.close();
    // The partial file is opened through its descriptor (no link followed),
    // so it is named by its path here.
    const QString partialPath = TransferStaging::partialPath(staged);
    if (!platform::net::S3Client::isSuccess(response)) {
        QFile::remove(partialPath);
        return {false, response.error.isNull() ? QStringLiteral("status %1").arg(response.statusCode) : response.error.message()};
    }
    // The bytes are checked under the partial name, and only a match is renamed to the staged
    // name.
    if (FileMD5::fileMD5String(partialPath) != md5) {
        QFile::remove(partialPath);
        return {false, QStringLiteral("bytes do not match the key's MD5")};
    }
    if (!TransferStaging::finishPartialFile(staged)) return {false, QStringLiteral("staging failed")};
    return {true, {}};
}

void TransferQueue::ended(int index, const Outcome &outcome)
{
    // The slot is released first, so the test for zero below is true for the last running
    // transfer.
    --m_inFlight;
    Record &record = m_records[index];
    record.status = outcome.success ? Status::Done : Status::Failed;
    record.abort.reset();
    emit fileFinished(outcome.success, record.path, outcome.error);
    if (!outcome.success) {
        m_failed = true;
        if (m_failureReason.isEmpty()) m_failureReason = describedFailure(record.path, outcome.error);
    }
    if (m_failed) {
        // After a failure no new transfer starts, but the running ones are allowed to end. If one
        // of three fails, the count is 2 and the list waits; finished(false) goes out when it
        // reaches 0.
        if (m_inFlight == 0) finish(false);
        return;
    }
    if (isComplete()) {
        // An upload list is finished as it stands; for downloads the result of the move decides.
        finish(m_isUpload || moveAll());
        return;
    }
    startMore();
}

bool TransferQueue::moveAll()
{
    // Every staged file is checked before the first moves, so a list either
    // moves whole or (short of a failing disk) not at all.
    QStringList staged;
    for (const Record &record : m_records) {
        const QString path = TransferStaging::cachePathWithDirectory(m_cachesDirectory, record.key);
        if (path.isNull() || !TransferStaging::isStagedFile(path) || FileMD5::fileMD5String(path) != keyMD5(record.key)) {
            m_failureReason = describedFailure(record.path, QStringLiteral("the fetched copy changed before it was moved"));
            return false;
        }
        staged.append(path);
    }
    // The staged paths were appended in record order, so one index serves both lists.
    for (int index = 0; index < m_records.size(); ++index) {
        if (!TransferStaging::moveStagedFile(staged[index], m_records[index].path)) {
            m_failureReason = describedFailure(m_records[index].path, QStringLiteral("cannot be moved into place"));
            return false;
        }
    }
    return true;
}

void TransferQueue::finish(bool success)
{
    if (m_finished) return;
    m_finished = true;
    // The state is settled before the signal, so a receiver may call start again without having
    // its flags overwritten afterwards.
    m_running = false;
    emit finished(success, paths());
}
