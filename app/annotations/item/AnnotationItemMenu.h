#pragma once
// The right-click menu of an annotation item, by entry id: "Edit" and a
// separator (text items only), "Show Keyframe Animation" or "Hide Keyframe
// Animation", "Rotate" (or "Move/Scale" while rotating), "Duration",
// "Delete". Titles are the untranslated keys; choices are told by id. The
// ids are the "menuItem" of "willRightSeletedAnnotationNotification".

#include "app/shell/widgets/ToolMenuViewDataSource.h"
#include "app/shell/widgets/ToolMenuViewDelegate.h"

#include <QtCore/QString>

#include <functional>
#include <vector>

namespace annotations {

enum class AnnotationMenuEntry : qint32 {
    Edit = 1,
    ShowKeyFrames = 2,
    HideKeyFrames = 3,
    Rotate = 4,
    MoveScale = 5,
    Duration = 6,
    Delete = 7,
};

struct AnnotationMenuRow {
    AnnotationMenuEntry id;
    QString title;
    bool separatorAfter = false;
};

std::vector<AnnotationMenuRow> annotationMenuRows(bool isText, bool showsKeyFrames, bool rotating);

// The rows of one showing and the choice, for the popup menu.
class AnnotationItemMenu : public ToolMenuViewDataSource, public ToolMenuViewDelegate {
public:
    using Chosen = std::function<void(AnnotationMenuEntry)>;
    AnnotationItemMenu(std::vector<AnnotationMenuRow> rows, Chosen chosen);

    const std::vector<AnnotationMenuRow> &rows() const { return m_rows; }

    qint64 numberOfLinesInMenuView(ToolMenuView *menu) override;
    MenuCellConfig configureOfCellIndex(qint64 index, ToolMenuView *menu) override;
    void selectIndex(qint64 index, bool isSelected, ToolMenuView *menu) override;

private:
    std::vector<AnnotationMenuRow> m_rows;
    Chosen m_chosen;
};

} // namespace annotations
