/*
 * Hands the crop rectangle to the alpha crop shader as its left, top, right and bottom edges.
 */
#include "app/render/gpu/PixovaFilterAlphaCrop.h"

#include "app/render/gpu/LookResources.h"

PixovaFilterAlphaCrop::PixovaFilterAlphaCrop(const QString &fragmentShader) : PixovaFilter(fragmentShader)
{
    // Starts with the whole frame, so the uniforms have values before a caller sets a rectangle.
    setCropRect(QRectF(0, 0, 1, 1));
}

std::shared_ptr<PixovaFilterAlphaCrop> PixovaFilterAlphaCrop::create()
{
    const QString shader = LookResources::fragmentShader(QStringLiteral("Shader100"));
    if (shader.isNull()) return nullptr;
    return std::make_shared<PixovaFilterAlphaCrop>(shader);
}

void PixovaFilterAlphaCrop::setCropRect(QRectF rect)
{
    m_cropRect = rect;
    setFloat(float(rect.x()), QByteArrayLiteral("minX"));
    setFloat(float(rect.y()), QByteArrayLiteral("minY"));
    // The shader gets edges, not sizes: x 0.25 with width 0.5 gives 0.75.
    setFloat(float(rect.x() + rect.width()), QByteArrayLiteral("maxX"));
    setFloat(float(rect.y() + rect.height()), QByteArrayLiteral("maxY"));
}
