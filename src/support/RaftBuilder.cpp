#include "support/RaftBuilder.h"

#include <QSet>
#include <QVector2D>

#include <algorithm>
#include <map>

#include "core/Model.h"
#include "core/SupportSetPort.h"
#include "geometry/DelaunayTriangulate.h"
#include "support/MinSpanningTree.h"
#include "support/SupportGroup.h"
#include "support/SupportPara.h"
#include "support/SupportPart.h"
#include "support/SupportPartType.h"

void RaftBuilder::build(Model* target, bool connectedMarker, int)
{
    model = target;
    if (!model)
        return;
    group = SupportSetPort::instance()->getSupportGroup(model->_m_id);
    if (!group)
        return;
    const SupportPara* para = SupportPara::getInstance();
    baseHeight = -model->_m_position.z() - model->_m_lift;
    thickness = float(para->raftThickness);
    group->raftThickness = thickness;
    if (para->raftShape != QLatin1String("Bottom connected"))
        return;
    if (connectedMarker) {
        const QVector3D floorPoint(0, 0, baseHeight);
        addTrianglesToPart_({floorPoint, floorPoint, floorPoint + QVector3D(0, 0, thickness)});
        return;
    }
    buildConnectedRaft_();
}

void RaftBuilder::buildConnectedRaft_()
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
            pairs.insert(qMakePair(std::min(a->second, b->second), std::max(a->second, b->second)));
        }
    }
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
        group->buildRaftStrip(feet[size_t(edge.first)], feet[size_t(edge.second)], positions, normals);
        addTrianglesToPart_(positions);
    }
    for (const QVector2D& foot : feet) {
        positions.clear();
        normals.clear();
        SupportGroup::buildRaftPad(positions, normals);
        const QVector3D offset(foot, baseHeight);
        for (QVector3D& p : positions)
            p += offset;
        addTrianglesToPart_(positions);
    }
}

void RaftBuilder::addTrianglesToPart_(const std::vector<QVector3D>& positions)
{
    auto* part = new SupportPart(RaftPiece, QVector3D(0, 0, -1e8f), QVector3D(0, 0, -1e9f), 1.0f, 1.0f);
    for (size_t i = 0; i + 2 < positions.size(); i += 3)
        part->mesh.addTriangle(positions[i], positions[i + 1], positions[i + 2]);
    part->mesh.finishBuilding();
    part->takeSupportColour();
    part->setDirty(true);
    group->appendPart(part);
}
