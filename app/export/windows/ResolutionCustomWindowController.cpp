/*
 * Asks for a width and a height in a plain window and reports, at most once, how it was closed.
 * Done and Cancel both end in the window's close(); the event filter sees the resulting Close
 * event and hands m_isComplete to the completion handler, so the close box takes the same path as
 * Cancel. The typed text is neither read nor checked here.
 */
#include "app/export/windows/ResolutionCustomWindowController.h"

#include "app/shell/widgets/InputField.h"

#include <QtCore/QEvent>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QWidget>

ResolutionCustomWindowController::ResolutionCustomWindowController(QObject *parent)
    : QObject(parent)
    , m_window(std::make_unique<QWidget>(nullptr, Qt::Window))
{
    QWidget *window = m_window.get();
    window->setObjectName(QStringLiteral("ResolutionCustomWindow"));
    window->setWindowTitle(tr("Custom"));
    window->setAccessibleName(tr("Custom"));
    window->setAutoFillBackground(true);
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, QColor(46, 46, 46));
    palette.setColor(QPalette::WindowText, QColor(0xB3, 0xB3, 0xB3));
    window->setPalette(palette);
    m_widthTF = new InputField(window);
    m_widthTF->setObjectName(QStringLiteral("widthTF"));
    m_widthTF->setAccessibleName(tr("Width"));
    m_heightTF = new InputField(window);
    m_heightTF->setObjectName(QStringLiteral("heightTF"));
    m_heightTF->setAccessibleName(tr("Height"));
    auto *done = new QPushButton(tr("Done"), window);
    done->setObjectName(QStringLiteral("doneButton"));
    done->setStyleSheet(QStringLiteral("QPushButton { background: rgb(34, 255, 166); border-radius: 5px; padding: 4px 16px; }"));
    auto *cancel = new QPushButton(tr("Cancel"), window);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setStyleSheet(QStringLiteral("QPushButton { background: #EEEEEE; border-radius: 5px; padding: 4px 16px; }"));
    connect(done, &QPushButton::clicked, this, &ResolutionCustomWindowController::doneAction);
    connect(cancel, &QPushButton::clicked, this, &ResolutionCustomWindowController::cancelAction);
    auto *grid = new QGridLayout(window);
    grid->setContentsMargins(24, 20, 24, 20);
    grid->addWidget(new QLabel(tr("Width"), window), 0, 0);
    grid->addWidget(m_widthTF, 0, 1);
    grid->addWidget(new QLabel(tr("Height"), window), 1, 0);
    grid->addWidget(m_heightTF, 1, 1);
    grid->addWidget(cancel, 2, 0);
    grid->addWidget(done, 2, 1);
    window->installEventFilter(this);
}

ResolutionCustomWindowController::~ResolutionCustomWindowController()
{
    // m_window is declared before the handler and the flags, so it is destroyed after them.
    // Without this line an event sent during its destruction could reach eventFilter() with those
    // members already gone.
    m_window->removeEventFilter(this);
}

void ResolutionCustomWindowController::doneAction()
{
    // Set first: close() delivers the Close event before it returns, and the filter reads the flag
    // at that moment.
    m_isComplete = true;
    m_window->close();
}

void ResolutionCustomWindowController::cancelAction()
{
    m_window->close();
}

bool ResolutionCustomWindowController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window.get() && event->type() == QEvent::Close && !m_reported) {
        // Marked before the call, so a handler that closes the window again gets no second report.
        // The mark is never cleared.
        m_reported = true;
        if (m_completeHandler) m_completeHandler(m_isComplete);
    }
    return QObject::eventFilter(watched, event);
}
