/*
 * Builds the rows of an annotation's right-click menu and serves them to the popup by index. The
 * rows are fixed when the menu object is made, so the index the popup hands back is looked up in
 * the same vector that filled it. What leaves here is the entry id, which keeps the caller
 * independent of row positions.
 */
#include "app/annotations/item/AnnotationItemMenu.h"

namespace annotations {

// Positions shift with the kind: a text item has five rows with Edit at 0, others have four and
// start with the keyframe row.
std::vector<AnnotationMenuRow> annotationMenuRows(bool isText, bool showsKeyFrames, bool rotating)
{
    std::vector<AnnotationMenuRow> rows;
    if (isText)
        rows.push_back({AnnotationMenuEntry::Edit, QStringLiteral("Edit"), true});
    if (showsKeyFrames)
        rows.push_back({AnnotationMenuEntry::HideKeyFrames, QStringLiteral("Hide Keyframe Animation")});
    else
        rows.push_back({AnnotationMenuEntry::ShowKeyFrames, QStringLiteral("Show Keyframe Animation")});
    if (rotating)
        rows.push_back({AnnotationMenuEntry::MoveScale, QStringLiteral("Move/Scale")});
    else
        rows.push_back({AnnotationMenuEntry::Rotate, QStringLiteral("Rotate")});
    rows.push_back({AnnotationMenuEntry::Duration, QStringLiteral("Duration")});
    rows.push_back({AnnotationMenuEntry::Delete, QStringLiteral("Delete")});
    return rows;
}

AnnotationItemMenu::AnnotationItemMenu(std::vector<AnnotationMenuRow> rows, Chosen chosen)
    : m_rows(std::move(rows))
    , m_chosen(std::move(chosen))
{
}

qint64 AnnotationItemMenu::numberOfLinesInMenuView(ToolMenuView *)
{
    return qint64(m_rows.size());
}

MenuCellConfig AnnotationItemMenu::configureOfCellIndex(qint64 index, ToolMenuView *)
{
    MenuCellConfig config;
    // An index outside the rows yields a default config here and is ignored by selectIndex.
    if (index < 0 || index >= qint64(m_rows.size()))
        return config;
    config.title = m_rows[size_t(index)].title;
    config.isShowUnderline = m_rows[size_t(index)].separatorAfter;
    return config;
}

void AnnotationItemMenu::selectIndex(qint64 index, bool, ToolMenuView *)
{
    if (index >= 0 && index < qint64(m_rows.size()) && m_chosen)
        m_chosen(m_rows[size_t(index)].id);
}

} // namespace annotations
