#pragma once
// The alpha crop: the frame keeps its size and what lies outside the crop
// rectangle becomes transparent. The rectangle is in fractions of the frame
// with its origin at the top-left corner; it sets the uniforms "minX" = x,
// "minY" = y, "maxX" = x + width, "maxY" = y + height.
// Shader: resources/shaders/looks/Shader100.fsh. Made through create(),
// which answers null (logged) when the shader is missing.

#include "platform/gpu/PixovaFilter.h"

#include <QtCore/QRectF>

class PixovaFilterAlphaCrop : public platform::gpu::PixovaFilter {
public:
    explicit PixovaFilterAlphaCrop(const QString &fragmentShader);
    static std::shared_ptr<PixovaFilterAlphaCrop> create();

    void setCropRect(QRectF rect);
    QRectF cropRect() const { return m_cropRect; }

private:
    QRectF m_cropRect;
};
