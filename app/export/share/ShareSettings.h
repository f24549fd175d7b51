#pragma once
// The deployment settings of the share sites (user defaults, empty unless a
// deployment sets them) and the "not configured" answer of an adaptor
// whose settings are missing.

#include "platform/foundation/Error.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

namespace share {

inline const QString kTuveliaHostKey = QStringLiteral("TuveliaHost");
inline const QString kIQiYiAPIHostKey = QStringLiteral("iQiYiAPIHost");
inline const QString kIQiYiUploadHostKey = QStringLiteral("iQiYiUploadHost");
inline const QString kIQiYiClientIDKey = QStringLiteral("iQiYiClientID");
inline const QString kIQiYiClientSecretKey = QStringLiteral("iQiYiClientSecret");

inline const QString kYouTubeClientIDKey = QStringLiteral("YouTubeClientID");
inline const QString kYouTubeClientSecretKey = QStringLiteral("YouTubeClientSecret");
inline const QString kYouTubeRedirectURIKey = QStringLiteral("YouTubeRedirectURI");
inline const QString kYouTubeAuthorizeURLKey = QStringLiteral("YouTubeAuthorizeURL");
inline const QString kYouTubeTokenURLKey = QStringLiteral("YouTubeTokenURL");
inline const QString kYouTubeUserInfoURLKey = QStringLiteral("YouTubeUserInfoURL");
inline const QString kYouTubeUploadURLKey = QStringLiteral("YouTubeUploadURL");
inline const QString kYouTubeScopeKey = QStringLiteral("YouTubeScope");
inline const QString kYouTubeWatchURLKey = QStringLiteral("YouTubeWatchURL");
inline const QString kYouTubeChunkSizeKey = QStringLiteral("YouTubeChunkSize");

inline const QString kVimeoClientKeyKey = QStringLiteral("VimeoClientKey");
inline const QString kVimeoClientSecretKey = QStringLiteral("VimeoClientSecret");
inline const QString kVimeoRedirectURIKey = QStringLiteral("VimeoRedirectURI");
inline const QString kVimeoAPIURLKey = QStringLiteral("VimeoAPIURL");
inline const QString kVimeoPageURLKey = QStringLiteral("VimeoPageURL");
inline const QString kVimeoChunkSizeKey = QStringLiteral("VimeoChunkSize");

inline const QString kFacebookSharePermissionsKey = QStringLiteral("FacebookSharePermissions");
inline const QString kFacebookDefaultSharePermissions =
    QStringLiteral("status_update,export_stream,publish_stream,publish_actions,offline_access,video_upload");

inline const QString kYoukuClientIDKey = QStringLiteral("YoukuClientID");
inline const QString kYoukuClientSecretKey = QStringLiteral("YoukuClientSecret");
inline const QString kYoukuOAuthURLKey = QStringLiteral("YoukuOAuthURL");
inline const QString kYoukuAPIURLKey = QStringLiteral("YoukuAPIURL");
inline const QString kYoukuRedirectURIKey = QStringLiteral("YoukuRedirectURI");
inline const QString kYoukuVideoPageURLKey = QStringLiteral("YoukuVideoPageURL");
inline const QString kYoukuSliceSizeKey = QStringLiteral("YoukuSliceSize");

// The setting's text, trailing "/" trimmed.
QString setting(const QString &key);
// True when every setting named has a value.
bool configured(const QStringList &keys);
// A size setting in bytes: `fallback` when unset or not a positive number.
qint64 sizeSetting(const QString &key, qint64 fallback);
// The MIME type of a file name's extension, `fallback` when none is known.
QString mimeTypeForFileName(const QString &fileName, const QString &fallback = QStringLiteral("video/mp4"));

// The error domain of the share adaptors and their codes.
inline const QString kErrorDomain = QStringLiteral("Share");
inline constexpr int kNotConfigured = 1;
inline constexpr int kUnsafeAddress = 2;
inline constexpr int kFileUnreadable = 3;
platform::Error notConfigured(const QString &site);

} // namespace share
