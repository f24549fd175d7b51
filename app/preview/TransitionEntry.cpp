/*
 * Builds the picker's entries from a constant table, whose row order is the display order and
 * gives each entry its index. The type is stored apart from the index because the types have gaps:
 * index 2 has type 7.
 */
#include "app/preview/TransitionEntry.h"

#include <array>

namespace {

struct Row {
    const char *name;
    const char *imageName;
    quint32 type;
};

constexpr std::array<Row, 6> kRows{{
    {"Fade into white", "fadeintowhite", 1},
    {"Fade into black", "fadeintoblack", 2},
    {"Horizontal blur", "horizontalblur", 7},
    {"Vertical blur", "verticalblur", 8},
    {"Cross zoom", "crosszoom", 9},
    {"Spotlight", "spotlight", 10},
}};

} // namespace

QString TransitionEntry::pictureName() const
{
    // "fadeintowhite" gives "transition_fadeintowhite01".
    return QStringLiteral("transition_") + imageName + QStringLiteral("01");
}

QList<TransitionEntry> TransitionEntry::contents()
{
    QList<TransitionEntry> list;
    for (int i = 0; i < int(kRows.size()); ++i)
        list.append(TransitionEntry{QString::fromLatin1(kRows[i].name), QString::fromLatin1(kRows[i].imageName), i,
                                    kRows[i].type});
    return list;
}
