#pragma once
// One row of the music list (75 points): the file's name, its artist, its
// length ("%02d:%02d" of whole seconds), a listen button and an add
// button; a 2-point frame while the pointer is over it. Main thread.

#include "app/library/music/SystemSourceLibrary.h"

#include <QtWidgets/QWidget>

class QLabel;
class QPushButton;
class StatusButton;

class MusicListTableCell : public QWidget {
    Q_OBJECT

public:
    static constexpr int kHeight = 75;

    explicit MusicListTableCell(const MusicRecord &record, QWidget *parent = nullptr);

    const MusicRecord &record() const { return m_record; }
    StatusButton *playButton() const { return m_playButton; }
    QPushButton *addButton() const { return m_addButton; }
    QLabel *durationLabel() const { return m_durationLabel; }

    // "%02d:%02d" of whole seconds (minutes may pass 59).
    static QString durationText(double seconds);

signals:
    void playClicked(MusicListTableCell *cell);
    void addClicked(MusicListTableCell *cell);

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    MusicRecord m_record;
    bool m_hovered = false;
    QLabel *m_nameLabel = nullptr;
    QLabel *m_artistLabel = nullptr;
    QLabel *m_durationLabel = nullptr;
    StatusButton *m_playButton = nullptr;
    QPushButton *m_addButton = nullptr;
};
