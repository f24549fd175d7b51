/*
 * Opens a path, makes sure the opened descriptor is a regular file, and feeds its bytes block by
 * block into an OpenSSL MD5 context. A failure at any step ends in a null string.
 */
#include "app/cloud/FileMD5.h"

#include <QtCore/QFile>

#include <openssl/evp.h>

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Large enough that the digest, not the system calls, sets the pace.
constexpr size_t blockSize = 1 << 20;

struct FileDescriptor {
    int fd = -1;
    ~FileDescriptor()
    {
        if (fd >= 0) ::close(fd);
    }
};

} // namespace

QString FileMD5::fileMD5String(const QString &path)
{
    if (path.isEmpty()) return {};
    FileDescriptor file;
    // Non-blocking, so that a pipe in the way cannot stall the caller.
    file.fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat info {};
    // The type is tested on the open descriptor, not on the path, so the file that passes the test
    // is the very one read below.
    if (file.fd < 0 || ::fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode)) return {};
    ::posix_fadvise(file.fd, 0, 0, POSIX_FADV_SEQUENTIAL);

    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    if (!context || EVP_DigestInit_ex(context.get(), EVP_md5(), nullptr) != 1) return {};

    // Each thread allocates its buffer at its first digest and then reuses it, so parallel workers
    // never share one.
    thread_local std::vector<unsigned char> buffer(blockSize);
    for (;;) {
        const ssize_t count = ::read(file.fd, buffer.data(), buffer.size());
        if (count < 0) {
            // A signal that arrives before any byte was read is no read error: the same read is
            // repeated.
            if (errno == EINTR) continue;
            return {};
        }
        if (count == 0) break;
        if (EVP_DigestUpdate(context.get(), buffer.data(), static_cast<size_t>(count)) != 1) return {};
    }

    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context.get(), digest, &length) != 1) return {};
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(digest), length).toHex());
}
