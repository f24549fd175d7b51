#pragma once
// A row of equal segments, one of them chosen. Segment i has the tag
// 2100 + i; the first starts chosen. Setting titles again replaces the row.

#include <QtCore/QStringList>
#include <QtWidgets/QWidget>

#include <functional>
#include <vector>

class SegmentButton;

class SegmentControlView : public QWidget {
public:
    static constexpr int kFirstTag = 2100;

    explicit SegmentControlView(QWidget *parent = nullptr);

    QStringList titles() const { return m_titles; }
    void setTitles(const QStringList &titles);
    void setSelectAction(std::function<void(int index)> action) { m_selectAction = std::move(action); }
    // Marks `segment` as the chosen one and reports its index.
    void selectAction(SegmentButton *segment);
    const std::vector<SegmentButton *> &segments() const { return m_segments; }

private:
    QStringList m_titles;
    std::function<void(int)> m_selectAction;
    std::vector<SegmentButton *> m_segments;
};
