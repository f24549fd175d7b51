#pragma once
// What a clip view tells the clip row that holds it. Defaults do nothing.

class MaterialViewDelegate {
public:
    virtual ~MaterialViewDelegate() = default;
};
