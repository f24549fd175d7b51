#pragma once
// The door of the workspace to the "All Projects" list, which lives in a
// room built on top of the shell. The program installs the real list at
// start; with none installed the workspace shows an empty panel.
// Main thread only.

class QWidget;

namespace shell {

class ProjectListLink {
public:
    virtual ~ProjectListLink() = default;

    // A new list owned by `parent`.
    virtual QWidget *makeProjectList(QWidget *parent) = 0;
    // Reloads a list that makeProjectList returned.
    virtual void reloadProjectList(QWidget *list) = 0;

    // The installed link, or nullptr.
    static ProjectListLink *shared() { return slot(); }
    // Installs `link` (not owned; nullptr uninstalls).
    static void install(ProjectListLink *link) { slot() = link; }

private:
    static ProjectListLink *&slot()
    {
        static ProjectListLink *installed = nullptr;
        return installed;
    }
};

} // namespace shell
