#pragma once
// A small linear-equation solver: determinants by cofactor expansion and
// Doolittle LU decomposition (unit lower diagonal, no pivoting) for systems
// of up to 5 unknowns.
//
// Matrices are 5 rows of 5 doubles, row by row (row stride 5 also when
// fewer rows are in use); vectors are 5 doubles. Stateless; any thread.

#include "strokara/StrokaraExport.h"

#include <cstdint>

// Determinant of the leading n x n block; 0 for n <= 0 or n > 5.
STROKARA_EXPORT double Fun(int32_t n, const double *matrix);

// Solves the 5 x 5 system A * x = b. Returns 1 and stores x on success;
// returns 0 and leaves x untouched when A is singular or a pivot of the
// unpivoted decomposition is 0.
STROKARA_EXPORT int32_t SeekSolutionOfEquation(const double *A, const double *b, double *x);

// Forward substitution step: y_i = (b_i - sum_{k != i} L_ik * y_k) / L_ii,
// the sum accumulated in float and skipped for i = 0.
STROKARA_EXPORT double gety(const double *L, const double *b, const double *y, int32_t i, int32_t n);
// Back substitution step: x_i = (y_i - sum_{k > i} U_ik * x_k) / U_ii.
STROKARA_EXPORT double getx(const double *U, const double *y, const double *x, int32_t i, int32_t n);
// sum_{k > i} A_ik * x_k.
STROKARA_EXPORT double getmx(const double *A, const double *x, int32_t i, int32_t n);
// sum_{k != i} A_ik * y_k, accumulated in float.
STROKARA_EXPORT double getmy(const double *A, const double *y, int32_t i, int32_t n);

#ifdef STROKARA_DEBUG_SOLVER
// Interactive console solver for debugging: reads the size (2 to 5), the
// coefficients and the right-hand side from the standard input into
// `matrix` and prints L, U, y and x. Built only with STROKARA_DEBUG_SOLVER.
STROKARA_EXPORT int32_t _DebugSeekSolutionOfEquation(double *matrix);
#endif

namespace strokara::recognition {

// LU-solves the leading n x n block (1 <= n <= 5). On success writes x and,
// when not null, the factors L and U (stride 5) and y; returns false for a
// zero determinant or a zero pivot.
bool solveDoolittle(int32_t n, const double *A, const double *b, double *x, double *lower = nullptr,
                    double *upper = nullptr, double *forward = nullptr);

} // namespace strokara::recognition
