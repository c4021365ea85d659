/*
 * Builds the raft under a model as parts of its support group. The outlines of the model's
 * footprint come first, then the raft settings and area margin, then the triangles of the chosen
 * shape, and last the records the group keeps. The steps share outlines_ and bounds_; a grid shape
 * widens outlines_ before it places anything, so the widened outlines are the ones published.
 */
#include "support/RaftBuilder.h"

#include <QMutexLocker>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <map>

#include "core/Box2f.h"
#include "core/Model.h"
#include "core/PathContainment.h"
#include "core/SupportSetPort.h"
#include "geometry/DelaunayTriangulate.h"
#include "geometry/OutlineSlab.h"
#include "geometry/PolygonOffsetter.h"
#include "support/MinSpanningTree.h"
#include "support/ModelFootprint.h"
#include "support/SupportGroup.h"
#include "support/SupportPara.h"
#include "support/SupportPart.h"
#include "support/SupportPartType.h"

RaftBuilder::RaftBuilder() : offsetter(std::make_unique<PolygonOffsetter>(200.0, false)) {}

RaftBuilder::~RaftBuilder() = default;

void RaftBuilder::build(Model* target, bool connectedMarker, int footprintCells)
{
    // The platform's height in the model's own frame: position z 5 and lift 2 give -7.
    if (target)
        build(target, connectedMarker, footprintCells, -target->_m_position.z() - target->_m_lift);
}

void RaftBuilder::build(Model* target, bool connectedMarker, int footprintCells, float platformLevel)
{
    model = target;
    if (!model)
        return;
    group = SupportSetPort::instance()->getSupportGroup(model->_m_id);
    if (!group)
        return;
    baseHeight = platformLevel;
    bounds_.setEmpty();

    ModelFootprint footprint;
    footprint.compute(model, footprintCells);
    footprint.outlines(outlines_);

    const SupportPara* para = SupportPara::getInstance();
    thickness = float(para->raftThickness);
    rise = float(para->raftHeight) - thickness;
    halfRise = rise * 0.5f;
    slopeAngle = float(para->raftAngle);
    if (slopeAngle >= 89.0f)
        slopeAngle = 89.0f;
    if (slopeAngle <= 1.0f)
        slopeAngle = 1.0f;
    // Has to come before the grid branch, which overwrites outlines_ with the widened shape; the
    // ratio refers to the bare footprint.
    computeAreaMargin_(outlines_);

    const QString& shape = para->raftShape;
    if (shape == QLatin1String("Cross grid") || shape == QLatin1String("Hexagonal grid")
        || shape == QLatin1String("Bottom connected"))
        buildGridRaft_(connectedMarker);
    else
        buildSkateRafts_();
    publishRecords_();
}

// The records go to the group at once, under its lock: a frame may clear
// the group's parts and records meanwhile.
void RaftBuilder::publishRecords_()
{
    // The boxes are made first because the outlines are moved away below, and so that the lock
    // covers just the assignments.
    std::vector<Box2f> boxes;
    boxes.reserve(outlines_.size());
    for (const Polyline& outline : outlines_)
        boxes.push_back(Box2f::fromPoints(outline));
    QMutexLocker lock(&group->mutex);
    group->raftPolygons = std::move(outlines_);
    group->raftPolygonBoxes = std::move(boxes);
    group->raftBox = bounds_;
    group->raftThickness = thickness;
}

void RaftBuilder::computeAreaMargin_(const std::vector<Polyline>& outlines)
{
    Box2f box;
    for (const Polyline& outline : outlines)
        for (const QVector2D& p : outline)
            box.extend(p);
    areaMargin = 0.0f;
    if (box.isEmpty())
        return;
    const double w = double(box.maxX) - box.minX;
    const double h = double(box.maxY) - box.minY;
    const double ratio = SupportPara::getInstance()->raftAreaRatio * 0.01;
    // Solves (w + m)(h + m) = ratio * w * h for the margin m. With w = h = 10 and 144 percent, d =
    // 400 + 176 = 576 and m = (24 - 20) / 2 = 2, since 12 x 12 = 144. A ratio under 100 gives a
    // negative margin.
    const double d = (w + h) * (w + h) - 4.0 * (1.0 - ratio) * w * h;
    if (d > 0.0)
        areaMargin = float((std::sqrt(d) - (w + h)) * 0.5);
}

