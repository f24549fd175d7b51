#pragma once
// What a transition marker tells the clip row that holds it. Defaults do
// nothing.

class OrbitTransitionViewDelegate {
public:
    virtual ~OrbitTransitionViewDelegate() = default;
};
