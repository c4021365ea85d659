#pragma once

#include <QVector2D>

#include "geometry/QuadTreeBase.h"
#include "geometry/QuadTreeDataBase.h"

// One end of an open section chain, for finding the chain ends that lie
// close to each other.
class SlicerOpenEndPnt : public QuadTreeDataBase
{
public:
    QVector2D point;
    int isEnd = 0; // 0: first point of its chain, 1: last point
    int selfIndex = 0;
    int match = 0; // partner end; the item itself while it has none
    int chain = 0;
};

// Collects every item whose leaf meets the query box; callers filter.
class SlicerOpenEndPntTree : public QuadTreeBase
{
public:
    using QuadTreeBase::QuadTreeBase;
};
