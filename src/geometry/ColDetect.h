#pragma once

#include <QVector3D>

#include <cstdint>
#include <memory>
#include <vector>

#include "geometry/QuadTreeBase.h"
#include "geometry/QuadTreeDataBase.h"

class Model;

// A placed triangle of one model of the pair under test.
class ColDetectTri : public QuadTreeDataBase
{
public:
    QVector3D corners[3];
    QVector3D normal;
    int8_t side = 0; // 0: first model of the pair, 1: second
};

// Tells whether placed models intersect: their placed boxes must overlap,
// and then an edge of one model must cross a triangle of the other. Only
// triangles near the overlap of the boxes take part. A model wholly inside
// another without crossing its surface does not collide with it.
class ColDetect
{
public:
    ColDetect() = default;
    ~ColDetect();
    ColDetect(const ColDetect&) = delete;
    ColDetect& operator=(const ColDetect&) = delete;

    void clear();
    // Sets the collision mark of every listed model and logs the result.
    void detectAll(const std::vector<Model*>& models);
    bool detect(Model* a, Model* b);

    std::unique_ptr<QuadTreeBase> triTree;
    std::vector<std::unique_ptr<ColDetectTri>> triItems;

private:
    void collect_(Model* m, int8_t side, const Box3f& overlap);
};
