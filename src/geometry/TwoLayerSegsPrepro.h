#pragma once

#include <QVector2D>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "core/Vec2i.h"
#include "geometry/QuadTreeIntBase.h"
#include "geometry/QuadTreeIntDataBase.h"

// Layer bits of the two-layer graph: bit 0 layer 0, bit 1 layer 1.
class TwoLayerSegsPreproPnt : public QuadTreeIntDataBase
{
public:
    TwoLayerSegsPreproPnt(int i, int px, int py) : index(i), x(px), y(py) {}
    int index;
    int x;
    int y;
    uint8_t mask = 0;
};

class TwoLayerSegsPreproSeg : public QuadTreeIntDataBase
{
public:
    TwoLayerSegsPreproSeg(int s, int e, uint8_t m) : start(s), end(e), mask(m) {}
    int start;
    int end;
    uint8_t mask;
    bool deleted = false;
};

class TwoLayerSegsPreproPntTree : public QuadTreeIntBase
{
public:
    using QuadTreeIntBase::QuadTreeIntBase;
};

class TwoLayerSegsPreproSegTree : public QuadTreeIntBase
{
public:
    using QuadTreeIntBase::QuadTreeIntBase;
};

// Merges the closed contours of two neighbouring layers into one planar
// graph on a 1/500 grid: segments split where they cross or touch a point,
// coinciding segments merged, and every point and segment marked with the
// layers it lies on.
class TwoLayerSegsPrepro
{
public:
    TwoLayerSegsPrepro();
    ~TwoLayerSegsPrepro();

    TwoLayerSegsPrepro(const TwoLayerSegsPrepro&) = delete;
    TwoLayerSegsPrepro& operator=(const TwoLayerSegsPrepro&) = delete;

    void clear();
    // The caller clears first. Points that are not finite or far out of
    // range are left out of their contour.
    void run(const std::vector<std::vector<QVector2D>>& layer0, const std::vector<std::vector<QVector2D>>& layer1);

    // Bound on the crossing passes beyond the segment count.
    static constexpr int extraSplitPasses = 10000;

    double scale;
    std::vector<std::vector<Vec2i>> intPaths[2];
    std::vector<std::unique_ptr<TwoLayerSegsPreproPnt>> points;
    // Point key -> index into points; the caller may take it over.
    std::unordered_map<uint64_t, int> pointIndex;
    std::unique_ptr<TwoLayerSegsPreproPntTree> pntTree;
    std::vector<std::unique_ptr<TwoLayerSegsPreproSeg>> segs;
    std::unique_ptr<TwoLayerSegsPreproSegTree> segTree;
    std::vector<int> workLists[2];
    int curList = 0;

private:
    void buildSegs_();
    int addPnt_(const Vec2i& p, uint8_t mask);
    int addSeg_(int list, int start, int end, uint8_t mask);
    bool splitSegAtPnts_(int seg);
    bool splitSegsAtPnt_(int point);
    bool splitCrossingSeg_(int seg);
    Vec2i pointAt_(int index) const;
    int otherList_() const { return 1 - curList; }
};
