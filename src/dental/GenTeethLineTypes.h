#pragma once

#include <QVector3D>

#include <cstdint>
#include <vector>

#include "geometry/QuadTreeDataBase.h"

// A notch point of a vertical section, in the oriented frame; id is its
// index in the job's candidate list.
class GenTeethLineCandiPnt : public QuadTreeDataBase
{
public:
    QVector3D pnt;
    int id = 0;
};

// One end of a linked path, for joining paths whose ends meet.
class GenTeethLineEndPnt : public QuadTreeDataBase
{
public:
    uint8_t region = 0;
    int candiId = 0;
    int pathIdx = 0;
    QVector3D pnt;
};

// A polyline of candidate points with its bounds and valley points.
struct GenTeethLinePath
{
    std::vector<int> candiIds;
    std::vector<QVector3D> pnts;
    std::vector<int> valleyIdx;
    std::vector<QVector3D> valleyPnts;
    bool used = false;
    float minX = 0, maxX = 0, minY = 0, maxY = 0, minZ = 0, maxZ = 0;
};

// One path taken into a chain of the teeth line. backward: the line runs
// from entryIdx towards index 0. exitIdx is -1 while the link is the open
// end of its chain.
struct GenTeethLinePathLink
{
    uint8_t region = 0;
    int pathIdx = 0;
    bool backward = false;
    int entryIdx = 0;
    int exitIdx = -1;
};

using GenTeethLineChain = std::vector<GenTeethLinePathLink>;
