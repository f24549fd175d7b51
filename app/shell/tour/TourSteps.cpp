/*
 * Maps a step number to its title, description, hint and counter. The sentences are looked up in
 * the translations at each call, so a later call follows a change of language, while the counter
 * is fixed text.
 */
#include "app/shell/tour/TourSteps.h"

#include <QtCore/QCoreApplication>

namespace shell {

namespace {

QString text(const char *source)
{
    // The context and the source string together form the lookup key. A literal reworded below no
    // longer matches its translation and is shown untranslated.
    return QCoreApplication::translate("GuidePopView", source);
}

} // namespace

TourStepTexts tourStepTexts(int step)
{
    switch (step) {
    case 0:
        return {text("About My Media"),
                text("Import clips, pictures, and music from local files to start editing. You could drag elements "
                     "form My Media or click on the right mouse button to add to Effect Time Panel and Timeline."),
                text("Click anywhere on the screen to learn more."), QStringLiteral("1/3")};
    case 1:
        return {text("About Toolbox"), text("Add captions, stickers, brushes, and music. Try drag stickers now!"),
                text("Click anywhere on the screen to learn more."), QStringLiteral("2/3")};
    case 2:
        // The description joins three separately translated paragraphs, so each of them is a key
        // of its own and the blank lines between them belong to none.
        return {text("About Effect Time Panel and Timeline"),
                text("Click Trim and place your cursor at the beginning or the end of a video clip. Hold and drag "
                     "to control the length of the clip.") +
                    QStringLiteral("\n\n") + text("Click Blade to split the clip.") + QStringLiteral("\n\n") +
                    text("Click Zoom to zoom in by dragging and zoom out the Effect Time Panel and Timeline by "
                         "Option+dragging."),
                text("Click anywhere on the screen to get started."), QStringLiteral("3/3")};
    default:
        return {};
    }
}

} // namespace shell
