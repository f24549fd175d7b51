// Restores the timeline's zoom from the user defaults, as a new run of the
// editor does, and prints what it shows: "O T sliderPosition itemWidth
// itemHeight".

#include "app/timeline/view/TimeLineView.h"
#include "app/tracks/ManyRailView.h"

#include <QtWidgets/QApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    TimeLineView timeline;
    timeline.resize(1200, 400);
    timeline.resetScaleFromCache();
    const QSizeF item = timeline.manyRailView()->itemSize();
    std::printf("%g %g %g %g %g\n", double(timeline.objectScale()), double(timeline.timeScale()),
                timeline.timeScaleSliderPosition(), item.width(), item.height());
    return 0;
}
