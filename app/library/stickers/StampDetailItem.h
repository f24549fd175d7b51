#pragma once
// One sticker of a pack's page: its picture ("path", animated for a GIF)
// and its still ("thumbnail"), both decoded on the pool; the still shows
// until the animation's frames are there. A double click adds the sticker
// to the open project as a picture layer ("VideoSourcesVariation" Add with
// "isNotification"); a press that moves past the platform's drag distance
// drags it (a StickerDragRecord and the file's URL, copy only, the still as
// the drag image), with "SuspendedTimer" posted at the start and
// "RestoreTimer" at the end. Main thread.

#include <QtCore/QPoint>
#include <QtCore/QVariantMap>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <functional>

class GIFImageView;
class OVQuibletManager;
class QDrag;

class StampDetailItem : public QWidget {
    Q_OBJECT

public:
    static constexpr int kSize = 80;
    static const QString kPathKey;      // "path"
    static const QString kThumbnailKey; // "thumbnail"

    // Runs a drag offering `actions` and answers its result; tests replace
    // it (null restores QDrag::exec).
    using DragRunner = std::function<Qt::DropAction(QDrag &drag, Qt::DropActions actions)>;
    static void setDragRunner(DragRunner runner);

    // The program's store unless given.
    explicit StampDetailItem(QWidget *parent = nullptr, OVQuibletManager *store = nullptr);

    void setRepresentedObject(const QVariantMap &record);
    const QVariantMap &representedObject() const { return m_record; }
    GIFImageView *iconImageView() const { return m_iconImageView; }
    QImage thumbnailImage() const { return m_thumbnailImage; }
    bool isThumbnailLoading() const { return m_thumbnailLoading; }

    // What a double click does.
    void addSticker();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void startDrag();

    OVQuibletManager &m_store;
    QVariantMap m_record;
    GIFImageView *m_iconImageView;
    QImage m_thumbnailImage;
    bool m_thumbnailLoading = false;
    quint64 m_generation = 0;
    QPoint m_pressPoint;
    bool m_pressed = false;
};
