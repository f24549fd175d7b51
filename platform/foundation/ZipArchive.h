#pragma once
// A ZIP archive on libzip, for packages and downloaded archives.
//
// Writing: every entry is deflated at the default level and, when the
// archive has a password, encrypted with the traditional PKWARE password
// encryption (the one `zip -P` and `unzip -P` speak). Nothing reaches the
// archive's path before close(), which writes a temporary file beside it
// and renames it into place, so an existing file there stays whole when
// writing fails.
//
// Reading: the password is used only for entries marked encrypted. Each
// entry is checked while it is read: a wrong password fails when the entry
// is opened (or, for the 1 in 256 passwords that pass the check byte, on
// the CRC), damaged data fail on the CRC, and reading stops as soon as an
// entry gives more data than its declared (central directory) size, so a
// forged size never lets an entry grow unbounded; extraction then leaves
// no file.
//
// Entry names come from outside: extractFlat() writes only entries whose
// names are plain file names, and extractTree() only entries whose every
// path part is a plain, visible name, so nothing lands outside its folder.
//
// One archive object belongs to one thread at a time.

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <memory>
#include <optional>

struct zip;

namespace platform {

class ZipArchive {
public:
    enum class ErrorKind {
        None,
        NotFound,        // no file at the path, or no such entry
        NotAnArchive,    // the file is not a ZIP archive
        WrongPassword,   // an encrypted entry without or with a wrong password
        Damaged,         // CRC mismatch, undecodable data, more data than declared
        ReadFailed,      // the archive or a file to add cannot be read
        WriteFailed,     // the destination cannot be written
        InvalidArgument, // an empty or duplicate entry name, a closed archive ...
        NoSpace,         // the disk being written is full
        Cancelled,       // the progress callback asked to stop
    };

    // Told while entries are extracted (bytes written of the bytes to
    // extract) and while close() writes the archive (bytes of the added
    // files read of their sizes); returning false stops the work, which then fails with
    // Cancelled and leaves no file. Called on the archive's thread.
    using Progress = std::function<bool(qint64 done, qint64 total)>;

    struct Entry {
        int index = -1;
        QString name; // as stored (UTF-8 or guessed from the legacy code page)
        qint64 size = 0;
        qint64 compressedSize = 0;
        quint32 crc = 0;
        bool encrypted = false;
        bool deflated = false;
        // The file type and permission bits of an entry made on Unix
        // (S_IFREG, S_IFLNK, ...); 0 when the archive does not say.
        quint32 unixMode = 0;
    };

    // A new archive to write at `path`. Fails (nullptr) when the folder of
    // `path` does not exist. An empty password writes unencrypted entries.
    static std::unique_ptr<ZipArchive> create(const QString &path, const QString &password = {},
                                              ErrorKind *error = nullptr);
    // An existing archive to read.
    static std::unique_ptr<ZipArchive> open(const QString &path, const QString &password = {},
                                            ErrorKind *error = nullptr);

    // An archive being written that is destroyed without close() is dropped.
    ~ZipArchive();
    ZipArchive(const ZipArchive &) = delete;
    ZipArchive &operator=(const ZipArchive &) = delete;

    // --- writing ---
    // Adds a regular, readable file under `entryName` (read at close()).
    // Fails without changing the archive when the file cannot be read or
    // the name is empty or already taken.
    bool addFile(const QString &entryName, const QString &filePath);
    bool addData(const QString &entryName, const QByteArray &data);
    // Writes the archive (when writing) and releases it. True on success.
    bool close();

    // --- reading ---
    QList<Entry> entries() const;
    std::optional<Entry> entry(const QString &name) const;
    // The whole entry, CRC checked; fails for entries larger than `maxSize`.
    std::optional<QByteArray> readEntry(int index, qint64 maxSize = 64 * 1024 * 1024);
    // Streams the entry into `destinationPath`, replacing a file there only
    // when the whole entry was read and checked; nothing is left otherwise.
    bool extractEntry(int index, const QString &destinationPath);
    // Extracts every entry with a plain file name into `folder` (which must
    // exist); other entries are skipped. Returns the names written, in
    // archive order; a name met twice is replaced by its later entry when
    // that one reads correctly. An entry that cannot be read (wrong
    // password, damage) is skipped and noted in failedEntries(); a full
    // disk, a folder that cannot be written or a cancel stops the whole
    // extraction there (lastError() says which).
    QStringList extractFlat(const QString &folder);
    // Extracts the entries below the folder `top` (every entry when empty)
    // into `folder` (which must exist), keeping their folders: only entries
    // whose path parts are all plain names that do not start with "." and
    // are not "__MACOSX" (so no "..", no absolute path, no "\\"), and only
    // regular files and folders (an entry made on Unix as a link or a
    // device is skipped). Nothing is written through a link or over
    // something that is not a regular file. Returns the file paths
    // written, relative to `folder`, in archive order; unreadable entries,
    // a full disk and a cancel behave as in extractFlat().
    QStringList extractTree(const QString &folder, const QString &top = QString());
    // The entries the last extraction could not read, by name.
    QHash<QString, ErrorKind> failedEntries() const { return m_failedEntries; }
    void setProgress(Progress progress) { m_progress = std::move(progress); }
    // The sum of the declared sizes of the entries.
    qint64 declaredSize() const;

    // A name that is one path component: not empty, not "." or "..", no
    // "/", "\\" or NUL, at most 255 bytes of UTF-8.
    static bool isPlainFileName(const QString &name);

    ErrorKind lastError() const { return m_lastError; }
    QString errorString() const { return m_errorString; }

private:
    ZipArchive(struct zip *archive, bool writing, const QString &path, const QString &password);
    bool fail(ErrorKind kind, const QString &message);
    bool failFromLibzip(int zipErrorCode, const QString &context);
    bool failToRead(int code, const QString &context);
    bool addSource(const QString &entryName, void *source);
    bool writeEmptyArchive();
    // Extracts one entry to `target`; false when the whole extraction must
    // stop (a full disk, an unwritable folder, a cancel).
    bool extractListed(const Entry &item, const QString &target, QStringList &written, const QString &writtenName);
    bool beginExtraction(const QString &folder);

    struct zip *m_archive = nullptr;
    bool m_writing = false;
    QString m_path;
    QByteArray m_password;
    int m_entryCount = 0;
    ErrorKind m_lastError = ErrorKind::None;
    QString m_errorString;
    Progress m_progress;
    bool m_cancelledWriting = false;
    qint64 m_progressDone = 0;
    qint64 m_progressTotal = 0;
    QHash<QString, ErrorKind> m_failedEntries;
};

} // namespace platform