// ------------------------------------------------------------ grid family

void RaftBuilder::buildGridRaft_(bool connectedMarker)
{
    const SupportPara* para = SupportPara::getInstance();
    offsetter->offsetBothSides(outlines_, para->raftGridWidth + areaMargin, 0.2, 0.01);
    offsetter->getResult(outlines_);
    // The bounds must follow the widened outlines, as the cell grid is laid from their minimum
    // corner.
    bounds_.setEmpty();
    for (const Polyline& outline : outlines_)
        for (const QVector2D& p : outline)
            bounds_.extend(p);

    const QString& shape = para->raftShape;
    if (shape == QLatin1String("Cross grid")) {
        buildCellGrid_(false);
    } else if (shape == QLatin1String("Hexagonal grid")) {
        buildCellGrid_(true);
    } else if (connectedMarker) {
        const QVector3D floorPoint(0, 0, baseHeight);
        // A triangle without area, as two corners coincide: it spans the raft's thickness and
        // takes the place of the strips and pads.
        addTrianglesToPart({floorPoint, floorPoint, floorPoint + QVector3D(0, 0, thickness)});
    } else {
        buildConnectedRaft();
    }
}

// Builds one cell, a slab with a hole, and copies it to each grid position whose centre lies
// inside an outline. Cells are kept or dropped whole, so the rim follows the outline only in
// steps. If no centre qualifies, a part without triangles is still added.
void RaftBuilder::buildCellGrid_(bool hexagonal)
{
    const SupportPara* para = SupportPara::getInstance();
    const float w = float(para->raftGridWidth);
    const float p = float(para->raftGridPolyLen);
    const float q = p * 0.5f;
    Polyline outer, hole;
    double stepX, stepY;
    float oddRowShift = 0.0f;
    if (!hexagonal) {
        // With w = 1 and p = 4 the outer square is 5 wide and the hole 4; each cell brings a wall
        // of 0.5, and two neighbours set 5 apart make the full 1.
        const float k = (w + p) * 0.5f;
        outer = {{k, -k}, {k, k}, {-k, k}, {-k, -k}};
        hole = {{q, -q}, {q, q}, {-q, q}, {-q, -q}};
        stepX = stepY = double(w) + p;
    } else {
        // The hole is a regular hexagon, p high between two flat sides, in a rectangle, so that
        // cells meet without gaps. Odd rows move by k, half a step, which staggers the holes.
        const double root3 = std::sqrt(3.0);
        const float u = float(2.0 * q / root3), v = float(q / root3);
        hole = {{u, 0}, {v, q}, {-v, q}, {-u, 0}, {-v, -q}, {v, -q}};
        const float j = w + p;
        const float k = float(j / root3);
        outer = {{k, -j / 2}, {k, j / 2}, {-k, j / 2}, {-k, -j / 2}};
        stepX = 2.0 * k;
        stepY = j;
        oddRowShift = k;
    }
    std::reverse(hole.begin(), hole.end());
    std::vector<QVector3D> cell;
    OutlineSlab slab;
    slab.build({outer, hole}, thickness, cell);
    for (QVector3D& v : cell)
        v.setZ(v.z() + baseHeight);

    const Box2f& bounds = bounds_;
    std::vector<QVector3D> mesh;
    if (!bounds.isEmpty()) {
        const float limitX = bounds.maxX + 1.5f * w, limitY = bounds.maxY + 1.5f * w;
        int row = 0;
        for (float y = bounds.minY; y < limitY; y = float(y + stepY), ++row) {
            const float startX = (row % 2 == 1) ? bounds.minX - oddRowShift : bounds.minX;
            for (float x = startX; x < limitX; x = float(x + stepX)) {
                const QVector2D centre(x, y);
                const bool inside = std::any_of(outlines_.begin(), outlines_.end(),
                                                [&](const Polyline& o) { return printerHelper::pointInPolygon2f(centre, o); });
                if (!inside)
                    continue;
                for (const QVector3D& v : cell)
                    mesh.push_back(v + QVector3D(x, y, 0));
            }
        }
    }
    addTrianglesToPart(mesh);
}

