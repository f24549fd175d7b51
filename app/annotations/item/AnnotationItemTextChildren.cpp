/*
 * Measures the stored text in the application's default font, line breaks included, and opens the
 * entry state with the placeholder for an empty text.
 */
#include "app/annotations/item/AnnotationItemTextChildren.h"

#include <QtGui/QFont>
#include <QtGui/QFontMetricsF>

namespace annotations {

QSizeF AnnotationItemTextChildren::textSize() const
{
    return QFontMetricsF(QFont()).size(0, m_text);
}

void AnnotationItemTextChildren::openEntry(const QString &text, const QString &placeholder)
{
    m_entryOpen = true;
    m_entryText = text.isEmpty() ? placeholder : text;
}

} // namespace annotations
