#pragma once
// Saves a window's picture to the tests' screenshot folder.

#include <QtCore/QString>

class QWidget;

void saveWindowShot(QWidget *window, const QString &name);
