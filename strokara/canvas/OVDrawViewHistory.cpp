// The canvas view's whole-canvas snapshot history: marks, undo and redo.

#include "strokara/canvas/OVDrawView.h"

#include "strokara/gl/ESContext.h"
#include "strokara/undo/CanvasHistory.h"

#include <QtCore/QDateTime>

namespace strokara {

namespace {
// Wall-clock time in seconds with a millisecond fraction, the unit in which m_markTimeInterval is
// compared.
double now() { return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0; }
} // namespace

std::optional<QByteArray> OVDrawView::loadUndoManager()
{
    if (!m_undoManager) {
        m_curImageData = readWholeCanvas();
        m_undoManager = std::make_unique<CanvasHistory>(m_curImageData);
        m_undoManager->setDelegate(this);
        // The seed is a snapshot of the picture as it is: nothing to mark yet.
        m_edited = false;
    }
    // Zero lets the wait in markAction() pass at once, because an elapsed time of 0 or more is not
    // below 0.
    m_markTimeInterval = 0;
    m_preTimeInterval = now();
    return m_curImageData;
}

std::optional<QByteArray> OVDrawView::resetUndoManager()
{
    if (!m_undoManager) return std::nullopt;
    m_curImageData = m_undoManager->reset(readWholeCanvas());
    return m_curImageData;
}

std::optional<QByteArray> OVDrawView::markAction()
{
    const double time = now();
    if (!m_edited || !m_undoManager) return std::nullopt;
    // A refusal leaves m_edited set, so the edit is not lost. With an interval of 2, a mark at
    // 10.0 s turns down a call at 11.5 s, and a call at 12.0 s then stores both edits in one
    // snapshot.
    if (m_autoMark && time - m_preTimeInterval < double(m_markTimeInterval)) return std::nullopt;
    m_preTimeInterval = time;
    m_curImageData = readWholeCanvas();
    m_edited = false;
    m_undoManager->addSnapshot(m_curImageData);
    return m_curImageData;
}

// Puts a snapshot from the history on the canvas; one of another size
// clears it.
void OVDrawView::showSnapshot(const QByteArray &pixels)
{
    // Set before the drawing because the undo path of stampImage() hands m_curImageData to
    // updateBGImage().
    m_curImageData = pixels;
    const QSizeF size = bufferSize();
    // Four bytes a pixel: a 100 x 50 canvas accepts a snapshot of 20000 bytes and no other size.
    if (qsizetype(size.width() * size.height() * 4) == m_curImageData.size()) {
        // Passing true for isUndo keeps setData() from scaling the rectangle, setting m_edited or
        // taking a new mark, so undo and redo do not add steps to the history.
        setData(m_curImageData.constData(), size, QRectF(QPointF(0, 0), size), true);
        // stampImage() leaves the smudge background alone on its undo path, so it is refreshed
        // here.
        if (isSmudgeType()) updateSmudgeBGTexture();
    } else {
        clear();
    }
}

std::optional<QByteArray> OVDrawView::undo()
{
    // An empty result means there was no step to take; otherwise the picture now current is
    // returned.
    if (!m_undoManager || !m_undoManager->canUndo()) return std::nullopt;
    const std::optional<QByteArray> pixels = m_undoManager->undo();
    if (pixels) showSnapshot(*pixels);
    return m_curImageData;
}

std::optional<QByteArray> OVDrawView::redo()
{
    if (!m_undoManager || !m_undoManager->canRedo()) return std::nullopt;
    const std::optional<QByteArray> pixels = m_undoManager->redo();
    if (pixels) showSnapshot(*pixels);
    return m_curImageData;
}

bool OVDrawView::canUndo() const { return m_undoManager && m_undoManager->canUndo(); }

bool OVDrawView::canRedo() const { return m_undoManager && m_undoManager->canRedo(); }

QImage OVDrawView::currentImage()
{
    // Once a snapshot exists it is returned as it stands, without edits made since the last mark;
    // before that the canvas itself is read.
    if (m_curImageData.isEmpty()) return image();
    return ESContext::imageWithData(m_curImageData.constData(), bufferSize());
}

QString OVDrawView::tempDirectory() const
{
    return m_undoManager ? m_undoManager->undoManager().tempDirectory() : QString();
}

void OVDrawView::setTempDirectory(const QString &path)
{
    // Without a history the path is dropped, not kept for later, so loadUndoManager() has to come
    // first.
    if (m_undoManager) m_undoManager->undoManager().setTempDirectory(path);
}

void OVDrawView::historyDidUpdateUndoStatus(bool canUndo)
{
    if (m_delegate) m_delegate->drawViewDidUpdateUndoStatus(this, canUndo);
}

void OVDrawView::historyDidUpdateRedoStatus(bool canRedo)
{
    if (m_delegate) m_delegate->drawViewDidUpdateRedoStatus(this, canRedo);
}

} // namespace strokara
