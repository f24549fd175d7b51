/*
 * Shows the progress of one render in a small window with an animation, the movie's properties, a
 * percentage, a bar and Cancel. The setters each rebuild the text they feed, and a new description
 * also moves the rows beneath it and resizes the window. Progress may come from another thread and
 * is passed to the window's own. The completion handler hears false for Cancel and true for a
 * close of the window, so one Cancel leads to both.
 */
#include "app/export/windows/RenderingWC.h"

#include "app/shell/widgets/GIFImageView.h"
#include "app/shell/widgets/PixelFont.h"
#include "platform/foundation/StandardFolders.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtGui/QFontMetricsF>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QWidget>

#include <climits>
#include <cmath>

namespace {

constexpr int kWindowWidth = 420;
// Texts start at 60 and are 340 wide, which leaves 20 of the window's 420 free on the right.
constexpr int kTextLeft = 60;
constexpr int kTextWidth = 340;
constexpr int kDescriptionTop = 60;

QString gifPath(const char *name)
{
    return platform::StandardFolders::resourcePath(QStringLiteral("images/") + QLatin1String(name) + QStringLiteral(".gif"));
}

QLabel *label(QWidget *parent, const QString &name, int pixels, const QColor &colour)
{
    auto *made = new QLabel(parent);
    made->setObjectName(name);
    made->setFont(shell::pixelFont(pixels));
    QPalette palette = made->palette();
    palette.setColor(QPalette::WindowText, colour);
    made->setPalette(palette);
    return made;
}

QWidget *bar(QWidget *parent, const QString &name, const QString &colour)
{
    auto *made = new QWidget(parent);
    made->setObjectName(name);
    made->setStyleSheet(QStringLiteral("background: %1; border-radius: 2px;").arg(colour));
    // Has the plain widget paint the background given in its style sheet.
    made->setAttribute(Qt::WA_StyledBackground);
    return made;
}

} // namespace

RenderingWC::RenderingWC(QObject *parent)
    : QObject(parent)
    , m_window(std::make_unique<QWidget>(nullptr, Qt::Window))
{
    QWidget *window = m_window.get();
    window->setObjectName(QStringLiteral("RenderingWindow"));
    window->setWindowTitle(tr("Exporting"));
    window->setAccessibleName(tr("Exporting"));
    window->setFixedSize(kWindowWidth, 220);
    window->setAutoFillBackground(true);
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, QColor(46, 46, 46));
    window->setPalette(palette);
    m_imageView = new GIFImageView(window);
    m_imageView->setObjectName(QStringLiteral("imageView"));
    m_imageView->setGeometry(12, 16, 40, 40);
    m_titleLabel = label(window, QStringLiteral("titleLabel"), 15, Qt::white);
    m_titleLabel->setGeometry(kTextLeft, 20, kTextWidth, 22);
    m_desLabel = label(window, QStringLiteral("desLabel"), 12, QColor(0xB3, 0xB3, 0xB3));
    m_desLabel->setWordWrap(true);
    m_desLabel->setGeometry(kTextLeft, kDescriptionTop, kTextWidth, 18);
    m_propertyLabel = label(window, QStringLiteral("propertyLabel"), 12, QColor(0xB3, 0xB3, 0xB3));
    m_progressingLabel = label(window, QStringLiteral("progressingLabel"), 12, Qt::white);
    m_progressBottomView = bar(window, QStringLiteral("progressBottomView"), QStringLiteral("#CCCCCC"));
    m_progressTopView = bar(window, QStringLiteral("progressTopView"), QStringLiteral("#00FFB4"));
    m_cancelButton = new QPushButton(tr("Cancel"), window);
    m_cancelButton->setObjectName(QStringLiteral("cancelButton"));
    m_cancelButton->setFocusPolicy(Qt::NoFocus);
    connect(m_cancelButton, &QPushButton::clicked, this, &RenderingWC::cancelAction);
    // Both calls use the labels and bars, so they come after all of them are made.
    placeTexts();
    showProgress(0);
    m_imageView->setPath(gifPath("export_progressing"));
    m_imageView->setRepeat(true);
    m_imageView->startPlay();
    // The filter is how a close is noticed, whether it comes from close() or from the window's own
    // frame.
    window->installEventFilter(this);
}

RenderingWC::~RenderingWC()
{
    // The window is destroyed after this body, so the filter and the handler are dropped first:
    // tearing down must not reach the owner as a finished export.
    m_window->removeEventFilter(this);
    m_completeHandler = nullptr;
    m_imageView->stopPlay();
}

void RenderingWC::setProjectName(const QString &name)
{
    m_projectName = name;
    showTitle();
}

void RenderingWC::setFormat(const QString &extension)
{
    m_format = extension;
    showTitle();
}

void RenderingWC::showTitle()
{
    // Both values are filled in by one call, so a project name that itself contains "%2" is shown
    // as it is. The title is partial until both setters have run.
    m_titleLabel->setText(QStringLiteral("%1.%2").arg(m_projectName, m_format));
}

void RenderingWC::setExportSize(const QSizeF &size)
{
    m_exportSize = size;
    showProperty();
}

void RenderingWC::setFrameRate(const QString &rate)
{
    m_frameRate = rate;
    showProperty();
}

