#pragma once

// Base of the items a QuadTreeIntBase indexes; see QuadTreeDataBase.
class QuadTreeIntDataBase
{
public:
    QuadTreeIntDataBase() = default;
    virtual ~QuadTreeIntDataBase();

    bool visited = false;
};
