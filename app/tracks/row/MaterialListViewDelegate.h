#pragma once
// What a clip row tells its track row: the height it now needs (it shows or
// hides a clip's keyframe rows) and the track-menu item chosen over its
// empty area. Defaults do nothing.

class MaterialListViewDelegate {
public:
    virtual ~MaterialListViewDelegate() = default;
    virtual void materialListViewNeedHeight(double height) { (void)height; }
    virtual void menuAction(int tag) { (void)tag; }
};
