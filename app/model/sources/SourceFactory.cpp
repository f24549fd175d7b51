/*
 * Keeps a table of source kinds and picks the maker function for each request from it, by stored
 * type for media files and info records and by archived class name for coders. The table is filled
 * while the shared instance is being built and is read through const methods afterwards, so
 * lookups take no lock. A lookup by type falls back to the TypeOther kind; a lookup by class name
 * has no fallback and gives null.
 */
#include "app/model/sources/SourceFactory.h"

#include "app/model/sources/OVAudioSource.h"
#include "app/model/sources/OVImageSource.h"
#include "app/model/sources/OVSource.h"
#include "app/model/sources/OVTextSource.h"
#include "app/model/sources/OVVideoSource.h"

#include <algorithm>

const SourceFactory &SourceFactory::shared()
{
    static const SourceFactory factory = [] {
        SourceFactory made;
        // The kinds of the model; a new kind adds its line. The order is
        // the order of the import lists.
        OVSource::registerKind(made);
        OVAudioSource::registerKind(made);
        OVImageSource::registerKind(made);
        OVVideoSource::registerKind(made);
        OVTextSource::registerKind(made);
        return made;
    }();
    return factory;
}

void SourceFactory::registerKind(const Kind &kind)
{
    // Both keys have to be unused: a kind that shares just one of them with a known kind is
    // dropped whole.
    const bool taken = std::any_of(m_kinds.begin(), m_kinds.end(), [&kind](const Kind &known) {
        return known.sourceType == kind.sourceType || known.archiveClassName == kind.archiveClassName;
    });
    if (!taken) m_kinds.push_back(kind);
}

const SourceFactory::Kind *SourceFactory::kindOfType(qint64 type) const
{
    const Kind *other = nullptr;
    // An exact match returns at once, while the TypeOther kind is only remembered on the way. A
    // stored type of 9 therefore gets the plain kind, or null when none is registered.
    for (const Kind &kind : m_kinds) {
        if (kind.sourceType == type) return &kind;
        if (kind.sourceType == OVSource::TypeOther) other = &kind;
    }
    return other;
}

std::shared_ptr<OVSource> SourceFactory::sourceWithFilePath(qint32 type, const QString &path,
                                                            const ProjectContextPtr &project) const
{
    const Kind *kind = kindOfType(type);
    // A known kind without a file maker hands the file to the plain kind instead of failing.
    if (kind && !kind->withFilePath) kind = kindOfType(OVSource::TypeOther);
    return kind && kind->withFilePath ? kind->withFilePath(path, project) : nullptr;
}

std::shared_ptr<OVSource> SourceFactory::sourceWithInfo(qint64 type, const QVariantMap &info) const
{
    const Kind *kind = kindOfType(type);
    return kind && kind->withSourceInfo ? kind->withSourceInfo(info) : nullptr;
}

std::shared_ptr<OVSource> SourceFactory::sourceWithCoder(const QString &className, const SourceCoder &coder,
                                                         const ProjectContextPtr &project) const
{
    for (const Kind &kind : m_kinds) {
        if (kind.archiveClassName == className) return kind.withCoder ? kind.withCoder(coder, project) : nullptr;
    }
    return nullptr;
}

QStringList SourceFactory::fileTypes(bool onTrackOnly) const
{
    QStringList types;
    for (const Kind &kind : m_kinds) {
        if (kind.fileTypes && (kind.onTrack || !onTrackOnly)) types += kind.fileTypes();
    }
    return types;
}
