#pragma once
// Links that record what the workspace asks of the rooms built on top of
// it, installed for the life of the object.

#include "app/shell/links/MemberWindowLink.h"
#include "app/shell/links/ProjectListLink.h"

#include <QtCore/QStringList>

class RecordingMemberWindow : public shell::MemberWindowLink {
public:
    RecordingMemberWindow() { install(this); }
    ~RecordingMemberWindow() override { install(nullptr); }
    void showMemberWindow() override { calls << QStringLiteral("showMemberWindow"); }
    void setLogBlock(LogBlock block) override
    {
        logBlock = std::move(block);
        calls << QStringLiteral("setLogBlock");
    }
    QStringList calls;
    LogBlock logBlock;
};
