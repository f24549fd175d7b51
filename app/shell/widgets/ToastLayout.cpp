/*
 * Breaks a message into lines with QTextLayout and adds up their heights until the next line would
 * pass the maximum, then returns the line texts with the size they take.
 */
#include "app/shell/widgets/ToastLayout.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QTextLayout>

#include <cmath>

namespace shell {

ToastLayout ToastLayout::measure(const QString &message, const QFont &font, const QSize &maximum)
{
    ToastLayout result;
    if (message.isEmpty() || maximum.width() <= 0 || maximum.height() <= 0) return result;
    const QFontMetricsF metrics(font);
    QTextLayout layout(message, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal height = 0;
    qreal widest = 0;
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(maximum.width());
        if (height + line.height() > maximum.height() && !result.lines.isEmpty()) {
            // The text goes on below the size: elide the last line that fits.
            QTextLine previous = layout.lineAt(layout.lineCount() - 2);
            // The rest starts at the last kept line and runs to the end of the message;
            // simplified() turns its line breaks into spaces. The elided text replaces a line
            // already counted, so height stays: with 16 px lines and a maximum of 40, the third
            // would reach 48, so the second is elided at height 32.
            const QString rest = message.mid(previous.textStart());
            const QString elided = metrics.elidedText(rest.simplified(), Qt::ElideRight, maximum.width());
            result.lines.last() = elided;
            widest = qMax(widest, metrics.horizontalAdvance(elided));
            break;
        }
        // Reached only when even the first line is too tall: no lines, size (0, 0).
        if (height + line.height() > maximum.height()) break;
        const QString text = message.mid(line.textStart(), line.textLength()).trimmed();
        result.lines.append(text);
        widest = qMax(widest, line.naturalTextWidth());
        height += line.height();
    }
    layout.endLayout();
    result.size = QSize(int(std::ceil(qMin<qreal>(widest, maximum.width()))), int(std::ceil(height)));
    return result;
}

} // namespace shell
