#pragma once
// What the title bar tells its owner (the main window): a side panel
// toggled to `show`, and the import request. Every call does nothing
// unless overridden.

class TitleBarView;

class TitleBarViewDelegate {
public:
    virtual ~TitleBarViewDelegate() = default;

    virtual void fileListActionIsShow(bool show, TitleBarView *bar) { (void)show, (void)bar; }
    virtual void sourceLibraryIsShow(bool show, TitleBarView *bar) { (void)show, (void)bar; }
    virtual void panelLibraryIsShow(bool show, TitleBarView *bar) { (void)show, (void)bar; }
    virtual void propertyIsShow(bool show, TitleBarView *bar) { (void)show, (void)bar; }
    virtual void importAction(TitleBarView *bar) { (void)bar; }
};
