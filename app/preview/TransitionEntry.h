#pragma once
// One entry of the transition picker: the name (its title's key), the
// picture's name ("transition_" + imageName + "01"), the position in the
// table and the transition type. The six entries in display order have the
// types 1, 2, 7, 8, 9, 10. Plain data; main thread.

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QtGlobal>

struct TransitionEntry {
    QString name;
    QString imageName;
    int index = 0;
    quint32 transitionType = 0;

    bool operator==(const TransitionEntry &other) const = default;

    // The application picture the cell shows.
    QString pictureName() const;
    // The six entries in table order.
    static QList<TransitionEntry> contents();
};
