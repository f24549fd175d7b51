#pragma once
// The cloud list's sort button: a press opens a menu of "Project Name"
// (tag 0) and "Modified Date" (tag 1), centred 4 points under the button,
// the entry of the process-wide selected index checked. A pick stores its
// tag, sets the editor's cloud list sort key ("name" or "modifiedDate") and
// runs the sort block. Main thread.

#include <QtWidgets/QWidget>

#include <functional>

class QMenu;

class SortButtonView : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize kSize{40, 25};

    explicit SortButtonView(QWidget *parent = nullptr);

    static int selectedSortIndex();
    static void setSelectedSortIndex(int index);

    std::function<void()> sortBlock() const { return m_sortBlock; }
    void setSortBlock(std::function<void()> block) { m_sortBlock = std::move(block); }

    // The menu a press shows (made anew each time), and the pick of an
    // entry by its tag.
    QMenu *makeMenu();
    void sortAction(int tag);
    // Where the menu of that width opens, in global coordinates.
    QPoint menuPosition(int menuWidth) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    std::function<void()> m_sortBlock;
};
