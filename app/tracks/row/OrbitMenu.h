#pragma once
// The track menu of a track row: "Import Video" (tag 0), "New Track"
// (tag 1) and "Delete" (tag 2), titles translated, no shortcuts. Choosing
// an item tells the menu delegate its tag; closing tells it the menu
// closed. A new menu is made for every showing; it deletes itself once
// closed. Main thread.

#include <QtWidgets/QMenu>

class QAction;

class OrbitMenuDelegate {
public:
    virtual ~OrbitMenuDelegate() = default;
    virtual void selectedMenuItem(int tag) { (void)tag; }
    virtual void menuClose() {}
};

class OrbitMenu : public QMenu {
    Q_OBJECT

public:
    enum Tag { ImportVideo = 0, NewTrack = 1, Delete = 2 };

    explicit OrbitMenu(QWidget *parent = nullptr);

    OrbitMenuDelegate *menuDelegate() const { return m_menuDelegate; }
    void setMenuDelegate(OrbitMenuDelegate *delegate) { m_menuDelegate = delegate; }
    // Pops the menu up at a global position, without a modal loop.
    void showAt(QPoint globalPosition);
    // The item of a tag, or null.
    QAction *actionWithTag(int tag) const;

private:
    OrbitMenuDelegate *m_menuDelegate = nullptr;
};
