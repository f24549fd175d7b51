#pragma once
// The placeholder My Media shows over its list while the library is empty:
// "Get Started Now!" and "Import elements from local files to start
// editing." Main thread.

#include <QtWidgets/QWidget>

class QLabel;

class SourceLibraryNoView : public QWidget {
    Q_OBJECT

public:
    explicit SourceLibraryNoView(QWidget *parent = nullptr);

    QLabel *titleLabel() const { return m_titleLabel; }
    QLabel *desLabel() const { return m_desLabel; }

private:
    QLabel *m_titleLabel = nullptr;
    QLabel *m_desLabel = nullptr;
};
