#pragma once

// Base of the items a QuadTreeIntBase indexes; see QuadTreeDataBase. The
// destructor is inline: pools that end every item of a layer's intake then
// end them without a call each.
class QuadTreeIntDataBase
{
public:
    QuadTreeIntDataBase() = default;
    virtual ~QuadTreeIntDataBase() = default;

    bool visited = false;
};
