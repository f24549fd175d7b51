/*
 * Lets the user pick a crop on a scaled copy of the clip's picture and writes it back to the
 * source. setSource gives the clip and setOriginalImage the picture; resetImageViewFrame then
 * works out one scale, lays label and mask over each other and turns the stored fractions into a
 * hole in shown points. Changing the hole touches the mask view alone, so the source keeps its
 * crop until applyAction converts the hole back with the same m_imageSize and m_imageScale. Those
 * two must therefore belong to the frame on screen.
 */
#include "app/tracks/dialogs/CutWindowController.h"

#include "app/model/editor/GeneralModel.h"
#include "app/model/sources/OVSource.h"
#include "app/model/sources/SourceMediaServices.h"
#include "app/shell/widgets/InterfaceImage.h"
#include "app/shell/widgets/PixelFont.h"
#include "app/shell/widgets/StatusButton.h"
#include "app/tracks/dialogs/CropGeometry.h"
#include "app/tracks/dialogs/CropMaskView.h"
#include "app/tracks/dialogs/HoleView.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kCropTypeMasked = 1;
constexpr int kCropTypeFitted = 2;
// The largest first frame asked of a video: its own size up to this.
const QSize kLargestStill(8192, 8192);

// name() gives the colour as #rrggbb, so kGreen becomes #00ffa6. A disabled button keeps this
// background and only its text turns grey.
QString buttonStyle(const QColor &background)
{
    return QStringLiteral("QPushButton { background: %1; color: rgb(40, 40, 40); border-radius: 6px; padding: 4px 18px; }"
                          "QPushButton:disabled { color: rgb(120, 120, 120); }")
        .arg(background.name());
}

const QColor kGreen(0, 255, 166);
const QColor kLightGrey(211, 211, 211);

} // namespace

CutWindowController::CutWindowController(QWidget *parent)
    : TrackDialogWindow(tr("Crop"), parent)
{
    setObjectName(QStringLiteral("CutWindowController"));
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(42, 42, 42));
    setPalette(palette);

    m_pictureArea = new QWidget(this);
    m_pictureArea->setObjectName(QStringLiteral("pictureArea"));
    m_imageView = new QLabel(m_pictureArea);
    m_imageView->setObjectName(QStringLiteral("imageView"));
    // The pixmap stays at full size and Qt scales it to the label, so fitting the picture only
    // takes setting the label's geometry.
    m_imageView->setScaledContents(true);
    // Created after the label under the same parent, so it stacks above the picture.
    m_cropMaskView = new CropMaskView(m_pictureArea);
    m_cropMaskView->hide();
    m_cropMaskView->setCropMaskViewChange([this](CropMaskView *) { setResetHighlighted(true); });

    m_selectedBtn = new StatusButton(this);
    m_selectedBtn->setObjectName(QStringLiteral("selectedBtn"));
    m_selectedBtn->setNormalImage(shell::InterfaceImage::named(QStringLiteral("btn_checkbox_off")));
    m_selectedBtn->setSelectedImage(shell::InterfaceImage::named(QStringLiteral("btn_checkbox_on")));
    m_selectedBtn->setIsSelected(false);
    m_selectedBtn->setFixedSize(18, 18);
    m_selectedBtn->setAccessibleName(tr("Crop to Fit"));
    connect(m_selectedBtn, &QAbstractButton::clicked, this, &CutWindowController::autoFit);
    m_promptLabel = new QLabel(tr("Crop to Fit"), this);
    m_promptLabel->setFont(shell::pixelFont(13));

    m_resetBtn = new QPushButton(tr("Reset"), this);
    m_resetBtn->setObjectName(QStringLiteral("resetBtn"));
    m_applyBtn = new QPushButton(tr("Apply"), this);
    m_applyBtn->setObjectName(QStringLiteral("applyBtn"));
    for (QPushButton *button : {m_resetBtn, m_applyBtn}) {
        button->setFont(shell::pixelFont(13));
        button->setFocusPolicy(Qt::NoFocus);
    }
    m_applyBtn->setStyleSheet(buttonStyle(kGreen));
    setResetHighlighted(false);
    connect(m_resetBtn, &QPushButton::clicked, this, &CutWindowController::resetAction);
    connect(m_applyBtn, &QPushButton::clicked, this, &CutWindowController::applyAction);
    m_applyBtn->setEnabled(false);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 16);
    column->addWidget(m_pictureArea, 1);
    auto *row = new QHBoxLayout;
    row->addWidget(m_selectedBtn);
    row->addWidget(m_promptLabel);
    row->addStretch(1);
    row->addWidget(m_resetBtn);
    row->addWidget(m_applyBtn);
    column->addLayout(row);
    resize(640, 480);
}

// Call this before setOriginalImage: both the first-frame request for a null picture and the
// choice of the starting hole read m_source.
void CutWindowController::setSource(const std::shared_ptr<OVSource> &source)
{
    m_source = source;
    m_cropMaskView->hide();
    // "Crop to Fit" starts as the clip was last cropped.
    m_selectedBtn->setIsSelected(source && source->cropType() == kCropTypeFitted);
}

