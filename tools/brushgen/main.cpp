// Writes the brushes the application ships, one brush file per folder under
// "BrushConfig/", through the framework's own brush writer, and the soft
// round tip pictures of "Texture.bundle/". With --check it writes them to a
// temporary folder and compares them with the committed files.

#include "strokara/brush/BrushParameterTable.h"
#include "strokara/brush/BrushParameterValue.h"
#include "strokara/brush/OVBrushManager.h"
#include "strokara/canvas/ImageOperations.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QSaveFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>

#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

using strokara::BrushParameterInfo;
using strokara::OVBrushManager;

namespace {

const char *const kBrushFileName = "brush_parameters.obr";
const char *const kCanvasTipName = "Texture.bundle/PS_brush_11.png";
// The folder part is ASCII but the picture name is not, so generate() decodes tip names with
// fromUtf8; a Latin-1 decode would produce a different file name.
const char *const kSubLineTipName = "Texture.bundle/柔角 30 1.png";

// A soft round tip: black, with an alpha that falls smoothly from the centre
// to the rim (a raised cosine), premultiplied like every tip picture.
QImage softRoundTip(int side)
{
    QImage image(side, side, QImage::Format_RGBA8888_Premultiplied);
    // Pixels are measured at their own positions, so an even side has no pixel exactly on the
    // centre. For side 32 the centre is 15.5 and the rim 16: the four middle pixels lie at d =
    // 0.044 and get alpha 254, not 255.
    const double centre = (side - 1) / 2.0;
    const double rim = side / 2.0;
    for (int y = 0; y < side; ++y) {
        auto *row = reinterpret_cast<uchar *>(image.scanLine(y));
        for (int x = 0; x < side; ++x) {
            const double d = std::hypot(x - centre, y - centre) / rim;
            // The cut at d = 1 matters: the cosine rises again beyond the rim, and the corners of
            // a 32-pixel tip, at d = 1.37, would otherwise come back with an alpha of about 0.3.
            const double a = d >= 1.0 ? 0.0 : 0.5 + 0.5 * std::cos(M_PI * d);
            row[4 * x + 0] = row[4 * x + 1] = row[4 * x + 2] = 0;
            row[4 * x + 3] = static_cast<uchar>(std::lround(a * 255.0));
        }
    }
    return image;
}

// One entry of a brush: the setter name and value type come from the table.
QVariantMap entry(int32_t id, const QVariant &value)
{
    // The id has to be in the parameter table, because the row is dereferenced below and the
    // assertion stops only debug builds.
    const BrushParameterInfo *row = strokara::brushParameterInfo(id);
    Q_ASSERT(row);
    // The value goes in as the caller typed it, while the declared type comes from the row.
    // Nothing here reconciles the two, so callers pick the literal with care: 1.0f for a float,
    // true for a flag, 0 for an integer.
    return OVBrushManager::paramWithID(uint32_t(id), strokara::brushSetterName(row->property), value,
                                       uint32_t(row->valueType));
}

struct Brush {
    const char *folder;
    const char *name;
    QVariantList params;
};

// Settings every shipped brush shares: full-range dynamics limits and
// smoothing. The colour is the user's, so no brush carries one.
QVariantList common(int32_t blendType, int32_t textureType, float radius)
{
    // These entries come first in each brush's list, and shippedBrushes() appends the brush's own
    // after them. A change here therefore alters all five brush files.
    return {
        entry(0x1001, 0),
        entry(0x1002, blendType),
        entry(0x200A, textureType),
        entry(0x2002, radius),
        entry(0x3016, 1.0f),
        entry(0x600C, 1.0f),
        entry(0x7004, true),
        entry(0x2007, true),
    };
}

std::vector<Brush> shippedBrushes()
{
    std::vector<Brush> brushes;

    Brush pencil{"brush02", "Pencil", common(1, 1, 3.0f)};
    pencil.params << entry(0x200B, 0.9f) << entry(0x2008, 0.1f) << entry(0x1006, 0.9f) << entry(0x1007, 0.8f)
                  << entry(0x3006, 0.5f) << entry(0x3009, 0.2f) << entry(0x300B, 0.2f) << entry(0x3002, 0.05f)
                  << entry(0x3102, 0.6f) << entry(0x6102, 0.5f) << entry(0x6009, 0.3f);
    brushes.push_back(pencil);

    Brush pen{"pen", "Pen", common(1, 1, 4.0f)};
    pen.params << entry(0x200B, 1.0f) << entry(0x2008, 0.08f) << entry(0x1006, 1.0f) << entry(0x1007, 1.0f)
               << entry(0x3006, 0.4f) << entry(0x3009, 0.3f) << entry(0x300B, 0.3f) << entry(0x3102, 0.4f);
    brushes.push_back(pen);

    // The one brush with texture type 0, and the one that embeds its tip as PNG bytes (0x2001). A
    // change to softRoundTip() thus alters this brush file as well as the two tip pictures.
    Brush ink{"brush01", "Ink", common(1, 0, 10.0f)};
    ink.params << entry(0x2001, strokara::UIImagePNGRepresentation(softRoundTip(32))) << entry(0x200B, 0.5f)
               << entry(0x2008, 0.05f) << entry(0x1006, 1.0f) << entry(0x1007, 1.0f) << entry(0x3006, 0.1f)
               << entry(0x3009, 0.5f) << entry(0x300B, 0.6f) << entry(0x3102, 1.0f) << entry(0x3101, -0.3f);
    brushes.push_back(ink);

    Brush marker{"brush03", "Marker", common(1, 3, 16.0f)};
    marker.params << entry(0x200C, 0.3f) << entry(0x200B, 0.7f) << entry(0x2006, 0.5f) << entry(0x2005, 0.785398f)
                  << entry(0x2008, 0.05f) << entry(0x1006, 0.5f) << entry(0x1007, 0.6f) << entry(0x3006, 1.0f)
                  << entry(0x3009, 0.0f) << entry(0x300B, 0.0f);
    brushes.push_back(marker);

    // Blend type 5 sets this brush apart; the other four pass 1.
    Brush eraser{"eraser", "Eraser", common(5, 1, 24.0f)};
    eraser.params << entry(0x200B, 0.8f) << entry(0x2008, 0.1f) << entry(0x1006, 1.0f) << entry(0x1007, 1.0f)
                  << entry(0x3006, 1.0f) << entry(0x3009, 0.0f) << entry(0x300B, 0.0f);
    brushes.push_back(eraser);
    return brushes;
}

// QSaveFile writes to a temporary file and replaces the target only on commit(), so a failed open
// or write leaves an existing picture untouched. An empty encoding counts as failure too, since
// write() must return more than 0.
bool writePng(const QImage &image, const QString &path)
{
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly)
        && file.write(strokara::UIImagePNGRepresentation(image)) > 0 && file.commit();
}

