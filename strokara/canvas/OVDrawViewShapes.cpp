// Recognised shapes painted as strokes of the current brush.

#include "strokara/canvas/OVDrawView.h"

#include "strokara/canvas/CanvasPaintState.h"
#include "strokara/canvas/OVDrawViewRects.h"
#include "strokara/stroke/LineProcess.h"

#include <vector>

namespace strokara {

bool OVDrawView::drawShape(const RecognitionResult &shape)
{
    const CanvasPaintState::Scope paintScope(*m_paintState);
    // A refusal comes before any drawing or clearing, so false means that the canvas was left
    // untouched.
    if (!m_recognition.canDrawShape(shape)) return false;
    const std::vector<LPPoint> dabs = m_recognition.dabsForShape(shape, m_radius);
    const bool repeated = needRepeatedlyRender();
    if (!dabs.empty()) {
        const auto count = unsigned(dabs.size());
        QRectF subLine;
        // The sub line is painted first, and each pass needs its own parameter block selected
        // before drawPoints().
        if (repeated) {
            selectSubLineBlock();
            subLine = drawPoints(dabs.data(), count, 2);
            m_subLineRenderRect = subLine;
        }
        selectLineBlock();
        const bool smudge = isSmudgeType();
        QRectF changed = drawPoints(dabs.data(), count, smudge ? 3 : 1);
        // The update area has to cover both passes, or part of the sub line would be left out of
        // it.
        if (repeated && !isEmptyRect(subLine)) changed = uniteRects(changed, subLine);
        (smudge ? m_smudgeRenderRect : m_lineRenderRect) = changed;
        m_tempRect = changed;
        updateImage(true, smudge);
    }
    // Reached without dabs too, so an accepted shape clears the buffers and returns true even when
    // nothing was painted.
    clearExtenBuffer();
    if (repeated) clearSubBuffer();
    return true;
}

} // namespace strokara
