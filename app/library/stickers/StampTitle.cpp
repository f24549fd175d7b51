/*
 * Picks the title key from the locale's language, territory and script, and looks it up in the
 * pack's titles.
 */
#include "app/library/stickers/StampTitle.h"

#include "app/library/stickers/StampModel.h"

QString StampTitle::titleKey(const QLocale &locale)
{
    return titleKey(locale.language(), locale.script(), locale.territory());
}

QString StampTitle::titleKey(QLocale::Language language, QLocale::Script script, QLocale::Territory territory)
{
    // Script matters only once language and territory match: Chinese in Taiwan gets "en",
    // Traditional script in China "zh-tw".
    if (language == QLocale::Chinese && territory == QLocale::China)
        return script == QLocale::TraditionalChineseScript ? QStringLiteral("zh-tw") : QStringLiteral("zh-cn");
    return QStringLiteral("en");
}

QString StampTitle::title(const StampModel &pack, const QLocale &locale)
{
    return pack.titleDic.value(titleKey(locale)).toString();
}
