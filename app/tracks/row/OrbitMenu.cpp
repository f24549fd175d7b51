/*
 * Builds a self-deleting popup whose items carry integer tags, and forwards a choice or the hiding
 * to the delegate set at that moment, so clearing the delegate first silences the menu.
 */
#include "app/tracks/row/OrbitMenu.h"

#include <QtGui/QAction>

OrbitMenu::OrbitMenu(QWidget *parent) : QMenu(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    const std::pair<int, QString> items[] = {
        {ImportVideo, tr("Import Video")}, {NewTrack, tr("New Track")}, {Delete, tr("Delete")}};
    for (const auto &item : items) {
        QAction *action = addAction(item.second);
        action->setData(item.first);
        const int tag = item.first;
        connect(action, &QAction::triggered, this, [this, tag] {
            if (m_menuDelegate) m_menuDelegate->selectedMenuItem(tag);
        });
    }
    connect(this, &QMenu::aboutToHide, this, [this] {
        if (m_menuDelegate) m_menuDelegate->menuClose();
    });
}

void OrbitMenu::showAt(QPoint globalPosition)
{
    popup(globalPosition);
}

QAction *OrbitMenu::actionWithTag(int tag) const
{
    // An action added without data would read as 0 here and match ImportVideo.
    for (QAction *action : actions())
        if (action->data().toInt() == tag) return action;
    return nullptr;
}
