/*
 * Builds a fixed column of icon labels from a constant table and stacks them from the bottom edge.
 * The constructor creates the labels once and stores them by tag; later calls change picture, tool
 * tip, visibility or geometry but never replace a label. Placement happens in layoutRows alone,
 * which depends on the clip flag and the current size, so setSource and setIsVideoClip may be
 * called in either order.
 */
#include "app/timeline/keyframes/KeyFrameToolbar.h"

#include "app/model/sources/OVSource.h"
#include "app/shell/widgets/InterfaceImage.h"
#include "app/timeline/keyframes/KeyFrameRows.h"
#include "platform/foundation/YUpCoordinates.h"

#include <QtGui/QPixmap>
#include <QtWidgets/QLabel>

#include <iterator>

namespace {

constexpr int kIconSize = 16;
constexpr int kRightMargin = 6;

// toolTip stays untranslated here: QT_TRANSLATE_NOOP only marks the text, and tr in the
// constructor looks it up at run time.
struct RowLook {
    int tag;
    const char *image;
    const char *toolTip;
};
// From the top.
constexpr RowLook kRows[] = {
    {KeyFrameToolbar::kAnchorTag, "ic_keyframe_anchor", QT_TRANSLATE_NOOP("KeyFrameToolbar", "Anchor Point")},
    {KeyFrameToolbar::kPositionTag, "ic_keyframe_position", QT_TRANSLATE_NOOP("KeyFrameToolbar", "Position")},
    {KeyFrameToolbar::kRotationTag, "ic_keyframe_rotation", QT_TRANSLATE_NOOP("KeyFrameToolbar", "Rotation")},
    {KeyFrameToolbar::kScaleTag, "ic_keyframe_scale", QT_TRANSLATE_NOOP("KeyFrameToolbar", "Scale (unit: pixel)")},
    {KeyFrameToolbar::kOpacityTag, "ic_keyframe_opacity", QT_TRANSLATE_NOOP("KeyFrameToolbar", "Opacity")},
};

QPixmap iconNamed(const char *name)
{
    const QImage image = shell::InterfaceImage::named(QString::fromLatin1(name));
    // A null image gives a null pixmap, which leaves the label blank but in its place.
    if (image.isNull()) return {};
    return QPixmap::fromImage(image.scaled(kIconSize, kIconSize, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

} // namespace

KeyFrameToolbar::KeyFrameToolbar(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("keyFrameToolbar"));
    for (const RowLook &look : kRows) {
        auto *view = new QLabel(this);
        view->setObjectName(QString::number(look.tag));
        view->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        view->setContentsMargins(0, 0, kRightMargin, 0);
        view->setPixmap(iconNamed(look.image));
        view->setToolTip(tr(look.toolTip));
        m_views[look.tag] = view;
    }
    m_firstIcon = m_views.at(kOpacityTag);
    layoutRows();
}

QWidget *KeyFrameToolbar::viewWithTag(int tag) const
{
    const auto found = m_views.find(tag);
    return found == m_views.end() ? nullptr : found->second;
}

void KeyFrameToolbar::setSource(const std::shared_ptr<OVSource> &source)
{
    m_source = source;
    // A null source takes the else branch, so clearing the source brings the opacity look back.
    if (source && source->sourceType() == OVSource::TypeAudio) {
        m_firstIcon->setPixmap(iconNamed("ic_audiolevel"));
        m_firstIcon->setToolTip(tr("Volume"));
    } else {
        m_firstIcon->setPixmap(iconNamed("ic_keyframe_opacity"));
        m_firstIcon->setToolTip(tr("Opacity"));
    }
}

void KeyFrameToolbar::setIsVideoClip(bool isVideoClip)
{
    m_isVideoClip = isVideoClip;
    layoutRows();
}

void KeyFrameToolbar::resizeEvent(QResizeEvent *)
{
    layoutRows();
}

void KeyFrameToolbar::layoutRows()
{
    // From the bottom, each row 20 points above the one below it; a video
    // clip's Rotation row is hidden and the rows above it close up.
    const int rowHeight = timeline::kKeyFrameRowHeight;
    int level = 0;
    for (auto it = std::rbegin(kRows); it != std::rend(kRows); ++it) {
        QLabel *view = m_views.at(it->tag);
        const bool hidden = m_isVideoClip && it->tag == kRotationTag;
        view->setVisible(!hidden);
        if (hidden) continue;
        const QRectF frame(0, double(rowHeight * level), width(), rowHeight);
        // The frame counts up from the bottom and is flipped to Qt's top-down y: at height 80,
        // level 0 lands at y 60 and level 3 at y 0. At height 20, level 1 lands at y -20, outside
        // the toolbar, so just the bottom icon shows.
        view->setGeometry(platform::flippedRect(frame, height()).toRect());
        ++level;
    }
}
