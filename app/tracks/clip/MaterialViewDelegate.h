#pragma once
// What a clip view asks of the clip row that holds it: the row's place for
// the thumbnails' visibility, the trim cursor, cuts, transitions, trims,
// moves, deletion, replacement, keyframe rows and speed changes. Defaults
// do nothing (no head or tail transition allowed, no start limit).

#include <memory>
#include <optional>

class MaterialView;
class OVSource;

class MaterialViewDelegate {
public:
    using SourcePtr = std::shared_ptr<OVSource>;

    virtual ~MaterialViewDelegate() = default;
    // The row's y in the coordinates of the published visible rectangle.
    virtual float orbitPointY() const { return 0; }
    virtual void isShowTrimCursor(bool show, MaterialView *view)
    {
        (void)show;
        (void)view;
    }
    // Cuts the clip `time` seconds from its start.
    virtual void bladeSource(const SourcePtr &source, double time)
    {
        (void)source;
        (void)time;
    }
    virtual void isAllowAddTransitionFirst(bool &head, bool &tail, MaterialView *view)
    {
        head = false;
        tail = false;
        (void)view;
    }
    virtual void willAddTransitionWithLocation(int location, MaterialView *view)
    {
        (void)location;
        (void)view;
    }
    // The earliest start a head trim may reach.
    virtual std::optional<double> minStartLocationWithSource(const SourcePtr &source)
    {
        (void)source;
        return std::nullopt;
    }
    virtual void trimingWithSource(const SourcePtr &source, bool isFirstPart, MaterialView *view)
    {
        (void)source;
        (void)isFirstPart;
        (void)view;
    }
    virtual void trimEndWithSource(const SourcePtr &source, bool isFirstPart, MaterialView *view)
    {
        (void)source;
        (void)isFirstPart;
        (void)view;
    }
    virtual void changingStartTimeWithOffset(double offset, MaterialView *view)
    {
        (void)offset;
        (void)view;
    }
    virtual void endChangeStartTime(MaterialView *view) { (void)view; }
    virtual void removeMaterial(MaterialView *view) { (void)view; }
    virtual void replaceOriginalSource(const SourcePtr &source, const SourcePtr &newSource)
    {
        (void)source;
        (void)newSource;
    }
    virtual void showHiddenKeyFramesWithIsShow(bool show, MaterialView *view)
    {
        (void)show;
        (void)view;
    }
    // The clip's speed changed; `offset` is its new length less the old.
    virtual void changeVideoClipSpeed(const SourcePtr &source, double offset)
    {
        (void)source;
        (void)offset;
    }
    virtual void didRemoveFromSuperView(MaterialView *view) { (void)view; }
    // A press that may become a long press (the clip is then carried), a
    // move of it and its release. A move the row holds back (it waits to
    // see whether the press is a long one) answers true and is not applied.
    virtual void longPressBegan(MaterialView *view, QPointF rowPoint)
    {
        (void)view;
        (void)rowPoint;
    }
    virtual bool pressMoved(MaterialView *view, QPointF rowPoint)
    {
        (void)view;
        (void)rowPoint;
        return false;
    }
    virtual void pressReleased(MaterialView *view) { (void)view; }
};
