#pragma once

#include <QVector2D>
#include <QVector3D>

#include <cstdint>
#include <memory>
#include <vector>

#include "core/Box2f.h"

class LoopTriangulator;
class Model;
class Triangulate;

struct BoardContourInfo
{
    int32_t index = 0; // into the builder's contours
    Box2f box;
    int32_t parity = 0; // 0 outline, 1 inner outline
};

// Corners counter-clockwise seen from the side the outward normal points to.
struct BoardTriangle
{
    QVector3D corners[3];
    QVector3D normal;
};

// Extrudes a flat outline with inner outlines into a closed plate from z = 0
// to topZ; the regions inside the inner outlines are carved down by depth
// into pockets, or raised by depth into bosses. On request the plate also
// becomes a scene model named "CarveBoard_<n>".
class BoardBuilder
{
public:
    BoardBuilder();
    ~BoardBuilder();
    BoardBuilder(const BoardBuilder&) = delete;
    BoardBuilder& operator=(const BoardBuilder&) = delete;

    // Replaces the previous output in triangles.
    void buildLabelBoard(const std::vector<QVector2D>& outline, float topZ,
                         const std::vector<std::vector<QVector2D>>& inner, float depth, bool raise,
                         bool addToScene);
    void nestContours();
    void buildMesh();
    // Makes a model of triangles and hands it to the scene (GUI thread).
    void addBoardModel();

    std::unique_ptr<Triangulate> triangulator;
    std::unique_ptr<LoopTriangulator> planarTriangulator;
    float topZ = 0.0f;
    float depth = 0.0f;
    bool raise = false;
    // Only grows, so the boards of one builder are numbered 1, 2, 3, ...
    int32_t boardCounter = 0;
    std::vector<std::vector<QVector2D>> contours;
    std::vector<BoardContourInfo> contourInfos;
    // The last model made; the scene owns it once added.
    Model* boardModel = nullptr;
    std::vector<BoardTriangle> triangles;

private:
    void addFlat_(int mask, float z);
    void addWalls_(const std::vector<QVector2D>& contour, float lowZ);
    void addBottom_();
};
