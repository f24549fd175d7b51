#pragma once
// The dates the cloud views and the member window show, written from the
// design's patterns with the system locale's names and the local time
// zone: "EEE" short day name, "MMM" short month name, "MM"/"dd"/"yyyy"
// numbers, "a"/"aa" the AM/PM marker, "K" the hour mod 12 (unpadded),
// "hh" the 12-hour clock 01-12 (also without a marker), "HH" 00-23, "mm"
// and "ss"; text between single quotes stands as it is ('' is a quote),
// and so does any other character.

#include <QtCore/QDateTime>
#include <QtCore/QString>

namespace cloudviews {

// The project list's folder date: "MMM dd,yyyy K:mm aa".
inline constexpr const char *kProjectListDatePattern = "MMM dd,yyyy K:mm aa";
// The cloud project panel's created and modified dates.
inline constexpr const char *kCloudDetailDatePattern = "EEE. MMM. dd,yyyy 'at' hh:mm a";

// The member window's file dates: the day, and the day with the 12-hour
// time (no marker).
inline constexpr const char *kMemberFileDatePattern = "yyyy/MM/dd";
inline constexpr const char *kMemberFileTimePattern = "yyyy/MM/dd hh:mm:ss";

QString dateText(const QDateTime &when, const QString &pattern);

} // namespace cloudviews
