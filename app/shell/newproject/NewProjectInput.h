#pragma once
// What the new-project dialog checks before it makes anything: the name
// (the typed-project-name rule), a frame size of whole numbers 2-8192 each
// and a frame rate of 1-60. The scale a new project opens at fits its
// frame into the preview area.

#include <QtCore/QSizeF>
#include <QtCore/QString>

struct NewProjectInput {
    QString name;
    QString width;
    QString height;
    QString frameRate;
};

struct NewProjectCheck {
    QString name;   // trimmed
    int width = 0;
    int height = 0;
    int frameRate = 0;
    QString reason; // why it is refused (translated); empty when accepted
    bool nameTaken = false;
    enum class Field { Name, Size, Rate } field = Field::Name; // the field refused
    bool accepted() const { return reason.isEmpty(); }
};

NewProjectCheck checkNewProject(const NewProjectInput &input, const QString &projectsFolder);
// min(preview width / frame width, preview height / frame height), as the
// project stores it (single precision).
float scaleForPreview(const QSizeF &preview, const QSizeF &frame);
