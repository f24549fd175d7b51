#include "app/export/windows/ExportSetWindowController.h"

#include "app/model/document/VideoDataManager.h"

#include <QtCore/QEvent>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>

namespace {

constexpr int kWindowWidth = 640;
constexpr int kWindowHeight = 420;

} // namespace

ExportSetWindowController::ExportSetWindowController(QObject *parent)
    : QObject(parent)
    , m_window(std::make_unique<QWidget>(nullptr, Qt::Window))
{
    m_window->setObjectName(QStringLiteral("ExportSetWindow"));
    m_window->setWindowTitle(tr("Export"));
    m_window->setAccessibleName(tr("Export"));
    m_window->resize(kWindowWidth, kWindowHeight);
    auto *layout = new QVBoxLayout(m_window.get());
    auto *name = new QLabel(m_window.get());
    name->setObjectName(QStringLiteral("projectNameLabel"));
    name->setAlignment(Qt::AlignCenter);
    layout->addWidget(name);
    m_window->installEventFilter(this);
}

ExportSetWindowController::~ExportSetWindowController()
{
    m_window->removeEventFilter(this);
}

void ExportSetWindowController::setVideoData(const std::shared_ptr<VideoDataManager> &project)
{
    m_project = project;
    m_projectVersion = project ? project->modifiedVersion() : QString();
    if (auto *name = m_window->findChild<QLabel *>(QStringLiteral("projectNameLabel")))
        name->setText(project ? project->projectName() : QString());
}

bool ExportSetWindowController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window.get() && event->type() == QEvent::Close && !m_reportedClose) {
        m_reportedClose = true;
        // The handler may drop this controller: it is only ever released
        // later (deleteLater), never inside this call.
        if (m_completeHandler) m_completeHandler(true);
    }
    return QObject::eventFilter(watched, event);
}