void RenderingWC::setDuration(const QString &duration)
{
    m_duration = duration;
    showProperty();
}

void RenderingWC::showProperty()
{
    // Gives for example "1920x1080(25fps)" between the label and the duration. The sides are
    // rounded to whole numbers.
    m_propertyLabel->setText(QStringLiteral("%1\uff1a%2x%3(%4fps)\uff0c%5")
                                 .arg(tr("Property"), QString::asprintf("%.0f", m_exportSize.width()),
                                      QString::asprintf("%.0f", m_exportSize.height()), m_frameRate, m_duration));
}

void RenderingWC::setExportType(int type)
{
    // The local text uses the path and format as they are now; setting either of them later does
    // not renew it, so this setter goes last.
    m_exportType = type;
    // Indexed by destination. Entry 0 is empty because a local export names a path, not a site,
    // and is handled before the table is read.
    static const char *const sites[] = {nullptr, "Tuvelia", "Youtube", "Vimeo", "Youku", "Facebook", "IQIYI"};
    QString text;
    if (type == 0) {
        text = QStringLiteral("%1 %2.%3").arg(tr("Saving this video to"), m_exportPath, m_format);
    } else if (type > 0 && type < 7) {
        text = QStringLiteral("%1 %2").arg(tr("Sharing this video to"), tr(sites[type]));
    } else {
        // No site to name: the first text alone.
        text = tr("Sharing this video to");
    }
    m_desLabel->setText(text);
    placeTexts();
}

// Lays out the rows from the description down, and is run again whenever that text changes, since
// a long path can wrap over several lines.
void RenderingWC::placeTexts()
{
    // The description grows downwards from its top; the properties, the
    // percentage, the bar and Cancel follow under it.
    const QFontMetricsF metrics(m_desLabel->font());
    // Measures the wrapped text at the fixed width with no real limit on height, and rounds up so
    // that the last line is not cut.
    const int height = int(std::ceil(
        metrics.boundingRect(QRectF(0, 0, kTextWidth, INT_MAX), Qt::TextWordWrap, m_desLabel->text()).height()));
    m_desLabel->setGeometry(kTextLeft, kDescriptionTop, kTextWidth, std::max(height, 1));
    // QRect's bottom is the last row inside it, hence the 1. A description 30 high puts the
    // properties at 90, the percentage at 116, the bar at 140, Cancel at 160 and makes the window
    // 204 high.
    int y = m_desLabel->geometry().bottom() + 1;
    m_propertyLabel->setGeometry(kTextLeft, y, kTextWidth, 18);
    y += 26;
    m_progressingLabel->setGeometry(kTextLeft, y, kTextWidth, 18);
    y += 24;
    m_progressBottomView->setGeometry(kTextLeft, y, kBarWidth, 4);
    // The fill is worked out again from the stored progress, so moving the bar does not reset it.
    m_progressTopView->setGeometry(kTextLeft, y, int(std::lround(m_progress * kBarWidth)), 4);
    y += 20;
    m_cancelButton->setGeometry(kWindowWidth - 110, y, 90, 28);
    m_window->setFixedHeight(y + 44);
}

void RenderingWC::setProgress(double progress)
{
    QPointer<RenderingWC> self(this);
    // On the window's thread this runs at once; from another thread it is queued, as widgets may
    // be touched only on their own. The guarded pointer covers this object going away in between.
    QMetaObject::invokeMethod(this, [self, progress] {
        if (self) self->showProgress(progress);
    }, Qt::AutoConnection);
}

void RenderingWC::showProgress(double progress)
{
    m_progress = progress;
    // Only exactly 1.0 counts as finished. At 0.999 the text already rounds to 100%, but the
    // progress animation keeps running.
    const bool finished = progress == 1.0;
    const int width = finished ? kBarWidth : int(std::lround(progress * kBarWidth));
    QRect fill = m_progressTopView->geometry();
    fill.setWidth(width);
    m_progressTopView->setGeometry(fill);
    m_progressingLabel->setText(QStringLiteral("%1 %2%").arg(tr("Progressing"), QString::asprintf("%.0f", progress * 100)));
    // The flag lets the switch to the finish animation happen once, so a repeated 1.0 does not
    // start it again.
    if (finished && !m_showsFinish) {
        m_showsFinish = true;
        m_imageView->stopPlay();
        m_imageView->setPath(gifPath("export_finish"));
        m_imageView->setRepeat(false);
        m_imageView->startPlay();
    }
}

void RenderingWC::cancelAction()
{
    m_imageView->stopPlay();
    // False is reported before the window closes, so the owner can cancel the render first. The
    // close then reports true, which the owner must not take as undoing the cancel.
    if (m_completeHandler) m_completeHandler(false);
    close();
}

void RenderingWC::close()
{
    // Goes through the event filter, so a close made by the program reports true just as one made
    // by the user does.
    m_window->close();
}

bool RenderingWC::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window.get() && event->type() == QEvent::Close) {
        m_imageView->stopPlay();
        if (m_completeHandler) m_completeHandler(true);
    }
    // The event is passed on, not swallowed, so the window does close after the handler has run.
    return QObject::eventFilter(watched, event);
}
