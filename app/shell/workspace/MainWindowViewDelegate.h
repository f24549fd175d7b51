#pragma once
// What the workspace tells the main window: the media library shown or
// hidden, and the bound project renamed. Both do nothing unless overridden.

class MainWindowViewDelegate {
public:
    virtual ~MainWindowViewDelegate() = default;
    virtual void opendSourceLibrary(bool shown) { (void)shown; }
    virtual void modifyProjectName() {}
};
