#pragma once
// How My Media draws its rows. A header row (20 px): the kind's title on
// the left and "Duration" on the right. A media row (48 px): two boxes
// (black, light grey while the row's menu is open), the picture on the
// left, the name from x 55 (as wide as the row less 60), the length on the
// right, and while the pointer is over the row a 2-pixel (0, 255, 166)
// frame. Main thread.

#include <QtCore/QRect>
#include <QtCore/QString>
#include <QtGui/QImage>

class QPainter;

class LibraryHeadCell {
public:
    static constexpr int kHeight = 20;
    static void paint(QPainter &painter, const QRect &rect, const QString &name1, const QString &name2);
};

class LibrarySourceCell {
public:
    static constexpr int kHeight = 48;
    static constexpr int kNameLeft = 55;

    struct Look {
        QString name;
        QString time;
        QImage picture;
        bool framed = false;   // the pointer is over the row
        bool menuOpen = false; // its boxes are light grey
        bool editing = false;  // the name is being typed (drawn by its field)
    };

    static QRect leftBox(const QRect &row);
    static QRect rightBox(const QRect &row);
    static QRect pictureRect(const QRect &row);
    static QRect nameRect(const QRect &row);
    static QRect timeRect(const QRect &row);
    static void paint(QPainter &painter, const QRect &rect, const Look &look);
};
