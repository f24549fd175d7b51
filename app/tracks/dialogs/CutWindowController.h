#pragma once
// The crop dialog of a track clip: the clip's picture fitted in the dialog
// under a darkening mask with a hole the user resizes by its corners.
// Apply stores the hole as the clip's crop rectangle (fractions of the
// picture, top-left origin) with crop type 2 when "Crop to Fit" is checked,
// else 1; Reset brings the hole back over the whole picture. A video clip
// given no picture shows its first frame, upright. Without a picture of
// non-zero size Apply and the corners stay disabled. The completion is told
// once, as the window closes, whether Apply was used. Main thread.

#include "app/tracks/dialogs/TrackDialogWindow.h"

#include <QtGui/QImage>

#include <functional>
#include <memory>

class CropMaskView;
class OVSource;
class QLabel;
class QPushButton;
class StatusButton;

class CutWindowController : public TrackDialogWindow {
    Q_OBJECT

public:
    explicit CutWindowController(QWidget *parent = nullptr);

    std::shared_ptr<OVSource> source() const { return m_source; }
    // Keeps the clip and hides the mask until a picture shows.
    void setSource(const std::shared_ptr<OVSource> &source);
    // Shows the picture; a null one for a video clip shows the clip's first
    // frame once made.
    void setOriginalImage(const QImage &image);
    void setCropCompleteBlock(std::function<void(bool applied)> block) { m_cropCompleteBlock = std::move(block); }

    void autoFit();
    void resetAction();
    void applyAction();

    QSizeF imageSize() const { return m_imageSize; }
    double imageScale() const { return m_imageScale; }
    QImage shownImage() const { return m_image; }
    QLabel *imageView() const { return m_imageView; }
    CropMaskView *cropMaskView() const { return m_cropMaskView; }
    StatusButton *selectedBtn() const { return m_selectedBtn; }
    QPushButton *resetBtn() const { return m_resetBtn; }
    QPushButton *applyBtn() const { return m_applyBtn; }
    bool resetIsHighlighted() const { return m_resetHighlighted; }

protected:
    void windowWillClose() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void resetImageViewFrame();
    void setResetHighlighted(bool highlighted);

    std::shared_ptr<OVSource> m_source;
    std::function<void(bool)> m_cropCompleteBlock;
    QImage m_image;
    QSizeF m_imageSize;
    double m_imageScale = 1.0;
    bool m_isCrop = false;
    bool m_resetHighlighted = false;
    QWidget *m_pictureArea = nullptr;
    QLabel *m_imageView = nullptr;
    CropMaskView *m_cropMaskView = nullptr;
    StatusButton *m_selectedBtn = nullptr;
    QLabel *m_promptLabel = nullptr;
    QPushButton *m_resetBtn = nullptr;
    QPushButton *m_applyBtn = nullptr;
};
