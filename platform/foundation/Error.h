#pragma once
// The error value handed to completion callbacks: a domain, a code and a
// dictionary of details (for example {"message": "file not exist"}).
//
// Long file work started by the user (imports, exports, copies, saves)
// ends with an error of the file domain, whose code is one of the kinds
// below, so that callers tell apart what the user can act on: a wrong
// password, a package too large, a full disk, a damaged archive, a file
// that cannot be read. Errors of other domains are of kind Other.

#include <QtCore/QString>
#include <QtCore/QVariantMap>

namespace platform {

struct Error {
    enum class Kind {
        None,           // no error
        Cancelled,      // the user cancelled; nothing was left behind
        WrongPassword,  // an encrypted archive whose password does not fit
        TooLarge,       // more than the size allowed
        NoSpace,        // the disk where the result goes is full
        DamagedArchive, // not an archive, or its data do not check
        UnreadableFile, // a file to read is missing or cannot be read
        WriteFailed,    // a file or folder cannot be written
        NotAProject,    // the archive or folder holds no project
        Other,          // any error of another domain
    };

    QString domain;
    int code = 0;
    QVariantMap userInfo;

    bool isNull() const { return domain.isEmpty() && code == 0 && userInfo.isEmpty(); }
    QString message() const { return userInfo.value(QStringLiteral("message")).toString(); }
    bool operator==(const Error &) const = default;

    // The domain of file work errors.
    static QString fileDomain() { return QStringLiteral("FileWork"); }
    // An error of the file domain; Kind::None gives the null error.
    static Error make(Kind kind, const QString &message)
    {
        if (kind == Kind::None) return {};
        return Error{fileDomain(), int(kind), {{QStringLiteral("message"), message}}};
    }
    Kind kind() const
    {
        if (isNull()) return Kind::None;
        if (domain != fileDomain() || code <= int(Kind::None) || code > int(Kind::Other)) return Kind::Other;
        return Kind(code);
    }
};

} // namespace platform
