#pragma once
// What a keyframe row asks of its panel.

class KeyFramesRowView;

class KeyFramesRowViewDelegate {
public:
    virtual ~KeyFramesRowViewDelegate() = default;
    // Moves the selected keys of every row of the panel by `offset` points.
    virtual void movePositionKeyFrameWithOffset(double offset) = 0;
    // Unselects every row of the panel but `row`.
    virtual void cancelOtherHighlight(KeyFramesRowView *row) = 0;
};
