#pragma once
// Makes source records of the right kind. Each kind registers its makers
// with the factory (registerKind of the kind): the stored type it is read
// for, the class name of its archived form, and how it is made from a
// media file, a Source entry record and an archived form. The kinds of
// the model are registered when the factory is first used; the plain
// OVSource is the kind of the type "other" and stands in for every type
// no kind claims. Any thread once made; nothing registers later.

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariantMap>

#include <memory>
#include <vector>

class OVSource;
class SourceCoder;
class SourceProjectContext;

class SourceFactory {
public:
    using ProjectContextPtr = std::shared_ptr<const SourceProjectContext>;
    using FromFile = std::shared_ptr<OVSource> (*)(const QString &path, const ProjectContextPtr &project);
    using FromInfo = std::shared_ptr<OVSource> (*)(const QVariantMap &info);
    using FromCoder = std::shared_ptr<OVSource> (*)(const SourceCoder &coder, const ProjectContextPtr &project);

    struct Kind {
        // The stored "type" the kind is made for.
        qint32 sourceType = 0;
        // The class name written with the archived form.
        QString archiveClassName;
        // Null for a kind that is never made from a media file.
        FromFile withFilePath = nullptr;
        FromInfo withSourceInfo = nullptr;
        FromCoder withCoder = nullptr;
        // The file extensions the kind imports; null for none.
        QStringList (*fileTypes)() = nullptr;
        // Whether its files can go onto a video track.
        bool onTrack = false;
    };

    // A kind made through the static factories of T (initWithFilePath,
    // initWithSourceInfo, initWithCoder); the kind adds the rest. Used where
    // T is complete.
    template <typename T> static Kind kindOf(qint32 sourceType, const QString &archiveClassName)
    {
        Kind kind;
        kind.sourceType = sourceType;
        kind.archiveClassName = archiveClassName;
        kind.withFilePath = [](const QString &path, const ProjectContextPtr &project) -> std::shared_ptr<OVSource> {
            return T::initWithFilePath(path, project);
        };
        kind.withSourceInfo = [](const QVariantMap &info) -> std::shared_ptr<OVSource> {
            return T::initWithSourceInfo(info);
        };
        kind.withCoder = [](const SourceCoder &coder, const ProjectContextPtr &project) -> std::shared_ptr<OVSource> {
            return T::initWithCoder(coder, project);
        };
        return kind;
    }

    // The factory with every kind of the model registered.
    static const SourceFactory &shared();

    // A record for a media file of the type (sourceTypeWithFilePath), made
    // for `project` (which may be null).
    std::shared_ptr<OVSource> sourceWithFilePath(qint32 type, const QString &path,
                                                 const ProjectContextPtr &project) const;
    // A record filled from a Source entry record of the stored type.
    std::shared_ptr<OVSource> sourceWithInfo(qint64 type, const QVariantMap &info) const;
    // The kind of that class name; null for an unknown name or a damaged
    // record.
    std::shared_ptr<OVSource> sourceWithCoder(const QString &className, const SourceCoder &coder,
                                              const ProjectContextPtr &project) const;

    // The extensions of every kind, in the order the kinds registered;
    // with `onTrackOnly` only those of kinds whose files go onto a track.
    QStringList fileTypes(bool onTrackOnly) const;

    // Adds a kind; a later kind of the same type or class name is ignored.
    void registerKind(const Kind &kind);

private:
    SourceFactory() = default;
    const Kind *kindOfType(qint64 type) const;

    std::vector<Kind> m_kinds;
};
