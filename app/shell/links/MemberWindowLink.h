#pragma once
// The door of the workspace to the member window, which lives in a room
// built on top of the shell. The program installs the real window at start;
// with none installed the calls do nothing. Main thread only.

#include <functional>

namespace shell {

class MemberWindowLink {
public:
    // 0 signed in, 1 signed up, 2 signed out.
    using LogBlock = std::function<void(int kind)>;

    virtual ~MemberWindowLink() = default;

    // Shows, raises and activates the member window, laid out for the
    // current sign-in state.
    virtual void showMemberWindow() = 0;
    // The block the window calls after account events.
    virtual void setLogBlock(LogBlock block) = 0;

    // The installed link, or nullptr.
    static MemberWindowLink *shared() { return slot(); }
    // Installs `link` (not owned; nullptr uninstalls).
    static void install(MemberWindowLink *link) { slot() = link; }

private:
    static MemberWindowLink *&slot()
    {
        static MemberWindowLink *installed = nullptr;
        return installed;
    }
};

} // namespace shell
