#pragma once

#include <QtGlobal>

#include <vector>

#include "core/Box2f.h"
#include "geometry/QuadTreeDataBase.h"
#include "geometry/QuadTreeNodes.h"

// Fixed-depth quadtree over a float rectangle: the XY spatial index of the
// program. All nodes exist from construction; items live only in the leaves
// their rectangle meets, and a search returns every matching item once.
// Concrete uses derive from it and override itemTest.
class QuadTreeBase
{
public:
    // depth counts the levels, root included; values below 1 are taken as 1.
    QuadTreeBase(const Box2f& bounds, qint16 depth);
    virtual ~QuadTreeBase();

    QuadTreeBase(const QuadTreeBase&) = delete;
    QuadTreeBase& operator=(const QuadTreeBase&) = delete;

    // Adds the item to every leaf meeting rect (touching counts). The tree
    // keeps no copy of rect; inserting twice stores the item twice.
    void insert(QuadTreeDataBase* item, const Box2f& rect);
    void search(const Box2f& rect);
    const std::vector<QuadTreeDataBase*>& searchResult() const { return result_; }
    // Empties every bucket and the result; deletes nothing.
    void clear();

    qint16 depth() const { return depth_; }
    const Box2f& bounds() const { return bounds_; }
    size_t nodeCount() const { return nodes_.nodeCount(); }

    // Set by an item test to end the running search.
    bool stop = false;

protected:
    // Called with every item a search collects, right after it was appended.
    virtual void itemTest(QuadTreeDataBase* item);

private:
    qint16 depth_;
    Box2f bounds_;
    QuadTreeNodes<Box2f, QuadTreeDataBase> nodes_;
    std::vector<QuadTreeDataBase*> result_;
};
