/*
 * Routes eight URL schemes to the recorder's slot, which Qt finds by its name "open", and
 * unregisters them when the recorder is destroyed.
 */
#include "tests/notices/UrlRecorder.h"

#include <QtGui/QDesktopServices>

namespace quiblet::test {

UrlRecorder::UrlRecorder()
    : m_schemes{"http", "https", "file", "mailto", "ftp", "steam", "smb", "javascript"}
{
    for (const QString &scheme : m_schemes) QDesktopServices::setUrlHandler(scheme, this, "open");
}

UrlRecorder::~UrlRecorder()
{
    for (const QString &scheme : m_schemes) QDesktopServices::unsetUrlHandler(scheme);
}

} // namespace quiblet::test
