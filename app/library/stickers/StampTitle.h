#pragma once
// A sticker pack's title in the user's language: Chinese in China gives
// the "zh-tw" entry in Traditional script and the "zh-cn" entry in any
// other; everything else gives "en". A missing entry gives an empty title
// (no fall-back to "en"). The locale is read from its language, script and
// territory (its name drops the script). Any thread.

#include <QtCore/QLocale>
#include <QtCore/QString>

struct StampModel;

class StampTitle {
public:
    StampTitle() = delete;

    // "zh-tw", "zh-cn" or "en".
    static QString titleKey(const QLocale &locale);
    static QString titleKey(QLocale::Language language, QLocale::Script script, QLocale::Territory territory);
    static QString title(const StampModel &pack, const QLocale &locale = QLocale());
};
