#pragma once
// The application resources of the looks: fragment shaders under
// "shaders/looks/" ("Shader1" -> "shaders/looks/Shader1.fsh") and pictures
// under "looks/" ("lookup_Kyoto.png", "shadowMask.png"). A resource that
// cannot be read is logged (category "quiblet.render.looks") and answered
// empty, so the look that needs it is left out of the chain.

#include <QtCore/QLoggingCategory>
#include <QtCore/QString>
#include <QtGui/QImage>

Q_DECLARE_LOGGING_CATEGORY(lcLooks)

class LookResources {
public:
    // The shader's text; a null string (logged) when missing.
    static QString fragmentShader(const QString &name);
    // The picture; a null image (logged) when missing or unreadable. A
    // picture read once is kept (by its path) for the process.
    static QImage picture(const QString &fileName);
};