// The relative paths of everything written.
QStringList generate(const QString &root)
{
    // An empty list is the failure signal, as a full run returns seven paths. Files written before
    // a failure stay on disk.
    QStringList written;
    for (const Brush &brush : shippedBrushes()) {
        const QString relative = QStringLiteral("BrushConfig/%1/%2").arg(QLatin1String(brush.folder),
                                                                          QLatin1String(kBrushFileName));
        QDir(root).mkpath(QStringLiteral("BrushConfig/") + QLatin1String(brush.folder));
        if (!OVBrushManager::saveParams(brush.params, strokara::kBrushVersionCurrent,
                                        QString::fromUtf8(brush.name), QDir(root).filePath(relative)))
            return {};
        written << relative;
    }
    // QSaveFile does not create missing folders, so this has to come before writePng().
    QDir(root).mkpath(QStringLiteral("Texture.bundle"));
    const std::pair<const char *, int> tips[] = {{kCanvasTipName, 64}, {kSubLineTipName, 60}};
    for (const auto &[name, side] : tips) {
        const QString relative = QString::fromUtf8(name);
        if (!writePng(softRoundTip(side), QDir(root).filePath(relative)))
            return {};
        written << relative;
    }
    return written;
}

// A file that cannot be opened reads as empty, so a missing committed file shows up in --check as
// a difference rather than as an error of its own.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Exit codes: 0 for success or no differences, 1 for a failed write or a difference, 2 for wrong
// arguments.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    // The flag counts only in first place. "--check" alone leaves no folder and "folder --check"
    // leaves two arguments, so both end in the usage message.
    const bool check = !args.isEmpty() && args.first() == QLatin1String("--check");
    const QStringList rest = check ? args.mid(1) : args;
    if (rest.size() != 1) {
        fprintf(stderr, "usage: brushgen [--check] <resources folder>\n");
        return 2;
    }
    const QString resources = rest.first();
    if (!check) {
        const QStringList written = generate(resources);
        for (const QString &name : written)
            printf("%s\n", qPrintable(name));
        return written.isEmpty() ? 1 : 0;
    }

    // Removed with its contents when main() returns, so a check leaves the resources folder as it
    // was.
    QTemporaryDir scratch;
    const QStringList written = generate(scratch.path());
    if (written.isEmpty())
        return 1;
    int differing = 0;
    for (const QString &name : written) {
        // The comparison is byte for byte, so a PNG with equal pixels but another encoding also
        // differs. The loop goes on after a mismatch to report each one, and committed files that
        // generate() does not list are not looked at.
        if (contents(QDir(scratch.path()).filePath(name)) != contents(QDir(resources).filePath(name))) {
            fprintf(stderr, "%s differs from what brushgen writes\n", qPrintable(name));
            ++differing;
        }
    }
    return differing == 0 ? 0 : 1;
}
