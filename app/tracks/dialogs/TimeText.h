#pragma once
// Lengths typed as time text "hh:mm:ss.t": the whole text must match
// [0-9][0-9]+:+[0-5][0-9]+:[0-5][0-9]+(.+[0-9]|) and be at most 10
// characters long ("." stands for any character, as it always has, so
// "00:00:05x5" passes).

#include <QtCore/QString>

namespace tracks {

bool isValidTimeText(const QString &text);

// The shortest length a dialog accepts: a layer or clip shorter than a
// tenth of a second would have no frame to show.
inline constexpr double kMinimumLengthSeconds = 0.1;

} // namespace tracks
