#pragma once
// Checks of the progress a long piece of file work reported.

#include <QtCore/QList>

#include <gtest/gtest.h>

namespace quiblet::test {

// Every value in 0..1 and each greater than the one before.
inline void expectStrictlyRising(const QList<double> &values)
{
    for (qsizetype i = 0; i < values.size(); ++i) {
        EXPECT_GE(values[i], 0.0) << "at " << i;
        EXPECT_LE(values[i], 1.0) << "at " << i;
        if (i > 0) {
            EXPECT_GT(values[i], values[i - 1]) << "at " << i;
        }
    }
}

} // namespace quiblet::test
