#pragma once
// A flat button whose title shows underlined, like a link. Takes no
// keyboard focus.

#include <QtWidgets/QPushButton>

class HyperLinkButton : public QPushButton {
public:
    explicit HyperLinkButton(const QString &title = {}, QWidget *parent = nullptr);
};
