#pragma once
// The main window on a store of its own (whose project the shared store
// opens too, as the application's one store would) over a private projects folder with
// one project "Untitled Project" (1920 × 1080, a 64 × 64 sticker layer
// 0-5 s), a member server without a member, quitting and web pages
// recorded instead of done.

#include "app/model/document/VideoDataManager.h"
#include "app/model/store/OVQuibletManager.h"
#include "app/shell/mainwindow/MainWindowController.h"
#include "app/sound/NullSoundOutput.h"
#include "app/sound/SoundEngine.h"

#include <QtCore/QUrl>

#include <gtest/gtest.h>

#include <memory>

class OVServer;

class MainWindowFixture : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Opens the window on the store (with `server`, or a fresh one).
    void open(OVServer *server = nullptr);
    std::shared_ptr<VideoDataManager> project() const { return m_store->currentVideo(); }
    std::shared_ptr<OVSource> addSticker(double start, double duration);
    // Replaces the project's folder by a plain file, so saving it fails.
    bool blockProjectFolder();

    QString m_projects;
    std::unique_ptr<OVQuibletManager> m_store;
    std::unique_ptr<OVServer> m_ownServer;
    SoundEngine m_engine{std::make_unique<NullSoundOutput>(), SoundEngine::Pumping::OwnThread};
    std::unique_ptr<MainWindowController> m_window;
    int m_quits = 0;
    QList<QUrl> m_opened;
};
