// What a trim does to the transitions around the clip and to the clips
// after it, one row per rule.

#include "app/tracks/row/TrimFixUp.h"

#include <gtest/gtest.h>

using namespace tracks;

// Readable texts in failures.
void PrintTo(const QString &text, std::ostream *out) { *out << '"' << text.toStdString() << '"'; }

namespace {

// A shape holds the clip indexes, the location (1 head, 2 tail, 3 between), the part lengths and
// whether the clips overlap.
TransitionShape head(int64_t clip, double part) { return {{clip}, 1, {part}, false}; }
TransitionShape tail(int64_t clip, double part) { return {{clip}, 2, {part}, false}; }
// The second clip is taken to be the one right after the first, so between(0, …) touches the
// trimmed clip 1 with its second part and between(1, …) with its first.
TransitionShape between(int64_t first, double a, double b, bool overlap = false)
{
    return {{first, first + 1}, 3, {a, b}, overlap};
}

// Turns a fix-up into one line of text: removed transitions first, then changed parts as
// transition[part]=length, then the push. The expected strings depend on this order.
QString describe(const TrimFixUp &fix)
{
    QStringList parts;
    for (size_t removed : fix.removed) parts << QStringLiteral("-%1").arg(removed);
    for (const TrimFixUp::Part &part : fix.parts)
        parts << QStringLiteral("%1[%2]=%3").arg(part.transition).arg(part.part).arg(part.duration);
    if (fix.pushLater > 0) parts << QStringLiteral("push %1").arg(fix.pushLater);
    return parts.join(QLatin1Char(' '));
}

} // namespace

TEST(TrimFixUp, EachRuleOfTheRowsSideOfATrim)
{
    struct Row {
        const char *rule;
        std::vector<TransitionShape> transitions;
        bool leftEdge;
        double duration, end;
        std::optional<double> next;
        const char *expected;
    };
    // The trimmed clip is index 1 in each row. A head of 1.5 s in a 2 s clip leaves the tail 0.5
    // s; a head cut to the full 2 s leaves nothing, so the tail transition is removed. The push is
    // the new end minus the next start: 10.5 − 9.0 = 1.5.
    const Row rows[] = {
        {"left edge: the between-transition at its head goes",
         {between(0, 1, 1)}, true, 3, 8, 9, "-0"},
        {"right edge: the between-transition at its tail goes",
         {between(1, 1, 1)}, false, 3, 8, 9, "-0"},
        {"left edge: the tail between-transition stays, held to the clip",
         {between(1, 2, 2)}, true, 1.5, 8, 9, "0[0]=1.5"},
        {"right edge: the head between-transition stays (its second part)",
         {between(0, 1, 2.5)}, false, 2, 8, 9, "0[1]=2"},
        {"an overlap's part on the clip is its first",
         {between(0, 2.5, 2.5, true)}, false, 2, 8, 9, "0[0]=2"},
        {"head longer than the clip: cut to it, the tail transition goes",
         {head(1, 3), tail(1, 1)}, false, 2, 8, 9, "-1 0[0]=2"},
        {"head and tail too long together: the tail's part shrinks",
         {head(1, 1.5), tail(1, 1)}, true, 2, 8, 9, "1[0]=0.5"},
        {"both fit: nothing changes", {head(1, 0.5), tail(1, 0.5)}, true, 2, 8, 9, ""},
        {"a lone tail transition is held to the clip", {tail(1, 3)}, true, 2, 8, 9, "0[0]=2"},
        {"a longer tail pushes the later clips by the overlap", {}, false, 4, 10.5, 9.0, "push 1.5"},
        {"a left-edge trim pushes nothing", {}, true, 4, 10.5, 9.0, ""},
        {"the last clip pushes nothing", {}, false, 4, 10.5, std::nullopt, ""},
        {"other clips' transitions are left alone", {head(0, 5), between(2, 1, 1)}, false, 1, 8, 9, ""},
    };
    // Uses EXPECT, so one broken rule doesn't hide the rows after it.
    for (const Row &row : rows)
        EXPECT_EQ(describe(trimFixUp(row.transitions, 1, row.leftEdge, row.duration, row.end, row.next)),
                  QString::fromLatin1(row.expected))
            << row.rule;
}
