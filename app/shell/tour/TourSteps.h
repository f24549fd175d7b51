#pragma once
// The texts of the three steps of the feature tour, translated.

#include <QtCore/QString>

namespace shell {

struct TourStepTexts {
    QString title;
    QString description;
    QString hint;
    QString counter;
};

// The texts of step 0, 1 or 2; empty texts for any other step.
TourStepTexts tourStepTexts(int step);

} // namespace shell
