#pragma once

#include <QVector2D>

#include <memory>
#include <vector>

#include "core/Box2f.h"
#include "geometry/QuadTreeBase.h"
#include "geometry/QuadTreeDataBase.h"

class TwoLayerMatchPathsSeg : public QuadTreeDataBase
{
public:
    TwoLayerMatchPathsSeg(int8_t l, int c, bool pos, const QVector2D& a, const QVector2D& b)
        : layer(l), contour(c), positive(pos), start(a), end(b)
    {
    }
    int8_t layer;
    int contour;
    bool positive;
    QVector2D start;
    QVector2D end;
};

class TwoLayerMatchPathsSegTree : public QuadTreeBase
{
public:
    using QuadTreeBase::QuadTreeBase;
};

// Pairs the closed contours of one layer with those of the neighbouring
// layer: contours match when their outlines cross or touch, or else when one
// lies inside the other.
class TwoLayerMatchPaths
{
public:
    struct Contour
    {
        std::vector<QVector2D> points;
        bool positive;
    };

    TwoLayerMatchPaths() = default;
    ~TwoLayerMatchPaths();

    TwoLayerMatchPaths(const TwoLayerMatchPaths&) = delete;
    TwoLayerMatchPaths& operator=(const TwoLayerMatchPaths&) = delete;

    // With positiveOnly only counter-clockwise contours take part. box is the
    // area of the search tree when useBox is set.
    void match(bool positiveOnly, const std::vector<std::vector<QVector2D>>& layer0,
               const std::vector<std::vector<QVector2D>>& layer1, bool useBox, const Box2f& box);

    bool positiveOnly = false;
    Box2f box;
    std::vector<Contour> contours[2];
    // Per layer and contour: the matching contours of the other layer.
    std::vector<std::vector<int>> matches[2];

private:
    struct SizeRecord
    {
        int8_t layer;
        int contour;
        Box2f box;
        float size;
        bool matched;
    };

    void reset_();
    bool takesPart_(const Contour& c) const { return !positiveOnly || c.positive; }
    void buildSegTree_();
    void matchCrossing_();
    void matchNested_(const std::vector<SizeRecord>& list, bool side);
    void holdNestedIn_(const std::vector<SizeRecord>& list, size_t k, int8_t layer,
                       const std::vector<bool>& used, std::vector<bool>& held, std::vector<size_t>& heldNow,
                       bool side) const;
    bool contains_(const SizeRecord& outer, const SizeRecord& inner, bool side) const;
    void link_(int8_t layer, int contour, int otherContour);

    std::vector<std::unique_ptr<TwoLayerMatchPathsSeg>> segs_;
    std::unique_ptr<TwoLayerMatchPathsSegTree> segTree_;
};
