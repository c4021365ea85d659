#pragma once

#include <QVector2D>

#include <cstdint>
#include <memory>
#include <vector>

#include "core/Box2f.h"
#include "geometry/SliceLayerEdge.h"
#include "core/SliceTri.h"

class PolygonOffsetter;
class SliceLayerOpenEndPnt;
class SliceLayerOpenEndPntTree;

struct LayerSlicerPara
{
    bool cleanContours = false;
    bool useGivenBox = false;
    Box2f box;
    bool deleteTris = false;
    bool graphOnly = false;
};

// Cuts a triangle set with a plane perpendicular to an axis (0 = z, 1 = x,
// 2 = y) into a section graph and, unless asked to stop there, into closed
// contours. Section coordinates are (x, y) for z, (y, z) for x, (z, x) for y.
class LayerSlicer
{
public:
    using Path = std::vector<QVector2D>;

    LayerSlicer();
    ~LayerSlicer();
    LayerSlicer(const LayerSlicer&) = delete;
    LayerSlicer& operator=(const LayerSlicer&) = delete;

    void slice(std::vector<SliceTri*>& tris, float height, int axis, const LayerSlicerPara& para);

    const std::vector<QVector2D>& getPoints() const { return points; }
    const std::vector<std::vector<SliceLayerEdge>>& getEdges() const { return edges; }

    uint8_t axis = 0;
    bool cleanContours = false;
    bool useGivenBox = false;
    Box2f box;
    bool graphOnly = false;
    std::unique_ptr<PolygonOffsetter> offsetter;
    std::vector<Path> contours;
    std::vector<QVector2D> points;
    std::vector<std::vector<SliceLayerEdge>> edges;

private:
    void buildGraph_(const std::vector<SliceTri*>& tris, float height);
    void sliceTri_(const SliceTri& tri, float height, std::vector<QVector2D>& out) const;
    void linkContours_();
    void joinOpenPaths_(std::vector<Path>& open);
    void joinOpenEnds_(std::vector<Path>& open, float tolerance);
    void chainOpenEnds_(std::vector<Path>& open, std::vector<SliceLayerOpenEndPnt>& items);
    void cleanContours_();
};
