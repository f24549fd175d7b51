/*
 * Shows one transition and decides on a left press between two ways of applying it. While
 * GeneralModel holds a pending transition, the press posts the type as a notification; otherwise
 * it packs the type into mime data, records the drag's start in GeneralModel and
 * TransitionDragFrame, and passes the drag to the list's starter. setRepresentedObject must come
 * first, as the type, title and picture are taken from the entry.
 */
#include "app/preview/TransitionItemCell.h"

#include "app/model/document/OrbitTransition.h"
#include "app/model/document/VideoDataManager.h"
#include "app/model/editor/GeneralModel.h"
#include "app/model/sources/FilterDragRecord.h"
#include "app/preview/TransitionDragFrame.h"
#include "app/preview/TransitionsListView.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/StandardFolders.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMimeData>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace {

const QString kAddTransition = QStringLiteral("addTransition");
const QString kLocation = QStringLiteral("location");
// Three cells side by side fit the 288-point picker column.
constexpr QSize kImageSize(80, 45);

// The application picture of that base name (PNG or SVG), null when there
// is none.
QPixmap applicationImage(const QString &name)
{
    // PNG is tried before SVG, so it wins when both exist; a file that fails to load falls through
    // to the next suffix.
    for (const char *suffix : {".png", ".svg"}) {
        const QPixmap picture(platform::StandardFolders::resourcePath(QStringLiteral("images/") + name
                                                                       + QLatin1String(suffix)));
        if (!picture.isNull())
            return picture;
    }
    return {};
}

} // namespace

TransitionItemCell::TransitionItemCell(TransitionsListView *list, QWidget *parent)
    : QFrame(parent)
    , m_list(list)
    , m_imageView(new QLabel(this))
    , m_textField(new QLabel(this))
{
    m_imageView->setFixedSize(kImageSize);
    m_imageView->setScaledContents(true);
    m_textField->setAlignment(Qt::AlignCenter);
    m_textField->setWordWrap(true);
    m_textField->setFixedWidth(kImageSize.width());
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(m_imageView);
    layout->addWidget(m_textField);
}

void TransitionItemCell::setRepresentedObject(const TransitionEntry &entry)
{
    m_entry = entry;
    // The entry's name is the lookup key under the picker's context; without a translation Qt
    // returns the key itself as the title.
    m_textField->setText(QCoreApplication::translate("TransitionsListView", entry.name.toUtf8().constData()));
    m_imageView->setPixmap(applicationImage(entry.pictureName()));
}

void TransitionItemCell::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QFrame::mousePressEvent(event);
        return;
    }
    press(event->position().toPoint());
}

void TransitionItemCell::press(const QPoint &position)
{
    const quint32 type = m_entry.transitionType;
    const QVariantMap pending = GeneralModel::shared().willAddTransitionInfo();
    if (pending.isEmpty()) {
        startDrag(position);
        return;
    }
    // At a clip's start, a type restricted to a clip's end is dropped without a notification, and
    // no drag starts instead.
    if (pending.value(kLocation).toInt() == OrbitTransition::Head && VideoDataManager::isOnlyLastTransition(int32_t(type)))
        return;
    platform::NotificationCenter::defaultCenter().postNotification(kAddTransition, QVariant::fromValue(type));
}

void TransitionItemCell::startDrag(const QPoint &position)
{
    auto mimeData = std::make_unique<QMimeData>();
    // Comes before the model changes, so a record that can't be written leaves the dragged type
    // and frame as they were.
    if (!FilterDragRecord(FilterDragRecord::Use::Transition, m_entry.transitionType).writeToMimeData(*mimeData))
        return;
    GeneralModel::shared().setDragedTransitionType(qint64(m_entry.transitionType));
    const QRect imageFrame = m_imageView->geometry();
    const QPoint windowOrigin = mapTo(window(), imageFrame.topLeft());
    TransitionDragFrame::begin(QRectF(windowOrigin, imageFrame.size()), mapTo(window(), position));
    const QPixmap picture = m_imageView->pixmap().isNull()
        ? QPixmap()
        : m_imageView->pixmap().scaled(imageFrame.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // The hot spot is measured from the picture's corner: with the picture at (2, 2), a press at
    // (30, 20) holds it at (28, 18).
    m_list->dragStarter()(this, std::move(mimeData), picture, position - imageFrame.topLeft());
}
