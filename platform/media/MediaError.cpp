/*
 * Builds the media layer's error values and tests them: a negative libav code has its text
 * appended to the caller's message, and a match needs both the domain and the code to agree.
 */
#include "platform/media/MediaError.h"

extern "C" {
#include <libavutil/error.h>
#include <libavutil/log.h>
}

#include <mutex>

namespace platform::media {

Error mediaError(MediaErrorCode code, const QString &what, int averror)
{
    QString message = what;
    if (averror < 0) {
        char text[AV_ERROR_MAX_STRING_SIZE] = {};
        av_strerror(averror, text, sizeof text);
        message += QStringLiteral(": ") + QString::fromUtf8(text);
    }
    Error error;
    error.domain = QString::fromLatin1(kMediaErrorDomain);
    error.code = static_cast<int>(code);
    error.userInfo.insert(QStringLiteral("message"), message);
    return error;
}

void quietLibraries()
{
    static std::once_flag once;
    // The log level is global to the process; a second caller arriving during the first call waits
    // until the level is set.
    std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

bool isMediaError(const Error &error, MediaErrorCode code)
{
    return error.domain == QLatin1String(kMediaErrorDomain) && error.code == static_cast<int>(code);
}

} // namespace platform::media