// Joins the pillar feet with strips and puts a pad at each foot. The triangulation's edges are the
// candidates, and the spanning tree keeps the shortest ones that connect the feet without a loop:
// four distinct feet in one connected net get three strips.
void RaftBuilder::buildConnectedRaft()
{
    std::vector<QVector2D> feet;
    group->freePillarFeet(feet);
    if (feet.empty())
        return;
    DelaunayTriangulate triangulation(200.0f);
    triangulation.clear();
    std::vector<int> pointOfFoot;
    triangulation.triangulatePnts(feet, pointOfFoot);
    // Equal feet share one point; the later foot stands for it.
    std::map<int, int> footOfPoint;
    for (size_t f = 0; f < feet.size(); ++f)
        if (pointOfFoot[f] >= 0)
            footOfPoint[pointOfFoot[f]] = int(f);
    std::vector<int> corners;
    triangulation.getTriangles(corners);
    QSet<QPair<int, int>> pairs;
    const int points = int(footOfPoint.size());
    for (size_t t = 0; t + 2 < corners.size(); t += 3) {
        if (corners[t] >= points || corners[t + 1] >= points || corners[t + 2] >= points)
            continue;
        for (int k = 0; k < 3; ++k) {
            const auto a = footOfPoint.find(corners[t + size_t(k)]);
            const auto b = footOfPoint.find(corners[t + size_t((k + 1) % 3)]);
            if (a == footOfPoint.end() || b == footOfPoint.end() || a->second == b->second)
                continue;
            // The smaller index goes first so that an edge shared by two triangles, seen as (3, 7)
            // and (7, 3), is stored once.
            pairs.insert(qMakePair(std::min(a->second, b->second), std::max(a->second, b->second)));
        }
    }
    // A QSet has no fixed order; sorting gives the tree the same input for the same pairs, so ties
    // in length do not vary between runs.
    std::vector<QPair<int, int>> ordered(pairs.begin(), pairs.end());
    std::sort(ordered.begin(), ordered.end());
    MinSpanningTree tree;
    tree.nodeCount = int(feet.size());
    for (const auto& pair : ordered) {
        const QVector2D d = feet[size_t(pair.first)] - feet[size_t(pair.second)];
        tree.addEdge(pair.first, pair.second, d.x() * d.x() + d.y() * d.y());
    }
    std::vector<std::pair<int, int>> accepted;
    tree.build(accepted);

    std::vector<QVector3D> positions, normals;
    for (const auto& edge : accepted) {
        group->buildRaftStrip(feet[size_t(edge.first)], feet[size_t(edge.second)], baseHeight, positions, normals);
        addTrianglesToPart(positions);
    }
    // Equal feet were merged for the strips, but each foot gets its own pad here.
    for (const QVector2D& foot : feet) {
        positions.clear();
        normals.clear();
        SupportGroup::buildRaftPad(positions, normals);
        const QVector3D offset(foot, baseHeight);
        for (QVector3D& p : positions)
            p += offset;
        addTrianglesToPart(positions);
    }
}

// ------------------------------------------------------------------ parts

SupportPart* RaftBuilder::newRaftPart_() const
{
    return new SupportPart(RaftPiece, QVector3D(0, 0, -1e8f), QVector3D(0, 0, -1e9f), 1.0f, 1.0f);
}

void RaftBuilder::finishPart_(SupportPart* part) const
{
    // The mesh is completed and coloured before the group gets the part, since it can be reached
    // through the group from then on; the builder keeps no pointer.
    part->mesh.finishBuilding();
    part->takeSupportColour();
    part->setDirty(true);
    group->appendPart(part);
}

void RaftBuilder::addTrianglesToPart(const std::vector<QVector3D>& positions)
{
    SupportPart* part = newRaftPart_();
    // Three positions in a row form a triangle; one or two left over are ignored.
    for (size_t i = 0; i + 2 < positions.size(); i += 3)
        part->mesh.addTriangle(positions[i], positions[i + 1], positions[i + 2]);
    finishPart_(part);
}
