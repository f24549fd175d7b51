/*
 * Holds the workspace's decisions as functions of their arguments, so the view gathers the current
 * state, asks here and applies the answer. Zoom steps, aspect labels and the splitter height come
 * from plain numbers. Panel state travels as a map of words that the view loads, updates and
 * stores again. The toolbox and gate rules turn the selection and the playing state into what may
 * open or receive input.
 */
#include "app/shell/workspace/WorkspaceRules.h"

#include "app/model/sources/OVImageSource.h"
#include "app/model/sources/OVSource.h"

#include <algorithm>
#include <cmath>

namespace shell::workspace {

namespace {

// These words and keys end up in the stored defaults, and resetUIParameterFromCache spells the
// same strings itself, so a change here must be made there too and would orphan saved layouts.
const QString kOpen = QStringLiteral("open");
const QString kClose = QStringLiteral("close");
const QString kPanelLib = QStringLiteral("panelLibView");
const QString kProperties = QStringLiteral("propertiesView");
const QString kFileList = QStringLiteral("fileListView");
const QString kSourceLibrary = QStringLiteral("sourceLibraryView");

} // namespace

// Gives the position after the last step below the scale: with steps 25, 50, 100 a scale of 60
// gives 2. Above every step the result equals the list's size, one past its end, and with no step
// below the scale the current index stays.
qint64 zoomIndexForBinding(double scale, const QVariantList &steps, qint64 current)
{
    qint64 index = current;
    for (qsizetype i = 0; i < steps.size(); ++i)
        if (scale > steps[i].toDouble()) index = i + 1;
    return index;
}

// Gives the last step below the scale itself, one less than zoomIndexForBinding: with steps 25,
// 50, 100 a scale of 60 gives 1. Both expect ascending steps, since the last match wins.
qint64 zoomIndexForAutoFit(double scale, const QVariantList &steps, qint64 current)
{
    qint64 index = current;
    for (qsizetype i = 0; i < steps.size(); ++i)
        if (scale > steps[i].toDouble()) index = i;
    return index;
}

const QStringList &aspectRatioTitles()
{
    static const QStringList titles{QStringLiteral("0.75  :  1"), QStringLiteral("1  :  1"), QStringLiteral("4  :  3"),
                                    QStringLiteral("9  :  16"), QStringLiteral("16  :  9")};
    return titles;
}

// Finds the title whose ratio is within 0.01 of the video's and returns it without spaces: 1920 x
// 1080 gives "16:9". An empty size or an unlisted ratio such as 1000 x 700 keeps the current
// label.
QString aspectRatioLabel(const QSizeF &videoSize, const QString &current)
{
    if (!(videoSize.width() > 0) || !(videoSize.height() > 0)) return current;
    const double ratio = videoSize.width() / videoSize.height();
    for (const QString &title : aspectRatioTitles()) {
        QString plain = title;
        plain.remove(QLatin1Char(' '));
        const QStringList sides = plain.split(QLatin1Char(':'));
        if (sides.size() != 2) continue;
        const double value = sides[0].toDouble() / sides[1].toDouble();
        if (std::fabs(value - ratio) < 0.01) return plain;
    }
    return current;
}

// The height runs from the pointer down to the workspace's bottom, leaving 120 above it. With
// bottom 900 and height 800, a pointer at 600 gives 300 and one at 100 gives 680, not 800. The
// minimum is applied last, so it wins in a very low workspace.
double splitterHeight(double pointerY, double workspaceBottom, double workspaceHeight, double minimum)
{
    const double wanted = workspaceBottom - pointerY;
    return std::max(minimum, std::min(wanted, workspaceHeight - 120.0));
}

QVariantMap panelStateFrom(const QVariant &stored)
{
    QVariantMap state = stored.typeId() == QMetaType::QVariantMap ? stored.toMap() : QVariantMap();
    // Nothing stored, a value of another type and an empty map all give the same first layout:
    // toolbox and source library open.
    if (state.isEmpty()) state = {{kPanelLib, kOpen}, {kSourceLibrary, kOpen}};
    return state;
}

// Only the changed column's pair is rewritten, so the other column keeps its stored words. An
// unknown code returns the state unchanged.
QVariantMap panelStateAfter(QVariantMap state, int code, bool panelLib, bool properties, bool fileList,
                            bool sourceLibrary)
{
    const auto word = [](bool shown) { return shown ? kOpen : kClose; };
    if (code == 1 || code == 2) {
        state.insert(kPanelLib, word(panelLib));
        state.insert(kProperties, word(properties));
    } else if (code == 3 || code == 4) {
        state.insert(kFileList, word(fileList));
        state.insert(kSourceLibrary, word(sourceLibrary));
    }
    return state;
}

ToolboxOpening toolboxOpeningFor(const OVSource *selected)
{
    // An empty selection is treated like a selected video.
    if (!selected || selected->sourceType() == OVSource::TypeVideo) return {std::nullopt, false, true};
    if (selected->sourceType() == OVSource::TypePicture) {
        const auto *picture = dynamic_cast<const OVImageSource *>(selected);
        const int type = picture ? int(picture->imageType()) : 0;
        if (type == OVImageSource::ImageSketch) return {QStringLiteral("Sketch"), false, false};
        if (type == OVImageSource::ImageTrack) return {};
        return {QStringLiteral("Stamp"), true, false};
    }
    if (selected->sourceType() == OVSource::TypeText) return {QStringLiteral("Text"), false, false};
    return {};
}

// Playing is tested first, so the project's editability counts only while stopped, and recording
// counts only during play.
Gate gateFor(bool playing, bool recording, bool projectCanEdit)
{
    if (playing) return recording ? Gate::OnlyRecordButton : Gate::Nothing;
    return projectCanEdit ? Gate::Pass : Gate::OnlyProjectList;
}

bool pressStopsPlay(double currentTime, double startPlayTime)
{
    return std::fabs(currentTime - startPlayTime) > 0.3;
}

} // namespace shell::workspace
