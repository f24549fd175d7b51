/*
 * Sets up the inspector panel, its notification observers and its outer geometry, and holds the
 * lookups the rest of the class relies on. Rows, diamonds and summary lines are found by object
 * name, value labels and slider scales through hashes keyed by slider. Construction builds the
 * views, places the rows and hides the source sections before it starts observing; destruction
 * undoes the observing and the kept connections.
 */
#include "app/timeline/inspector/PropertiesView.h"

#include "app/model/document/VideoDataManager.h"
#include "app/model/sources/OVSource.h"
#include "app/model/undo/OVUndoManager.h"
#include "app/shell/widgets/PanelBGView.h"
#include "app/shell/widgets/SliderBarCell.h"
#include "app/timeline/keyframes/KeyFramesPanel.h"
#include "app/timeline/keyframes/KeyFramesRowView.h"
#include "platform/foundation/NotificationCenter.h"

#include <QtGui/QMouseEvent>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

#include <cmath>

// The property names serve both as the object names that row() searches for and as the names sent
// in change records, so a changed string affects lookup and listeners alike.
const QString PropertiesView::kAnchor = QStringLiteral("Anchor");
const QString PropertiesView::kPosition = QStringLiteral("Position");
const QString PropertiesView::kRotation = QStringLiteral("Rotation");
const QString PropertiesView::kScale = QStringLiteral("Scale");
const QString PropertiesView::kOpacity = QStringLiteral("Opacity");
const QString PropertiesView::kAudioLevel = QStringLiteral("AudioLevel");
const QString PropertiesView::kFirstFieldTag = QStringLiteral("28810");
const QString PropertiesView::kSecondFieldTag = QStringLiteral("28811");
const QString PropertiesView::kPreviousKeyTag = QStringLiteral("28812");
const QString PropertiesView::kNextKeyTag = QStringLiteral("28813");
const QString PropertiesView::kRecordName = QStringLiteral("name");
const QString PropertiesView::kRecordParameter = QStringLiteral("parameter");
const QString PropertiesView::kRecordState = QStringLiteral("state");

PropertiesView::PropertiesView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("propertiesView"));
    setAccessibleName(tr("Property"));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(44, 44, 44));
    setPalette(palette);

    // Has to run before anything below it: the title, row placement and hide calls use member
    // pointers that are null until the views are built.
    buildViews();
    m_bgView->setTitle(tr("Property"));
    placeRows(kLayerKeyFramesHeight);
    m_mainPanel->hide();
    m_audioPanel->hide();
    m_scrollView->hide();

    auto &center = platform::NotificationCenter::defaultCenter();
    // The callbacks capture this, so each registration has to be gone before the panel is; the
    // destructor removes them all by observer.
    center.addObserver(this, OVUndoManager::kNotification,
                       [this](const platform::Notification &note) { undoNotice(note.object); });
    center.addObserver(this, KeyFramesRowView::kAdjustKeyFramesNotification,
                       [this](const platform::Notification &note) { updateKeyFrames(note.object); });
    center.addObserver(this, KeyFramesPanel::kKeyFrameChangeNotification,
                       [this](const platform::Notification &note) { keyFrameChanged(note.object); });
}

PropertiesView::~PropertiesView()
{
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    // The connections are kept as handles because they outlast the calls that made them;
    // disconnecting a handle that was never set does nothing.
    for (const QMetaObject::Connection &connection : m_projectConnections) disconnect(connection);
    disconnect(m_sourceNameConnection);
    disconnect(m_filterFlagConnection);
}

QString PropertiesView::title() const
{
    return m_bgView->title();
}

void PropertiesView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_contentView->setGeometry(rect());
    m_bgView->setGeometry(m_contentView->rect());
    // The sections scroll under the panel's title and its line.
    const int top = PanelBGView::kTitleHeight + 1;
    // The height is held at 0 when the panel is shorter than its title bar. The scroll area gets
    // its new size before the document is laid out, and the test below reads that new height.
    m_scrollView->setGeometry(0, top, width(), std::max(0, height() - top));
    layoutDocument();
    // A short area shows the top of the sections.
    if (m_scrollView->height() < kTallDocument) m_scrollView->verticalScrollBar()->setValue(0);
}

void PropertiesView::mousePressEvent(QMouseEvent *event)
{
    event->accept();
}

void PropertiesView::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
}

void PropertiesView::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
}

void PropertiesView::wheelEvent(QWheelEvent *event)
{
    event->accept();
}

QWidget *PropertiesView::row(const QString &identifier) const
{
    // The audio level row is held by its own pointer, not searched for in the keyframe panel.
    // Other names match direct children only, so a part inside a row can't be taken for a row; an
    // unknown name gives null.
    if (identifier == kAudioLevel) return m_audioLevelView;
    return m_keyFramePanel->findChild<QWidget *>(identifier, Qt::FindDirectChildrenOnly);
}

RhombusView *PropertiesView::diamondOf(QWidget *row) const
{
    // A null row is allowed, so the result of row() can be passed straight in.
    return row ? row->findChild<RhombusView *>(RhombusView::kIdentifier, Qt::FindDirectChildrenOnly) : nullptr;
}

QLabel *PropertiesView::summaryLine(int tag) const
{
    return m_pjDescBgView->findChild<QLabel *>(QString::number(tag));
}

QLabel *PropertiesView::valueLabelOf(QSlider *slider) const
{
    return m_valueLabels.value(slider);
}

double PropertiesView::sliderValue(const QSlider *slider) const
{
    // QSlider holds whole positions, so fractions are kept by scaling: with a scale of 10,
    // position 25 reads as 2.5. A slider without an entry uses 1.
    return slider->value() / m_sliderScales.value(slider, 1.0);
}

void PropertiesView::setSliderValue(QSlider *slider, double value)
{
    // Signals are blocked so that showing a model value isn't reported as a user's change. The
    // value label isn't touched here.
    const QSignalBlocker quiet(slider);
    // Rounding absorbs binary error: 0.29 at a scale of 100 comes to just under 29, which a plain
    // cast would turn into 28. Clamping to the slider's range then happens before the cast, and a
    // non-finite value falls back to the minimum.
    const double position = std::round(value * m_sliderScales.value(slider, 1.0));
    slider->setValue(std::isfinite(position) ? int(std::clamp<double>(position, slider->minimum(), slider->maximum()))
                                             : slider->minimum());
}
