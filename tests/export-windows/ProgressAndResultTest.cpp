// The progress window, the custom size window and the result panel.

#include "app/export/windows/RenderingWC.h"
#include "app/export/windows/ResolutionCustomWindowController.h"
#include "app/export/windows/ShareFinishedView.h"
#include "tests/export-windows/WindowShots.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

#include <thread>

namespace {

// Fills the window as an export would, then checks the texts built from those values. After that
// it reports progress from another thread and checks the percentage, the bar's width and the
// finished state.
TEST(ProgressWindow, TitlePropertiesDescriptionAndProgress)
{
    RenderingWC progress;
    progress.setProjectName(QStringLiteral("Trip"));
    progress.setFormat(QStringLiteral("mp4"));
    progress.setExportPath(QStringLiteral("/home/me/Trip"));
    progress.setExportSize(QSizeF(1920, 1080));
    progress.setFrameRate(QStringLiteral("24"));
    progress.setDuration(QStringLiteral("00:00:42.5"));
    progress.setExportType(0);
    progress.window()->show();
    EXPECT_EQ(progress.titleLabel()->text(), QStringLiteral("Trip.mp4"));
    // The colon and the comma are full-width characters, so the text has to be read as UTF-8.
    EXPECT_EQ(progress.propertyLabel()->text(), QString::fromUtf8("Property：1920x1080(24fps)，00:00:42.5"));
    EXPECT_EQ(progress.desLabel()->text(), QStringLiteral("Saving this video to /home/me/Trip.mp4"));
    // Remembered so that a change of text can be shown not to move the label.
    const int top = progress.desLabel()->y();
    progress.setExportType(3);
    EXPECT_EQ(progress.desLabel()->text(), QStringLiteral("Sharing this video to Vimeo"));
    // No site belongs to 9, so the sentence ends after "to", with no space left behind.
    progress.setExportType(9);
    EXPECT_EQ(progress.desLabel()->text(), QStringLiteral("Sharing this video to"));
    EXPECT_EQ(progress.desLabel()->y(), top);
    EXPECT_GE(progress.propertyLabel()->y(), progress.desLabel()->geometry().bottom());

    struct Row {
        double value;
        const char *text;
        int width;
        bool finish;
    };
    // Both figures are rounded, not cut off. 0.9749 gives 97% and 300 x 0.9749 = 292.47, so 292
    // px; 0.9999 gives 100% and 299.97, so 300 px. The finished state needs the full 1.0: at
    // 0.9999 the text already says 100% but the export is not done.
    for (const Row &row : {Row{0.98, "Progressing 98%", 294, false}, Row{0.9749, "Progressing 97%", 292, false},
                           Row{0.9999, "Progressing 100%", 300, false}, Row{1.0, "Progressing 100%", 300, true}}) {
        // From another thread, as the export reports it.
        std::thread([&progress, value = row.value] { progress.setProgress(value); }).join();
        // The reporting thread has been joined, so what it queued for this one is waiting and is
        // delivered here, before the labels are read.
        QCoreApplication::processEvents();
        EXPECT_EQ(progress.progressingLabel()->text(), QString::fromLatin1(row.text)) << row.value;
        EXPECT_EQ(progress.progressTopView()->width(), row.width) << row.value;
        EXPECT_EQ(progress.showsFinish(), row.finish) << row.value;
    }
    saveWindowShot(progress.window(), QStringLiteral("progress"));
}

// The first window lives in a block of its own, so its list is read after its destruction and
// covers all it ever told. The second is still alive when checked, so its single true comes from
// close() itself.
TEST(ProgressWindow, CancelTellsFalseThenTrueAndACloseTellsTrue)
{
    std::vector<bool> told;
    {
        RenderingWC progress;
        progress.setCompleteHandler([&told](bool value) { told.push_back(value); });
        progress.window()->show();
        progress.cancelAction();
    }
    EXPECT_EQ(told, (std::vector<bool>{false, true}));
    told.clear();
    RenderingWC progress;
    progress.setCompleteHandler([&told](bool value) { told.push_back(value); });
    progress.window()->show();
    progress.close();
    EXPECT_EQ(told, std::vector<bool>{true});
}

// Each way out gets a new window and must tell exactly once; a second call would make the list
// longer than the one value expected.
TEST(CustomSizeWindow, DoneTellsTrueCancelAndTheCloseBoxFalse)
{
    struct Row {
        const char *name;
        std::function<void(ResolutionCustomWindowController &)> act;
        bool told;
    };
    const Row rows[] = {
        {"done", [](ResolutionCustomWindowController &w) { w.doneAction(); }, true},
        {"cancel", [](ResolutionCustomWindowController &w) { w.cancelAction(); }, false},
        {"close box", [](ResolutionCustomWindowController &w) { w.window()->close(); }, false},
    };
    for (const Row &row : rows) {
        ResolutionCustomWindowController window;
        std::vector<bool> told;
        window.setCompleteHandler([&told](bool value) { told.push_back(value); });
        window.window()->show();
        row.act(window);
        EXPECT_EQ(told, std::vector<bool>{row.told}) << row.name;
    }
}

// First the texts and the button state for several results, then the two buttons. Addresses go to
// a replaced opener that only notes them, so no browser or player starts.
TEST(ResultPanel, TextsAndWhatOpenVideoOpens)
{
    struct Row {
        QVariantMap info;
        const char *title;
        const char *description;
        bool openEnabled;
    };
    QTemporaryDir folder;
    const QString movie = folder.filePath(QStringLiteral("Trip.mp4"));
    QFile file(movie);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // The button follows the address, not the success: a shared video without one leaves it off,
    // while a failed result with one keeps it on. "Local" gets a sentence of its own instead of a
    // site's name.
    const Row rows[] = {
        {{{"isSuccess", true}, {"platform", "Local"}, {"url", QUrl::fromLocalFile(movie)}}, "Video Exported!",
         "A video copy is saved on your computer.", true},
        {{{"isSuccess", true}, {"platform", "Vimeo"}}, "Video Exported!", "Shared successfully to Vimeo", false},
        {{{"isSuccess", false}, {"platform", "Local"}, {"url", "https://example.invalid/v"}}, "Failed", "Shared failed", true},
    };
    for (const Row &row : rows) {
        ShareFinishedView panel;
        panel.setInfo(row.info);
        EXPECT_EQ(panel.titleLabel()->text(), QString::fromLatin1(row.title));
        EXPECT_EQ(panel.descriLabel()->text(), QString::fromLatin1(row.description));
        EXPECT_EQ(panel.otherBtn()->isEnabled(), row.openEnabled);
    }
    ShareFinishedView panel;
    panel.show();
    saveWindowShot(&panel, QStringLiteral("result"));
    QList<QUrl> opened;
    panel.setUrlOpener([&opened](const QUrl &url) {
        opened << url;
        return true;
    });
    int continued = 0;
    panel.setContinueHandler([&continued] { ++continued; });
    panel.pressedDefaultButton();
    EXPECT_EQ(continued, 1);
    struct Open {
        QVariant url;
        bool opens;
    };
    // The local file opens only if it exists; the ".gone" name was never created. Of the addresses
    // given as text only the https one opens, while http, file and javascript are turned down.
    for (const Open &row : {Open{QUrl::fromLocalFile(movie), true}, Open{QUrl::fromLocalFile(movie + ".gone"), false},
                            Open{QStringLiteral("https://video.example/v/5"), true},
                            Open{QStringLiteral("http://video.example/v/5"), false},
                            Open{QStringLiteral("file:///etc/../etc"), false}, Open{QStringLiteral("javascript:x"), false}}) {
        // Emptied for each row, so the size afterwards is 1 or 0 for that row alone.
        opened.clear();
        panel.setInfo({{"isSuccess", true}, {"platform", "Local"}, {"url", row.url}});
        panel.pressedOtherButton();
        EXPECT_EQ(opened.size(), row.opens ? 1 : 0) << row.url.toString().toStdString();
    }
}

} // namespace
