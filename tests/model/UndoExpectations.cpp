/*
 * Turns notifications into plain text lines and checks one edit or one undo against them. A
 * UndoNoticeLog appends a line per notification as it is posted, and text() renders the payload
 * inside it. madeOneUndoGroup compares the group count around an edit, while undoPostsExactly
 * empties the log, undoes once and compares what arrived. A test calls them in that order, so that
 * the undone group is the one the edit just made.
 */
#include "tests/model/UndoExpectations.h"

#include "app/model/sources/OVSource.h"
#include "app/model/undo/OVUndoManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UndoManager.h"

#include <QtCore/QVariantMap>

namespace quiblet::test {

namespace {

using SourcePtr = std::shared_ptr<OVSource>;

// Recurses through maps and lists. QVariantMap iterates in key order, so a map reads the same
// however it was filled: a name and an array give "{array=[...],name=Rotation}".
QString text(const QVariant &value)
{
    // A null source pointer falls through to toString(), so tagName() is not called on it.
    if (value.canConvert<SourcePtr>() && value.value<SourcePtr>()) return value.value<SourcePtr>()->tagName();
    if (value.typeId() == QMetaType::QVariantMap) {
        QStringList parts;
        const QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it) parts << it.key() + QLatin1Char('=') + text(it.value());
        return QLatin1Char('{') + parts.join(QLatin1Char(',')) + QLatin1Char('}');
    }
    if (value.typeId() == QMetaType::QVariantList) {
        QStringList parts;
        for (const QVariant &item : value.toList()) parts << text(item);
        return QLatin1Char('[') + parts.join(QLatin1Char(',')) + QLatin1Char(']');
    }
    // A value with no string form, such as a project or track pointer, becomes an empty string
    // here.
    return value.toString();
}

QString joined(const QStringList &lines)
{
    return QLatin1Char('[') + lines.join(QStringLiteral("; ")) + QLatin1Char(']');
}

} // namespace

UndoNoticeLog::UndoNoticeLog()
{
    auto &center = platform::NotificationCenter::defaultCenter();
    center.addObserver(this, QStringLiteral("UndoManagerNotification"), [this](const platform::Notification &note) {
        const QVariantMap notice = note.object.toMap();
        QString line = QStringLiteral("notice ") + notice.value(QStringLiteral("action")).toString();
        // The separating space goes in even when the data renders as nothing, which leaves a
        // trailing or doubled space in the line.
        if (notice.contains(QStringLiteral("data"))) line += QLatin1Char(' ') + text(notice.value(QStringLiteral("data")));
        if (notice.contains(QStringLiteral("others")))
            line += QLatin1Char(' ') + text(notice.value(QStringLiteral("others")));
        lines << line;
    });
    center.addObserver(this, QStringLiteral("VideoSourcesVariation"), [this](const platform::Notification &note) {
        const QVariantMap variation = note.object.toMap();
        lines << QStringLiteral("variation ") + variation.value(QStringLiteral("operation")).toString()
                     + QLatin1Char(' ') + text(variation.value(QStringLiteral("sources"))) + QLatin1Char(' ')
                     + variation.value(QStringLiteral("type")).toString();
    });
    center.addObserver(this, QStringLiteral("OrbitVariation"), [this](const platform::Notification &note) {
        const QVariantMap variation = note.object.toMap();
        lines << QStringLiteral("orbit ") + variation.value(QStringLiteral("type")).toString() + QLatin1Char(' ')
                     + variation.value(QStringLiteral("index")).toString();
    });
    for (const QString &name : {QStringLiteral("sketchUndo"), QStringLiteral("sketchRedo")})
        center.addObserver(this, name, [this, name](const platform::Notification &note) {
            lines << name + QLatin1Char(' ') + text(note.object);
        });
}

UndoNoticeLog::~UndoNoticeLog()
{
    // The callbacks capture this and append to lines, so they have to go before the object does.
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

testing::AssertionResult madeOneUndoGroup(OVUndoManager &undoManager, const std::function<void()> &edit)
{
    platform::UndoManager &history = *undoManager.manager();
    const int before = history.undoCount();
    edit();
    // Closes the group that the edit's records went into; two groups or none fail the check below.
    history.endUndoGrouping();
    const int after = history.undoCount();
    if (after == before + 1 && history.canUndo()) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "the edit left " << (after - before) << " new undo groups, not one";
}

testing::AssertionResult undoPostsExactly(OVUndoManager &undoManager, UndoNoticeLog &log, const QStringList &expected)
{
    // Drops lines posted by the edit itself, which would otherwise count as the undo's.
    log.lines.clear();
    undoManager.undo();
    QStringList posted = log.lines;
    // Trims a copy, so "notice projectSize " matches "notice projectSize" while log.lines keeps
    // the raw text.
    for (QString &line : posted) line = line.trimmed();
    if (posted == expected) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "undo posted " << joined(posted).toStdString() << ", expected "
                                       << joined(expected).toStdString();
}

} // namespace quiblet::test
