#pragma once
// The workspace's rules as plain functions: the zoom index for a preview
// scale, the aspect-ratio label, the splitter's timeline height, the saved
// panel state, what the toolbox opens for a selection, and which pointer
// events reach the workspace.

#include <QtCore/QSizeF>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <optional>

class OVSource;

namespace shell::workspace {

// On binding: the index of the smallest zoom step not below `scale`
// (i + 1 for every step below it); `current` when none is below; the
// number of steps when all are (readers bound-check).
qint64 zoomIndexForBinding(double scale, const QVariantList &steps, qint64 current);
// After auto fit: the largest step below `scale`; `current` when none is.
qint64 zoomIndexForAutoFit(double scale, const QVariantList &steps, qint64 current);

// The five aspect ratios the workspace names, as the menu titles them.
const QStringList &aspectRatioTitles();
// The blank-free title of the first ratio within 0.01 of width / height;
// `current` when none is (or the size is not positive).
QString aspectRatioLabel(const QSizeF &videoSize, const QString &current);

// The timeline's height while the splitter is dragged: from the pointer to
// the workspace's bottom (window coordinates), held to [minimum,
// workspace height - 120].
double splitterHeight(double pointerY, double workspaceBottom, double workspaceHeight, double minimum);

// The saved panel state ("PanelParameter"): the four keys "panelLibView",
// "propertiesView", "fileListView", "sourceLibraryView", each "open" or
// "close".
inline const QString kPanelParameterKey = QStringLiteral("PanelParameter");
// The stored value as read: a missing, empty or damaged value reads as the
// toolbox and the media library open.
QVariantMap panelStateFrom(const QVariant &stored);
// The state after saving panel group `code` (1, 2: the right group; 3, 4:
// the left) with the groups' views shown as given.
QVariantMap panelStateAfter(QVariantMap state, int code, bool panelLib, bool properties, bool fileList,
                            bool sourceLibrary);

// What showing the toolbox does for the selected source.
struct ToolboxOpening {
    std::optional<QString> annotationType; // the new open annotation type, if any
    bool openPanelWithSource = false;      // hand the source to the toolbox
    bool openPanelWithNewPicture = false;  // hand it a new empty picture
};
ToolboxOpening toolboxOpeningFor(const OVSource *selected);

// Where a pointer event aimed at the workspace goes.
enum class Gate { Pass, OnlyRecordButton, Nothing, OnlyProjectList };
Gate gateFor(bool playing, bool recording, bool projectCanEdit);
// Whether a left press while playing stops playback: later than 0.3 s of
// project time after play started.
bool pressStopsPlay(double currentTime, double startPlayTime);

} // namespace shell::workspace
