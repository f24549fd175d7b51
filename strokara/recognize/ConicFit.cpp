/*
 * Fits a conic to a stroke by linear least squares and wraps it as a recognition result.
 * RecogniseCurveFoldLine_1 asks FindCurveEqualtion for the best of several five-point fits, and
 * each fit goes through FittingCurve, which sums the normal equations and has
 * SeekSolutionOfEquation solve them. The chosen coefficients hold for coordinates divided by 100,
 * so a point must be scaled the same way before it is put into the equation.
 */
#include "strokara/recognize/ConicFit.h"

#include "strokara/recognize/LinearEquations.h"
#include "strokara/recognize/RecognitionGeometry.h"

#include <cmath>
#include <vector>

using namespace strokara::recognition;

namespace {

constexpr double kNoResidual = 134217727.0;

RecognitionConic emptyConic()
{
    return RecognitionConic{{0.0f, 0.0f, 0.0f, 0.0f, 0.0f, -1.0f}};
}

double conicValue(const RecognitionConic &conic, double x, double y)
{
    const float *k = conic.coefficients;
    return k[0] * x * x + k[1] * x * y + k[2] * y * y + k[3] * x + k[4] * y + k[5];
}

} // namespace

RecognitionConic FittingCurve(const RecognitionPoint *points, int32_t count)
{
    RecognitionConic conic = emptyConic();
    if (!points || count <= 0)
        return conic;
    // Normal equations: M = sum(phi * phi^T), r = sum(phi), with
    // phi = (x^2, x y, y^2, x, y); every entry is a sum of x^i y^j.
    double matrix[25] = {};
    double rhs[5] = {};
    for (int32_t k = 0; k < count; ++k) {
        const double x = points[k].x, y = points[k].y;
        const double phi[5] = {x * x, x * y, y * y, x, y};
        for (int r = 0; r < 5; ++r) {
            rhs[r] += phi[r];
            for (int c = 0; c < 5; ++c)
                matrix[r * 5 + c] += phi[r] * phi[c];
        }
    }
    double solution[5] = {};
    // The solver leaves its output untouched on failure, so a singular system returns the empty
    // conic.
    if (SeekSolutionOfEquation(matrix, rhs, solution) == 0)
        return conic;
    for (int k = 0; k < 5; ++k)
        conic.coefficients[k] = static_cast<float>(solution[k]);
    return conic;
}

RecognitionConic FindCurveEqualtion(const RecognitionPoint *points, int32_t count, int32_t parts)
{
    RecognitionConic best = emptyConic();
    if (!points || count <= 0 || parts <= 0)
        return best;
    // With 12 points and 5 parts the step is 2: offset 0 takes points 0, 2, 4, 6, 8 and offset 1
    // takes 1, 3, 5, 7, 9. Points 10 and 11 enter no subset but still count in the residual. Fewer
    // points than parts give step 0 and the empty conic.
    const int32_t step = count / parts;
    double bestResidual = kNoResidual;
    std::vector<RecognitionPoint> subset(static_cast<size_t>(parts));
    for (int32_t offset = 0; offset < step; ++offset) {
        for (int32_t k = 0; k < parts; ++k) {
            const RecognitionPoint p = points[offset + k * step];
            subset[k] = makePoint(p.x / 100.0, p.y / 100.0);
        }
        const RecognitionConic conic = FittingCurve(subset.data(), parts);
        double residual = 0.0;
        for (int32_t k = 0; k < count; ++k)
            residual += std::fabs(conicValue(conic, points[k].x / 100.0, points[k].y / 100.0));
        // The empty conic evaluates to -1 everywhere, so a singular subset scores exactly `count`
        // and can still beat a poor fit. Ties keep the earlier offset.
        if (residual < bestResidual) {
            bestResidual = residual;
            best = conic;
        }
    }
    return best;
}

RecognitionResult RecogniseCurveFoldLine_1(const RecognitionPoint *points, int32_t count)
{
    const RecognitionConic conic = FindCurveEqualtion(points, count, 5);
    const float *k = conic.coefficients;
    if (k[0] == 0.0f && k[1] == 0.0f && k[2] == 0.0f)
        return strokara::makeRecognitionResult(RecognitionShapeNone);
    RecognitionResult result = strokara::makeRecognitionResult(RecognitionShapeConic);
    result.output.conic = conic;
    return result;
}
