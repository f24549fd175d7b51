/*
 * Writes and reads ZIP archives through libzip, in a mode fixed when the object is made. Adding
 * entries only registers sources; the files are read while close() writes the archive, which is
 * when progress runs and a cancel takes effect. Reading lists the entries and passes each one's
 * data in blocks through one shared loop, to memory or to a file. Both whole-archive extractions
 * filter names first, sum the sizes for progress, then write. Failures leave a kind and a message
 * in the object, and an archive destroyed without close() is discarded.
 */
#include "platform/foundation/ZipArchive.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>

#include <zip.h>

namespace platform {

namespace {

// Folds libzip's codes into the few kinds callers act on. Codes not listed, such as a failed open
// or seek, count as read failures.
ZipArchive::ErrorKind kindFromLibzip(int code)
{
    using Kind = ZipArchive::ErrorKind;
    switch (code) {
    case ZIP_ER_OK:
        return Kind::None;
    case ZIP_ER_NOENT:
        return Kind::NotFound;
    case ZIP_ER_NOZIP:
    case ZIP_ER_INCONS:
    case ZIP_ER_MULTIDISK:
        return Kind::NotAnArchive;
    case ZIP_ER_NOPASSWD:
    case ZIP_ER_WRONGPASSWD:
    // An encryption method libzip cannot handle is reported like a wrong password.
    case ZIP_ER_ENCRNOTSUPP:
        return Kind::WrongPassword;
    case ZIP_ER_CRC:
    case ZIP_ER_ZLIB:
    case ZIP_ER_COMPRESSED_DATA:
    case ZIP_ER_COMPNOTSUPP:
    case ZIP_ER_EOF:
        return Kind::Damaged;
    case ZIP_ER_CANCELLED:
        return Kind::Cancelled;
    case ZIP_ER_WRITE:
    case ZIP_ER_TMPOPEN:
    case ZIP_ER_RENAME:
    case ZIP_ER_CLOSE:
    case ZIP_ER_REMOVE:
        return Kind::WriteFailed;
    case ZIP_ER_EXISTS:
    case ZIP_ER_INVAL:
    case ZIP_ER_ZIPCLOSED:
    case ZIP_ER_RDONLY:
        return Kind::InvalidArgument;
    default:
        return Kind::ReadFailed;
    }
}

QString libzipMessage(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    // The text belongs to the zip_error_t, so it is copied before zip_error_fini() frees it.
    const QString text = QString::fromUtf8(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

// stat() follows links, so a link to a regular file passes, while folders, devices and pipes do
// not.
bool isRegularFile(const QString &path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode);
}

// A file added to an archive being written, read when close() writes it:
// the bytes read are the progress of the write, and a cancel fails the
// read. It reaches the archive's progress state through pointers.
struct FileSource {
    // Size and time are taken when the file is added, so the progress total is known before any
    // reading; the same figures are given to libzip later.
    FileSource(const QString &path, const ZipArchive::Progress *report, qint64 *bytesDone, const qint64 *bytesTotal,
               bool *stop)
        : file(path), size(QFileInfo(path).size()), modified(QFileInfo(path).lastModified().toSecsSinceEpoch()),
          progress(report), done(bytesDone), total(bytesTotal), cancelled(stop)
    {
        zip_error_init(&error);
    }
    ~FileSource() { zip_error_fini(&error); }

    QFile file;
    qint64 size;
    qint64 modified;
    const ZipArchive::Progress *progress;
    // These point into the ZipArchive, which must outlive the source. It does, because close() and
    // the destructor release the libzip handle, and its sources with it, while the members still
    // exist.
    qint64 *done;
    const qint64 *total;
    bool *cancelled;
    zip_error_t error;
};

// libzip drives the source through these commands. A failing command stores its reason in
// source->error and returns -1; libzip then fetches the reason with ZIP_SOURCE_ERROR.
zip_int64_t fileSourceCallback(void *state, void *data, zip_uint64_t length, zip_source_cmd_t command)
{
    auto *source = static_cast<FileSource *>(state);
    switch (command) {
    case ZIP_SOURCE_OPEN:
        if (!source->file.open(QIODevice::ReadOnly)) {
            zip_error_set(&source->error, ZIP_ER_OPEN, errno);
            return -1;
        }
        return 0;
    case ZIP_SOURCE_READ: {
        // The caller is asked before each block, with the bytes read so far, so the first report
        // is 0. An empty function is skipped. The cancel flag stays set, so later reads fail too,
        // and close() uses it to tell a cancel from other failures.
        if (*source->progress && !(*source->progress)(*source->done, *source->total)) *source->cancelled = true;
        if (*source->cancelled) {
            zip_error_set(&source->error, ZIP_ER_CANCELLED, 0);
            return -1;
        }
        const qint64 n = source->file.read(static_cast<char *>(data), qint64(length));
        if (n < 0) {
            zip_error_set(&source->error, ZIP_ER_READ, EIO);
            return -1;
        }
        *source->done += n;
        return n;
    }
    case ZIP_SOURCE_CLOSE:
        source->file.close();
        return 0;
    case ZIP_SOURCE_STAT: {
        auto *st = static_cast<zip_stat_t *>(data);
        zip_stat_init(st);
        st->size = zip_uint64_t(source->size);
        st->mtime = time_t(source->modified);
        // libzip reads only the fields flagged here; the rest keep their initial values.
        st->valid = ZIP_STAT_SIZE | ZIP_STAT_MTIME;
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&source->error, data, length);
    case ZIP_SOURCE_FREE:
        // libzip owns the source once it is created and sends this as the last command, so nothing
        // may use the pointer afterwards.
        delete source;
        return 0;
    case ZIP_SOURCE_SUPPORTS:
        // The list ends at -1. Seeking is not offered, so the file is read once from front to
        // back.
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default:
        zip_error_set(&source->error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
}

} // namespace

ZipArchive::ZipArchive(zip *archive, bool writing, const QString &path, const QString &password)
    : m_archive(archive), m_writing(writing), m_path(path), m_password(password.toUtf8())
{
}

ZipArchive::~ZipArchive()
{
    // Discarding drops pending changes and leaves the file on disk as it was. close() sets the
    // handle to null, so it is not released twice.
    if (m_archive) zip_discard(m_archive);
}

std::unique_ptr<ZipArchive> ZipArchive::create(const QString &path, const QString &password, ErrorKind *error)
{
    // ZIP_TRUNCATE: whatever is at the path now is replaced at close(), and
    // is not read (it need not be an archive).
    int code = ZIP_ER_OK;
    zip *archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    // libzip writes nothing until close(), so a missing parent folder would show only then. It is
    // checked here and reported as WriteFailed.
    if (!archive || !QFileInfo(QFileInfo(path).absolutePath()).isDir()) {
        if (archive) zip_discard(archive);
        if (error) *error = archive ? ErrorKind::WriteFailed : kindFromLibzip(code);
        return nullptr;
    }
    if (error) *error = ErrorKind::None;
    return std::unique_ptr<ZipArchive>(new ZipArchive(archive, true, path, password));
}

std::unique_ptr<ZipArchive> ZipArchive::open(const QString &path, const QString &password, ErrorKind *error)
{
    int code = ZIP_ER_OK;
    zip *archive = nullptr;
    // Checking the file type first gives a clear answer without opening it: an existing folder or
    // device is reported as NotAnArchive, a missing path as NotFound.
    if (isRegularFile(path)) archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    else code = QFileInfo::exists(path) ? ZIP_ER_NOZIP : ZIP_ER_NOENT;
    if (!archive) {
        if (error) *error = kindFromLibzip(code);
        return nullptr;
    }
    if (error) *error = ErrorKind::None;
    return std::unique_ptr<ZipArchive>(new ZipArchive(archive, false, path, password));
}

// Returns false so that callers can record the failure and return in one statement. Success does
// not clear an earlier error.
bool ZipArchive::fail(ErrorKind kind, const QString &message)
{
    m_lastError = kind;
    m_errorString = message;
    return false;
}

bool ZipArchive::failFromLibzip(int zipErrorCode, const QString &context)
{
    return fail(kindFromLibzip(zipErrorCode), context + QStringLiteral(": ") + libzipMessage(zipErrorCode));
}

// Accepts a name that stays inside one folder. The backslash is refused as well, because some
// archives use it as a separator. The limit is Linux's 255 bytes per name, counted in UTF-8: 128
// two-byte letters make 256 and are refused.
bool ZipArchive::isPlainFileName(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return false;
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.contains(QChar(0)))
        return false;
    return name.toUtf8().size() <= 255;
}

// --- writing ---

bool ZipArchive::addSource(const QString &entryName, void *sourcePointer)
{
    auto *source = static_cast<zip_source_t *>(sourcePointer);
    // Without an overwrite flag, a name already in the archive makes this fail, which is reported
    // as InvalidArgument.
    const zip_int64_t index =
        zip_file_add(m_archive, entryName.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        const int code = zip_error_code_zip(zip_get_error(m_archive));
        // The archive takes over the source only when adding succeeds, so after a failure it is
        // freed here. Either way the caller must not touch it again.
        zip_source_free(source);
        return failFromLibzip(code, QStringLiteral("cannot add \"%1\"").arg(entryName));
    }
    const auto entryIndex = static_cast<zip_uint64_t>(index);
    // Level 0 asks for the default compression level, not for none.
    bool ok = zip_set_file_compression(m_archive, entryIndex, ZIP_CM_DEFLATE, 0) == 0;
    if (ok && !m_password.isEmpty())
        ok = zip_file_set_encryption(m_archive, entryIndex, ZIP_EM_TRAD_PKWARE, m_password.constData()) == 0;
    if (!ok) {
        const int code = zip_error_code_zip(zip_get_error(m_archive));
        // The entry is already in the archive; left there, it could be written without the
        // encryption that was asked for.
        zip_delete(m_archive, entryIndex);
        return failFromLibzip(code, QStringLiteral("cannot set up \"%1\"").arg(entryName));
    }
    // close() uses this count to choose between libzip and the hand-written empty archive.
    ++m_entryCount;
    return true;
}

bool ZipArchive::addFile(const QString &entryName, const QString &filePath)
{
    if (!m_archive || !m_writing) return fail(ErrorKind::InvalidArgument, QStringLiteral("archive not open for writing"));
    if (entryName.isEmpty()) return fail(ErrorKind::InvalidArgument, QStringLiteral("empty entry name"));
    // libzip reads the file only at close(), where one unreadable file
    // would sink the whole archive: refuse it here instead.
    QFile probe(filePath);
    if (!isRegularFile(filePath) || !probe.open(QIODevice::ReadOnly))
        return fail(ErrorKind::ReadFailed, QStringLiteral("cannot read \"%1\"").arg(filePath));
    probe.close();
    zip_error_t error;
    zip_error_init(&error);
    auto *reader = new FileSource(filePath, &m_progress, &m_progressDone, &m_progressTotal, &m_cancelledWriting);
    zip_source_t *source = zip_source_function_create(fileSourceCallback, reader, &error);
    if (!source) {
        // Until the libzip source exists, the reader still belongs to this method.
        delete reader;
        const int code = zip_error_code_zip(&error);
        zip_error_fini(&error);
        return failFromLibzip(code, QStringLiteral("cannot read \"%1\"").arg(filePath));
    }
    zip_error_fini(&error);
    // The size is copied first because a failing addSource() frees the source, and the reader with
    // it. The total then grows only for files that were accepted.
    const qint64 size = reader->size;
    if (!addSource(entryName, source)) return false;
    m_progressTotal += size;
    return true;
}

bool ZipArchive::addData(const QString &entryName, const QByteArray &data)
{
    if (!m_archive || !m_writing) return fail(ErrorKind::InvalidArgument, QStringLiteral("archive not open for writing"));
    if (entryName.isEmpty()) return fail(ErrorKind::InvalidArgument, QStringLiteral("empty entry name"));
    // The source owns a copy (freed by libzip), so `data` may go away.
    void *copy = std::malloc(data.isEmpty() ? 1 : static_cast<size_t>(data.size()));
    // At least one byte is requested, since malloc(0) may return null; null here therefore means
    // that memory ran out.
    if (!copy) return fail(ErrorKind::WriteFailed, QStringLiteral("out of memory"));
    if (!data.isEmpty()) std::memcpy(copy, data.constData(), static_cast<size_t>(data.size()));
    zip_error_t error;
    zip_error_init(&error);
    // The 1 hands the buffer to libzip, which releases it with free(), so it has to come from
    // malloc(). If creation fails, the buffer is still ours.
    zip_source_t *source = zip_source_buffer_create(copy, static_cast<zip_uint64_t>(data.size()), 1, &error);
    if (!source) {
        std::free(copy);
        const int code = zip_error_code_zip(&error);
        zip_error_fini(&error);
        return failFromLibzip(code, QStringLiteral("cannot add \"%1\"").arg(entryName));
    }
    zip_error_fini(&error);
    // Data entries do not add to the progress total, which counts the bytes of files alone.
    return addSource(entryName, source);
}

bool ZipArchive::writeEmptyArchive()
{
    // libzip removes the file of an archive without entries; an empty
    // archive is still an archive: just the end-of-central-directory record.
    QByteArray record(22, '\0');
    // The signature takes 4 of the 22 bytes; the 18 zero bytes left say no entries, no directory
    // and no comment.
    std::memcpy(record.data(), "PK\x05\x06", 4);
    // QSaveFile writes to a temporary file and renames it at commit, so a failure leaves the
    // previous file in place.
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly) || file.write(record) != record.size() || !file.commit())
        return fail(ErrorKind::WriteFailed, QStringLiteral("cannot write \"%1\"").arg(m_path));
    return true;
}

bool ZipArchive::close()
{
    if (!m_archive) return fail(ErrorKind::InvalidArgument, QStringLiteral("archive already closed"));
    if (m_writing && m_entryCount == 0) {
        zip_discard(m_archive);
        m_archive = nullptr;
        return writeEmptyArchive();
    }
    // A read-only archive has nothing to write, so dropping the handle is enough and cannot fail.
    if (!m_writing) {
        zip_discard(m_archive);
        m_archive = nullptr;
        return true;
    }
    // The files are read (and counted) as close() writes them.
    m_progressDone = 0;
    if (zip_close(m_archive) != 0) {
        // The error lives in the handle, which stays open after a failed zip_close(). Both codes
        // must be read before the discard frees it.
        zip_error_t *error = zip_get_error(m_archive);
        const int code = zip_error_code_zip(error);
        const bool full = zip_error_code_system(error) == ENOSPC;
        zip_discard(m_archive);
        m_archive = nullptr;
        // The cancel flag is checked first, then the full disk, because libzip's own code would
        // describe the latter only as a failed write.
        if (m_cancelledWriting) return fail(ErrorKind::Cancelled, QStringLiteral("cancelled"));
        if (full) return fail(ErrorKind::NoSpace, QStringLiteral("no space left to write \"%1\"").arg(m_path));
        return failFromLibzip(code, QStringLiteral("cannot write \"%1\"").arg(m_path));
    }
    // A successful zip_close() has already freed the handle.
    m_archive = nullptr;
    return true;
}

// --- reading ---

QList<ZipArchive::Entry> ZipArchive::entries() const
{
    QList<Entry> list;
    if (!m_archive) return list;
    const zip_int64_t count = zip_get_num_entries(m_archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(m_archive, static_cast<zip_uint64_t>(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME))
            continue;
        Entry entry;
        // The index is the entry's place in the archive, not in this list; the two differ once an
        // unreadable entry is skipped.
        entry.index = static_cast<int>(i);
        entry.name = QString::fromUtf8(st.name);
        // libzip marks the fields it knows in `valid`; the others keep the Entry's defaults.
        if (st.valid & ZIP_STAT_SIZE) entry.size = static_cast<qint64>(st.size);
        if (st.valid & ZIP_STAT_COMP_SIZE) entry.compressedSize = static_cast<qint64>(st.comp_size);
        if (st.valid & ZIP_STAT_CRC) entry.crc = st.crc;
        if (st.valid & ZIP_STAT_ENCRYPTION_METHOD) entry.encrypted = st.encryption_method != ZIP_EM_NONE;
        if (st.valid & ZIP_STAT_COMP_METHOD) entry.deflated = st.comp_method == ZIP_CM_DEFLATE;
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        // Archives made on Unix keep the file mode in the upper 16 bits: 0x81A40000 >> 16 is
        // 0x81A4, octal 100644, a regular file with rw-r--r--. For other systems the mode keeps
        // its default.
        if (zip_file_get_external_attributes(m_archive, static_cast<zip_uint64_t>(i), 0, &system, &attributes) == 0
            && system == ZIP_OPSYS_UNIX)
            entry.unixMode = attributes >> 16;
        list.append(entry);
    }
    return list;
}

std::optional<ZipArchive::Entry> ZipArchive::entry(const QString &name) const
{
    const QList<Entry> all = entries();
    // Searching from the end makes the last of several equal names win, as it does in extraction,
    // where a later entry replaces the earlier file.
    for (auto it = all.crbegin(); it != all.crend(); ++it)
        if (it->name == name) return *it;
    return std::nullopt;
}

namespace {

// Not a libzip code: an entry that gives more than its declared size.
constexpr int kOversizedEntry = -1;

// An open entry that closes itself.
struct EntryReader {
    zip_file_t *file = nullptr;
    ~EntryReader()
    {
        if (file) zip_fclose(file);
    }
};

} // namespace

// Reads the entry in blocks, handing each to `sink`; false (with the error
// set) when the entry cannot be opened, read or checked, or `sink` refuses.
template <typename Sink>
static bool readEntryBlocks(zip *archive, int index, const QByteArray &password, Sink sink, int *zipError)
{
    *zipError = ZIP_ER_OK;
    zip_stat_t st;
    zip_stat_init(&st);
    if (index < 0 || zip_stat_index(archive, static_cast<zip_uint64_t>(index), 0, &st) != 0) {
        *zipError = ZIP_ER_NOENT;
        return false;
    }
    const bool encrypted = (st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE;
    EntryReader reader;
    // An encrypted entry with no password gets null, so libzip reports a missing password, which
    // becomes WrongPassword.
    reader.file = encrypted ? zip_fopen_index_encrypted(archive, static_cast<zip_uint64_t>(index), 0,
                                                        password.isEmpty() ? nullptr : password.constData())
                            : zip_fopen_index(archive, static_cast<zip_uint64_t>(index), 0);
    if (!reader.file) {
        *zipError = zip_error_code_zip(zip_get_error(archive));
        // A failure must not leave ZIP_ER_OK behind, or it would be reported as kind None.
        if (*zipError == ZIP_ER_OK) *zipError = ZIP_ER_OPEN;
        return false;
    }
    // The declared size bounds the data: one byte more means a forged
    // size, and the read stops there.
    const zip_uint64_t declared = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
    zip_uint64_t total = 0;
    QByteArray block(64 * 1024, Qt::Uninitialized);
    for (;;) {
        // The CRC is compared when the read reaches the entry's end.
        const zip_uint64_t left = declared - total;
        // Near the end one extra byte is requested. With 10 declared, the first read asks for 11
        // and normally gets 10; the next asks for 1 and gets 0, the end. An unknown size counts as
        // 0, so such an entry may hold no data.
        const zip_uint64_t room = left < zip_uint64_t(block.size()) ? left + 1 : zip_uint64_t(block.size());
        const zip_int64_t n = zip_fread(reader.file, block.data(), room);
        if (n < 0) {
            *zipError = zip_error_code_zip(zip_file_get_error(reader.file));
            if (*zipError == ZIP_ER_OK) *zipError = ZIP_ER_READ;
            return false;
        }
        if (n == 0) break;
        total += zip_uint64_t(n);
        // This runs before the sink, so the surplus never reaches it. It also keeps `total` at or
        // below `declared`, so the unsigned subtraction above cannot wrap.
        if (total > declared) {
            *zipError = kOversizedEntry;
            return false;
        }
        // The error code stays ZIP_ER_OK here; the sink's owner has to remember why it refused.
        if (!sink(block.constData(), n)) return false;
    }
    // Closing by hand gives access to the error it returns. The pointer is then cleared so that
    // the destructor does not close the entry again.
    const int closeError = zip_fclose(reader.file);
    reader.file = nullptr;
    if (closeError != 0) {
        *zipError = closeError;
        return false;
    }
    return true;
}

std::optional<QByteArray> ZipArchive::readEntry(int index, qint64 maxSize)
{
    if (!m_archive || m_writing) {
        fail(ErrorKind::InvalidArgument, QStringLiteral("archive not open for reading"));
        return std::nullopt;
    }
    QByteArray data;
    bool tooLarge = false;
    int code = ZIP_ER_OK;
    const bool ok = readEntryBlocks(
        m_archive, index, m_password,
        [&](const char *bytes, qint64 n) {
            // The limit applies to the bytes actually unpacked, before they are appended. An entry
            // of exactly maxSize bytes passes.
            if (data.size() + n > maxSize) {
                tooLarge = true;
                return false;
            }
            data.append(bytes, n);
            return true;
        },
        &code);
    if (ok) return data;
    if (tooLarge) fail(ErrorKind::InvalidArgument, QStringLiteral("entry larger than %1 bytes").arg(maxSize));
    else failToRead(code, QStringLiteral("cannot read entry %1").arg(index));
    return std::nullopt;
}

bool ZipArchive::extractEntry(int index, const QString &destinationPath)
{
    if (!m_archive || m_writing) return fail(ErrorKind::InvalidArgument, QStringLiteral("archive not open for reading"));
    // The destination keeps its old content until commit(), so a failed or cancelled extraction
    // leaves no partial file there.
    QSaveFile out(destinationPath);
    if (!out.open(QIODevice::WriteOnly))
        return fail(ErrorKind::WriteFailed, QStringLiteral("cannot write \"%1\"").arg(destinationPath));
    bool writeFailed = false;
    bool cancelled = false;
    int code = ZIP_ER_OK;
    const bool ok = readEntryBlocks(
        m_archive, index, m_password,
        [&](const char *bytes, qint64 n) {
            writeFailed = out.write(bytes, n) != n;
            if (writeFailed) return false;
            // The count runs on across the entries of one extraction; beginExtraction() sets it
            // back to zero.
            m_progressDone += n;
            cancelled = m_progress && !m_progress(m_progressDone, m_progressTotal);
            return !cancelled;
        },
        &code);
    if (!ok) {
        // The error is read before cancelWriting(), while it still describes the failed write.
        // ResourceError is taken as a full disk.
        const bool full = out.error() == QFileDevice::ResourceError;
        out.cancelWriting();
        if (cancelled) return fail(ErrorKind::Cancelled, QStringLiteral("cancelled"));
        if (writeFailed && full)
            return fail(ErrorKind::NoSpace, QStringLiteral("no space left to write \"%1\"").arg(destinationPath));
        if (writeFailed) return fail(ErrorKind::WriteFailed, QStringLiteral("cannot write \"%1\"").arg(destinationPath));
        return failToRead(code, QStringLiteral("cannot extract entry %1").arg(index));
    }
    // Buffered data may reach the disk only now, so lack of space can still show at this point.
    if (!out.commit()) {
        if (out.error() == QFileDevice::ResourceError)
            return fail(ErrorKind::NoSpace, QStringLiteral("no space left to write \"%1\"").arg(destinationPath));
        return fail(ErrorKind::WriteFailed, QStringLiteral("cannot write \"%1\"").arg(destinationPath));
    }
    return true;
}

// Clears what an earlier extraction left, so that the error and the failed entries describe this
// run. The folder must already exist.
bool ZipArchive::beginExtraction(const QString &folder)
{
    m_failedEntries.clear();
    m_lastError = ErrorKind::None;
    m_errorString.clear();
    m_progressDone = 0;
    m_progressTotal = 0;
    if (QDir(folder).exists()) return true;
    return fail(ErrorKind::WriteFailed, QStringLiteral("no folder \"%1\"").arg(folder));
}

bool ZipArchive::extractListed(const Entry &item, const QString &target, QStringList &written,
                               const QString &writtenName)
{
    if (extractEntry(item.index, target)) {
        // Equal names overwrite one another on disk, so the name is listed once.
        if (!written.contains(writtenName)) written.append(writtenName);
        return true;
    }
    // The folder's disk or the caller ends the whole extraction; an entry
    // that cannot be read ends only itself.
    if (m_lastError == ErrorKind::Cancelled || m_lastError == ErrorKind::NoSpace || m_lastError == ErrorKind::WriteFailed)
        return false;
    m_failedEntries.insert(item.name, m_lastError);
    return true;
}

QStringList ZipArchive::extractFlat(const QString &folder)
{
    QStringList written;
    if (!beginExtraction(folder)) return written;
    const QDir dir(folder);
    const QList<Entry> all = entries();
    // The total is summed before the first write, so that progress has its full range from the
    // start.
    for (const Entry &item : all) {
        if (isPlainFileName(item.name)) m_progressTotal += item.size;
    }
    for (const Entry &item : all) {
        // An entry inside a folder, such as "a/b.txt", is skipped and not moved up to the top.
        if (!isPlainFileName(item.name)) continue;
        const QString target = dir.filePath(item.name);
        const QFileInfo targetInfo(target);
        // Only ever replace regular files of our own in the folder.
        if (targetInfo.isSymLink() || (targetInfo.exists() && !targetInfo.isFile())) continue;
        // Both sides are resolved, so a destination that is itself reached through a link still
        // compares equal.
        if (QFileInfo(targetInfo.absolutePath()).canonicalFilePath() != QFileInfo(dir.absolutePath()).canonicalFilePath())
            continue;
        if (!extractListed(item, target, written, item.name)) return written;
    }
    return written;
}

namespace {

// The parts of an entry's path when every one is a plain, visible name
// other than "__MACOSX" and the path starts with `top` (when given);
// empty otherwise. A folder entry ends in "/".
QStringList treeParts(QString name, const QString &top)
{
    // Only one slash is removed: "a/b/" gives a, b. "/a", "a//b" and "a/../b" each contain a part
    // that is not a plain name, so the whole path is refused.
    if (name.endsWith(QLatin1Char('/'))) name.chop(1);
    const QStringList parts = name.split(QLatin1Char('/'));
    for (const QString &part : parts) {
        if (!ZipArchive::isPlainFileName(part) || part.startsWith(QLatin1Char('.')) || part == QLatin1String("__MACOSX"))
            return {};
    }
    if (!top.isEmpty() && parts.first() != top) return {};
    return parts;
}

// Makes the folders of `parts` below `base`, refusing to pass through a
// link or anything that is not a folder.
bool makeFolders(const QString &base, const QStringList &parts)
{
    // Folders are made one level at a time so that each is checked before anything is created
    // below it. The link test comes first because exists() follows links and is false for a
    // dangling one.
    QString path = base;
    for (const QString &part : parts) {
        path += QLatin1Char('/') + part;
        const QFileInfo info(path);
        if (info.isSymLink() || (info.exists() && !info.isDir())) return false;
        if (!info.exists() && !QDir().mkdir(path)) return false;
    }
    return true;
}

} // namespace

QStringList ZipArchive::extractTree(const QString &folder, const QString &top)
{
    QStringList written;
    if (!beginExtraction(folder)) return written;
    const QString base = QDir(folder).absolutePath();
    // Entries are chosen in a first pass, which completes the progress total, and written in a
    // second.
    struct Planned {
        Entry entry;
        QStringList parts;
        bool isFolder;
    };
    QList<Planned> planned;
    for (const Entry &item : entries()) {
        const QStringList parts = treeParts(item.name, top);
        if (parts.isEmpty()) continue;
        const bool isFolder = item.name.endsWith(QLatin1Char('/'));
        const quint32 type = item.unixMode & S_IFMT;
        // A type of 0 means that the archive gave none, and the name decides. Otherwise type and
        // name must agree, which leaves out symbolic links and devices.
        if (type != 0 && type != (isFolder ? quint32(S_IFDIR) : quint32(S_IFREG))) continue;
        // The folder `top` itself is written as the folder of its files.
        if (!isFolder && parts.size() == 1 && !top.isEmpty()) continue;
        planned.append({item, parts, isFolder});
        if (!isFolder) m_progressTotal += item.size;
    }
    for (const Planned &item : planned) {
        // For "a/b/c.txt" the folders are a and b; a folder entry uses all its parts.
        const QStringList folders = item.isFolder ? item.parts : item.parts.mid(0, item.parts.size() - 1);
        // An entry whose folders are refused is passed over without being recorded as failed, and
        // the extraction goes on.
        if (!makeFolders(base, folders) || item.isFolder) continue;
        const QString relative = item.parts.join(QLatin1Char('/'));
        const QString target = base + QLatin1Char('/') + relative;
        const QFileInfo targetInfo(target);
        if (targetInfo.isSymLink() || (targetInfo.exists() && !targetInfo.isFile())) continue;
        if (!extractListed(item.entry, target, written, relative)) return written;
    }
    return written;
}

qint64 ZipArchive::declaredSize() const
{
    qint64 total = 0;
    for (const Entry &item : entries()) {
        // Compares with the room left before adding, since signed overflow is undefined; a sum too
        // large is reported as the maximum.
        if (item.size > std::numeric_limits<qint64>::max() - total) return std::numeric_limits<qint64>::max();
        total += item.size;
    }
    return total;
}

bool ZipArchive::failToRead(int code, const QString &context)
{
    // This code is our own and means nothing to libzip, so it gets its message here.
    if (code == kOversizedEntry)
        return fail(ErrorKind::Damaged, context + QStringLiteral(": more data than its declared size"));
    return failFromLibzip(code, context);
}

} // namespace platform
