// The interactive console solver, for debugging the decomposition by hand.
// It reads the standard input, so it is compiled only into debug builds
// that ask for it (STROKARA_DEBUG_SOLVER).
#ifdef STROKARA_DEBUG_SOLVER

#include "strokara/recognize/LinearEquations.h"

#include <cstdio>

// Reads a system of 2 to 5 unknowns from the console, solves it with solveDoolittle and prints
// both factors, the forward-substitution vector and the solution. It returns 1 after printing, and
// 0 for a null matrix, unreadable input or a failed solve. Coefficients go straight into the
// caller's matrix, so input that breaks off leaves it partly overwritten.
int32_t _DebugSeekSolutionOfEquation(double *matrix)
{
    if (!matrix)
        return 0;
    int n = 0;
    std::printf("size of the system (2-5): ");
    if (std::scanf("%d", &n) != 1 || n < 2 || n > 5) {
        std::printf("矩阵过大或者过小\n");
        return 0;
    }
    double b[5] = {};
    std::printf("coefficients, row by row:\n");
    // Rows stay 5 apart whatever the size: for n = 3 the second row starts at index 5, and columns
    // 3 and 4 are left as they were.
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c)
            if (std::scanf("%lf", &matrix[r * 5 + c]) != 1)
                return 0;
    std::printf("right-hand side:\n");
    for (int r = 0; r < n; ++r)
        if (std::scanf("%lf", &b[r]) != 1)
            return 0;
    double x[5] = {}, lower[25] = {}, upper[25] = {}, y[5] = {};
    if (!strokara::recognition::solveDoolittle(n, matrix, b, x, lower, upper, y)) {
        std::printf("奇异矩阵\n");
        return 0;
    }
    auto print = [n](const char *title, const double *m) {
        std::printf("%s\n", title);
        for (int r = 0; r < n; ++r) {
            for (int c = 0; c < n; ++c)
                std::printf("%12.6g ", m[r * 5 + c]);
            std::printf("\n");
        }
    };
    print("L", lower);
    print("U", upper);
    for (int r = 0; r < n; ++r)
        std::printf("y%d = %g\n", r, y[r]);
    for (int r = 0; r < n; ++r)
        std::printf("x%d = %g\n", r, x[r]);
    return 1;
}

#endif
