#pragma once

// Base of the items a QuadTreeBase indexes. The visited flag belongs to the
// tree's search: it keeps an item that sits in several leaves from being
// collected twice.
class QuadTreeDataBase
{
public:
    QuadTreeDataBase() = default;
    virtual ~QuadTreeDataBase();

    bool visited = false;
};
