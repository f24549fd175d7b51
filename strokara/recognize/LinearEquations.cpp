/*
 * Solves small dense systems by splitting the matrix into a lower and an upper factor and
 * substituting forward, then backward. SeekSolutionOfEquation is the entry for full 5 x 5 systems
 * and passes them to solveDoolittle, which rejects a zero determinant from Fun, builds the factors
 * and calls gety and getx row by row. Results are collected in local arrays and copied out after
 * the last check, so a failed solve changes none of the caller's buffers.
 */
#include "strokara/recognize/LinearEquations.h"

#include "strokara/recognize/RecognitionGeometry.h"

#include <QtCore/QStringList>

#include <algorithm>
#include <cmath>

using namespace strokara::recognition;

namespace {

constexpr int32_t kStride = 5;

QString rowText(const double *values, int32_t n)
{
    QStringList parts;
    for (int32_t k = 0; k < n; ++k)
        parts << QString::number(values[k], 'g', 10);
    return parts.join(QLatin1Char(' '));
}

void logMatrix(const char *title, const double *matrix, int32_t n)
{
    // Leaves before any row is formatted when debug logging is off.
    if (!lcRecognition().isDebugEnabled())
        return;
    qCDebug(lcRecognition) << title;
    for (int32_t row = 0; row < n; ++row)
        qCDebug(lcRecognition).noquote() << rowText(matrix + row * kStride, n);
}

} // namespace

// Expands along the first column and calls itself on blocks one smaller, so n = 5 ends in 120
// single-element calls. For n = 2 the result is m[0] * m[6] - m[5] * m[1], since rows are 5 apart.
// Each level fills its own minor, which keeps the caller's matrix intact.
double Fun(int32_t n, const double *matrix)
{
    if (!matrix || n <= 0 || n > kStride)
        return 0.0;
    if (n == 1)
        return matrix[0];
    double determinant = 0.0;
    double minor[kStride * kStride] = {};
    for (int32_t row = 0; row < n; ++row) {
        // The minor without this row and the first column.
        int32_t target = 0;
        for (int32_t r = 0; r < n; ++r) {
            if (r == row)
                continue;
            for (int32_t c = 1; c < n; ++c)
                minor[target * kStride + (c - 1)] = matrix[r * kStride + c];
            ++target;
        }
        const double sign = row % 2 == 0 ? 1.0 : -1.0;
        determinant += sign * matrix[row * kStride] * Fun(n - 1, minor);
    }
    return determinant;
}

// The sum also covers entries after i, so y must hold zeros there or L must be zero above its
// diagonal; solveDoolittle provides both.
double gety(const double *L, const double *b, const double *y, int32_t i, int32_t n)
{
    float sum = 0.0f;
    if (i != 0)
        sum = static_cast<float>(getmy(L, y, i, n));
    return (b[i] - sum) / L[i * kStride + i];
}

// Entries of x after i must already be solved, so rows run from the last to the first. The last
// row has an empty sum.
double getx(const double *U, const double *y, const double *x, int32_t i, int32_t n)
{
    return (y[i] - getmx(U, x, i, n)) / U[i * kStride + i];
}

double getmx(const double *A, const double *x, int32_t i, int32_t n)
{
    double sum = 0.0;
    for (int32_t k = i + 1; k < n; ++k)
        sum += A[i * kStride + k] * x[k];
    return sum;
}

double getmy(const double *A, const double *y, int32_t i, int32_t n)
{
    float sum = 0.0f;
    for (int32_t k = 0; k < n; ++k) {
        if (k != i)
            sum += static_cast<float>(A[i * kStride + k] * y[k]);
    }
    return sum;
}

namespace strokara::recognition {

bool solveDoolittle(int32_t n, const double *A, const double *b, double *x, double *lower,
                    double *upper, double *forward)
{
    if (!A || !b || !x || n < 1 || n > kStride)
        return false;
    // The comparison is exact, so a nearly singular matrix goes on to the decomposition.
    if (Fun(n, A) == 0.0) {
        qCDebug(lcRecognition) << "奇异矩阵";
        return false;
    }
    double L[kStride * kStride] = {};
    double U[kStride * kStride] = {};
    for (int32_t k = 0; k < n; ++k) {
        // Row k of U comes before column k of L, because the column is divided by the pivot U_kk
        // found here. Both use just the rows and columns finished in earlier rounds.
        for (int32_t j = k; j < n; ++j) {
            double sum = 0.0;
            for (int32_t m = 0; m < k; ++m)
                sum += L[k * kStride + m] * U[m * kStride + j];
            U[k * kStride + j] = A[k * kStride + j] - sum;
        }
        const double pivot = U[k * kStride + k];
        // Rows are not swapped, so a solvable matrix can fail here: [0 1; 1 0] has determinant -1
        // but a zero first pivot.
        if (pivot == 0.0 || !std::isfinite(pivot)) {
            qCDebug(lcRecognition) << "zero pivot in row" << k;
            return false;
        }
        L[k * kStride + k] = 1.0;
        for (int32_t i = k + 1; i < n; ++i) {
            double sum = 0.0;
            for (int32_t m = 0; m < k; ++m)
                sum += L[i * kStride + m] * U[m * kStride + k];
            L[i * kStride + k] = (A[i * kStride + k] - sum) / pivot;
        }
    }
    double y[kStride] = {};
    for (int32_t i = 0; i < n; ++i)
        y[i] = gety(L, b, y, i, n);
    double solution[kStride] = {};
    for (int32_t i = n - 1; i >= 0; --i)
        solution[i] = getx(U, y, solution, i, n);
    // Tiny pivots can overflow the substitution, so infinite or NaN solutions count as failure.
    if (!std::all_of(solution, solution + n, [](double v) { return std::isfinite(v); }))
        return false;

    logMatrix("U", U, n);
    qCDebug(lcRecognition).noquote() << "y" << rowText(y, n);
    qCDebug(lcRecognition).noquote() << "x" << rowText(solution, n);
    // Just n entries of x are written, while the optional factors and y are copied at full size,
    // 25 and 5 doubles. A and b are no longer needed at this point, so x may share storage with b.
    std::copy(solution, solution + n, x);
    if (lower)
        std::copy(L, L + kStride * kStride, lower);
    if (upper)
        std::copy(U, U + kStride * kStride, upper);
    if (forward)
        std::copy(y, y + kStride, forward);
    return true;
}

} // namespace strokara::recognition

int32_t SeekSolutionOfEquation(const double *A, const double *b, double *x)
{
    if (!A || !b || !x)
        return 0;
    logMatrix("A", A, kStride);
    qCDebug(lcRecognition).noquote() << "b" << rowText(b, kStride);
    return solveDoolittle(kStride, A, b, x) ? 1 : 0;
}