void CutWindowController::setOriginalImage(const QImage &image)
{
    if (image.isNull() && m_source && m_source->sourceType() == OVSource::TypeVideo) {
        // The first frame, upright; a dialog closed meanwhile gets nothing.
        SourceMediaServices::shared().videoFrameImage(m_source->filePath(), 0.0, kLargestStill, this,
                                                      [this](QImage frame) {
                                                          // A null frame must not go back into
                                                          // setOriginalImage, which would ask for the same
                                                          // frame again, and so on without end.
                                                          if (!frame.isNull()) setOriginalImage(frame);
                                                      });
        return;
    }
    m_image = image;
    m_imageView->setPixmap(QPixmap::fromImage(image));
    resetImageViewFrame();
}

void CutWindowController::resizeEvent(QResizeEvent *event)
{
    TrackDialogWindow::resizeEvent(event);
    if (!m_image.isNull()) resetImageViewFrame();
}

void CutWindowController::resetImageViewFrame()
{
    const bool usable = !m_image.isNull() && m_image.width() > 0 && m_image.height() > 0;
    // Without a picture there is nothing to crop: no mask, no corners, no
    // Apply (which would store a rectangle divided by nothing).
    m_applyBtn->setEnabled(usable);
    m_cropMaskView->holeView()->setEnabled(usable);
    if (!usable) {
        m_cropMaskView->hide();
        return;
    }
    // Runs any pending layout now, so that the picture area's size read next is the current one
    // and not that from before the resize.
    layout()->activate();
    const QSizeF area = m_pictureArea->size();
    const double w = m_image.width();
    const double h = m_image.height();
    m_imageSize = QSizeF(w, h);
    // The smaller ratio makes the whole picture fit. For 1920 x 1080 in an area of 600 x 400 the
    // ratios are 0.3125 and about 0.37, so the scale is 0.3125 and the shown size 600 x 337.5;
    // centring puts the top at 31.25, which rounds to 31.
    m_imageScale = std::min(area.width() / w, area.height() / h);
    const QSizeF shown(w * m_imageScale, h * m_imageScale);
    const QRect frame(QPointF((area.width() - shown.width()) / 2, (area.height() - shown.height()) / 2).toPoint(),
                      shown.toSize());
    m_imageView->setGeometry(frame);
    m_cropMaskView->setGeometry(frame);
    const QRectF stored = m_source ? m_source->cropRect() : QRectF();
    // A stored rectangle without width or height counts as no crop, and the hole then starts over
    // the whole shown picture.
    if (stored.width() > 0 && stored.height() > 0) {
        m_cropMaskView->setCropRect(tracks::holeFromCropRect(stored, m_imageSize, m_imageScale));
        setResetHighlighted(true);
    } else {
        m_cropMaskView->setCropRect(QRectF(0, 0, shown.width(), shown.height()));
    }
    m_cropMaskView->show();
}

void CutWindowController::setResetHighlighted(bool highlighted)
{
    // The flag mirrors the button's colour for resetIsHighlighted; Reset can be clicked in either
    // state.
    m_resetHighlighted = highlighted;
    m_resetBtn->setStyleSheet(buttonStyle(highlighted ? kGreen : kLightGrey));
}

void CutWindowController::autoFit()
{
    // Flips the mark and nothing else; the choice reaches the clip when applyAction reads it.
    m_selectedBtn->setIsSelected(!m_selectedBtn->isSelected());
}

// Puts back the hole in the dialog only: the clip's stored crop and the "Crop to Fit" mark stay as
// they are.
void CutWindowController::resetAction()
{
    setResetHighlighted(false);
    m_cropMaskView->setCropRect(QRectF(0, 0, m_cropMaskView->width(), m_cropMaskView->height()));
}

void CutWindowController::applyAction()
{
    // m_imageSize is empty until a usable picture has been laid out, and cropRectFromHole divides
    // by both it and the scale. The check is needed besides the disabled button because this
    // method is public.
    if (!m_source || m_imageSize.isEmpty() || m_imageScale <= 0) return;
    // Must be set before close(), since windowWillClose passes it to the completion.
    m_isCrop = true;
    m_source->setCropType(m_selectedBtn->isSelected() ? kCropTypeFitted : kCropTypeMasked);
    // At scale 0.3125 on a 1920 x 1080 picture, a hole at x 150 and y 0, 300 wide and 337.5 high,
    // is stored as x 0.25, y 0, width 0.5 and height 1.
    m_source->setCropRect(tracks::cropRectFromHole(m_cropMaskView->cropRect(), m_imageSize, m_imageScale));
    GeneralModel::trackEventWithCategory(QStringLiteral("Edit"), QStringLiteral("Success"),
                                         QStringLiteral("Edit_Success_Crop_gav3"));
    close();
}

void CutWindowController::windowWillClose()
{
    if (m_cropCompleteBlock) m_cropCompleteBlock(m_isCrop);
}
