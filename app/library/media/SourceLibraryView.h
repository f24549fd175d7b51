#pragma once
// The media library ("My Media", left side of the workspace): for now what
// the workspace asks of it, recorded, with no content yet. Main thread.

#include <QtCore/QStringList>
#include <QtWidgets/QWidget>

class SourceLibraryView : public QWidget {
    Q_OBJECT

public:
    explicit SourceLibraryView(QWidget *parent = nullptr);

    void reloadData();
    const QStringList &calls() const { return m_calls; }

private:
    QStringList m_calls;
};
