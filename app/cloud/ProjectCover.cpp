/*
 * Turns a project's first clip into a picture file and derives that file's name and folder from
 * the project id. writeCover branches on the kind of clip: a picture is redrawn and written during
 * the call, a video clip is asked for a thumbnail that races a timer, and anything else is
 * answered with false. Both file-writing branches go through writeTiff, and the answers are posted
 * to the main thread.
 */
#include "app/cloud/ProjectCover.h"

#include "app/cloud/CloudObjectKeys.h"
#include "app/model/document/VideoDataManager.h"
#include "app/model/sources/OVImageSource.h"
#include "app/model/sources/OVVideoSource.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/StandardFolders.h"

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QPointer>
#include <QtCore/QSaveFile>
#include <QtGui/QImage>

#include <algorithm>
#include <memory>

const QString ProjectCover::folderName = QStringLiteral("projectCover");

namespace {

const QString kCoverSuffix = QStringLiteral("_cover.png");

bool writeTiff(const QImage &image, const QString &path)
{
    // The picture is encoded in memory first, so a failed encoding never touches the file;
    // QSaveFile then keeps an existing cover intact until commit.
    if (image.isNull() || path.isEmpty()) return false;
    QByteArray data;
    QBuffer buffer(&data);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "TIFF")) return false;
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size() && file.commit();
}

// A picture clip's cover: one scale factor so that both sides reach the
// minimum.
QImage pictureCover(OVImageSource &picture)
{
    const QImage image = picture.image();
    // The sides are divisors below, so an empty picture has to leave here.
    if (image.isNull() || image.width() <= 0 || image.height() <= 0) return {};
    // The larger factor wins, so the shorter side lands on 240. For 480 x 120 the factors are 0.5
    // and 2, and 2 gives 960 x 240; for 960 x 480 they are 0.25 and 0.5, which shrinks it to 480 x
    // 240.
    const double scale = std::max(ProjectCover::kMinimumSide / image.width(), ProjectCover::kMinimumSide / image.height());
    return picture.thunbnailImageWithImageSize(QSizeF(image.width() * scale, image.height() * scale));
}

} // namespace

QString ProjectCover::coverDirectory(bool create)
{
    const QString directory = QDir(platform::StandardFolders::cachesDirectory()).filePath(folderName);
    if (create) QDir().mkpath(directory);
    return directory;
}

QString ProjectCover::coverName(const QString &projectID)
{
    return CloudObjectKeys::isPlainName(projectID) ? projectID + kCoverSuffix : QString();
}

QString ProjectCover::coverPath(const QString &projectID)
{
    const QString name = coverName(projectID);
    // The folder is only named here, not created; a caller about to write needs
    // coverDirectory(true) first.
    return name.isNull() ? QString() : coverDirectory() + QLatin1Char('/') + name;
}

void ProjectCover::writeCover(VideoDataManager &project, const QString &path, QObject *context,
                              std::function<void(bool written)> done, int waitMs)
{
    const auto &clips = project.videoMaterialAry();
    // A project without clips gives a null pointer; both casts below then yield null, and the call
    // ends in the branch that answers false.
    const std::shared_ptr<OVSource> first = clips.empty() ? nullptr : clips.front();
    if (auto picture = std::dynamic_pointer_cast<OVImageSource>(first); picture && first->sourceType() == OVSource::TypePicture) {
        const bool written = writeTiff(pictureCover(*picture), path);
        platform::dispatchMain(context, [done = std::move(done), written] { done(written); });
        return;
    }
    auto clip = std::dynamic_pointer_cast<OVVideoSource>(first);
    if (!clip) {
        platform::dispatchMain(context, [done = std::move(done)] { done(false); });
        return;
    }
    // The thumbnail or the time limit, whichever comes first, ends the wait.
    auto pending = std::make_shared<std::function<void(bool)>>(std::move(done));
    QPointer<QObject> guard(context);
    const auto finish = [pending, guard](bool written) {
        if (!*pending) return;
        // The handler is taken out before it is called, so a second finish, even one made from
        // inside the handler, finds it empty and returns.
        const auto handler = std::exchange(*pending, {});
        if (guard) handler(written);
    };
    // The timer is set before the thumbnail is requested. With waitMs 5000 and a thumbnail after
    // 6000 ms, the handler gets false at 5000 and the late picture is dropped unwritten.
    platform::dispatchMainAfter(waitMs, context, [finish] { finish(false); });
    clip->getFirstThumbnailImage([finish, pending, path, guard](QImage image) {
        // Too late: the wait has ended without a cover.
        if (!guard || !*pending) return;
        const bool written = writeTiff(image, path);
        // A thumbnail handed over at once still answers after this call.
        platform::dispatchMain(guard, [finish, written] { finish(written); });
    });
}
