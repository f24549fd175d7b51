/*
 * Saves five environment variables, points them at folders created under one temporary root, and
 * puts them back on destruction. The environment belongs to the whole process, so code that reads
 * these variables earlier keeps the old paths.
 */
#include "tests/support/TempHome.h"

#include <QtCore/QDir>

namespace quiblet::test {
namespace {
const char *const kVariables[] = {"HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME",
                                  "XDG_DOCUMENTS_DIR"};
}

TempHome::TempHome()
{
    for (const char *name : kVariables) {
        // Only variables that were set get an entry; the destructor removes those without one, so
        // unset and set-but-empty are both restored exactly.
        if (qEnvironmentVariableIsSet(name)) m_saved[name] = qgetenv(name);
    }
    const QString root = m_dir.path();
    const auto set = [&](const char *name, const QString &sub) {
        const QString folder = sub.isEmpty() ? root : root + QLatin1Char('/') + sub;
        QDir().mkpath(folder);
        qputenv(name, QFile::encodeName(folder));
    };
    set("HOME", QString());
    set("XDG_DATA_HOME", QStringLiteral(".local/share"));
    set("XDG_CACHE_HOME", QStringLiteral(".cache"));
    set("XDG_CONFIG_HOME", QStringLiteral(".config"));
    set("XDG_DOCUMENTS_DIR", QStringLiteral("Documents"));
}

TempHome::~TempHome()
{
    for (const char *name : kVariables) {
        auto it = m_saved.find(name);
        if (it == m_saved.end()) qunsetenv(name);
        else qputenv(name, it->second);
    }
}

} // namespace quiblet::test
