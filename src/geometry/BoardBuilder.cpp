/*
 * Turns a set of flat contours into the triangles of a closed plate and, if asked, into a scene
 * model. One call runs the whole chain: the contours are cleaned and split into solid and hole
 * regions, then sorted by nesting and given a direction, and finally joined up from flats, walls
 * and a bottom. The steps share the member vectors, so their order matters: the flats come from
 * the triangulator's last run, while the walls and the bottom rely on the sorted records and the
 * fixed directions.
 */
#include "geometry/BoardBuilder.h"

#include <algorithm>

#include "core/Model.h"
#include "core/ModelSet.h"
#include "core/PathContainment.h"
#include "core/PathUtils.h"
#include "core/printerHelper.h"
#include "geometry/LoopTriangulator.h"
#include "geometry/Triangulate.h"

BoardBuilder::BoardBuilder()
    : triangulator(std::make_unique<Triangulate>(200.0, false)),
      planarTriangulator(std::make_unique<LoopTriangulator>())
{
}

// Defined here because the header only forward-declares the two triangulators, and their
// unique_ptr members need complete types to delete them.
BoardBuilder::~BoardBuilder() = default;

void BoardBuilder::buildLabelBoard(const std::vector<QVector2D>& outline, float top,
                                   const std::vector<std::vector<QVector2D>>& inner, float d,
                                   bool raised, bool addToScene)
{
    contours.clear();
    contourInfos.clear();
    triangles.clear();
    raise = raised;
    topZ = top;
    depth = d;
    contours.push_back(outline);
    contours.insert(contours.end(), inner.begin(), inner.end());
    // Done before the contours are used, so that the flats and the walls are built from the same
    // points.
    for (auto& c : contours)
        printerHelper::removeClosePoints2f(c, 0.002f);
    // Regions follow the even-odd rule, so the triangulation does not depend
    // on the orientation fixed afterwards.
    triangulator->triangulatePaths(contours, true);
    nestContours();
    buildMesh();
    if (addToScene)
        addBoardModel();
}

void BoardBuilder::addBoardModel()
{
    // Counted up before the name is made, so the first board is "CarveBoard_1".
    ++boardCounter;
    auto* model = new Model(QStringLiteral("CarveBoard_%1").arg(boardCounter));
    ElementMesh& mesh = model->_m_mesh;
    mesh.expectedTriangles = qint64(triangles.size());
    for (const BoardTriangle& t : triangles)
        mesh.addTriangle(t.corners[0], t.corners[1], t.corners[2]);
    model->finishMeshUpdate(false, false);
    model->saveLoadedSize();
    ModelSet::getInstance()->addModel(model);
    boardModel = model;
}

void BoardBuilder::nestContours()
{
    contourInfos.clear();
    for (size_t i = 0; i < contours.size(); ++i)
        contourInfos.push_back({int32_t(i), Box2f::fromPoints(contours[i]), 0});
    // Width plus height of the box. A box that holds another is never smaller by this measure, so
    // sorting downwards puts containers ahead of their contents.
    auto size = [](const Box2f& b) { return double(b.maxX) - b.minX + double(b.maxY) - b.minY; };
    std::sort(contourInfos.begin(), contourInfos.end(),
              [&](const BoardContourInfo& a, const BoardContourInfo& b) {
                  return size(a.box) > size(b.box);
              });
    // Depth-first from the largest: a record's children are the later ones
    // inside it, so parity is the nesting depth modulo 2. Records outside
    // the largest are never reached and keep parity 0.
    const size_t n = contourInfos.size();
    // Keeps a contour with the first parent that reaches it. For a plate, a ring and the ring's
    // hole the parities become 0, 1, 0; without the mark the plate would claim the hole again and
    // set it to 1.
    std::vector<bool> visited(n, false);
    std::vector<std::pair<size_t, size_t>> stack; // record, next candidate
    if (n > 0) {
        visited[0] = true;
        stack.push_back({0, 1});
    }
    while (!stack.empty()) {
        const size_t r = stack.back().first;
        size_t c = stack.back().second;
        const BoardContourInfo& parent = contourInfos[r];
        while (c < n) {
            const BoardContourInfo& cand = contourInfos[c];
            // The box test is the cheap filter, and the empty check protects front(). A single
            // point decides, which relies on contours that do not cross.
            if (!visited[c] && parent.box.contains(cand.box) && !contours[size_t(cand.index)].empty()
                && printerHelper::pointInPolygon2f(contours[size_t(cand.index)].front(),
                                                   contours[size_t(parent.index)]))
                break;
            ++c;
        }
        if (c >= n) {
            stack.pop_back();
            continue;
        }
        visited[c] = true;
        contourInfos[c].parity = 1 - parent.parity;
        // Stored before the push, while back() is still the parent's entry, so its scan later
        // resumes behind this child.
        stack.back().second = c + 1;
        stack.push_back({c, c + 1});
    }
    // Direction decides which way the walls face: parity 0 must not have negative area, parity 1
    // not positive.
    for (const BoardContourInfo& info : contourInfos) {
        auto& contour = contours[size_t(info.index)];
        const double area = printerHelper::polygonArea(contour);
        if ((info.parity == 1 && area > 0) || (info.parity == 0 && area < 0))
            printerHelper::reversePath(contour);
    }
}

void BoardBuilder::addFlat_(int mask, float z)
{
    std::vector<QVector2D> pts;
    triangulator->getTriPnts(mask, pts);
    for (size_t i = 0; i + 2 < pts.size(); i += 3) {
        BoardTriangle t;
        for (size_t k = 0; k < 3; ++k)
            t.corners[k] = QVector3D(pts[i + k], z);
        t.normal = QVector3D(0, 0, 1);
        triangles.push_back(t);
    }
}

void BoardBuilder::addWalls_(const std::vector<QVector2D>& contour, float lowZ)
{
    const size_t n = contour.size();
    for (size_t j = 0; j < n; ++j) {
        const QVector2D& pj = contour[j];
        const QVector2D& pk = contour[(j + 1) % n];
        BoardTriangle a;
        a.corners[0] = QVector3D(pj, lowZ);
        a.corners[1] = QVector3D(pk, lowZ);
        a.corners[2] = QVector3D(pj, topZ);
        // Points to the right of the edge when lowZ is below topZ and to the left when it is
        // above, so the same contour direction serves pockets and bosses.
        a.normal = QVector3D::crossProduct(QVector3D(pk - pj, 0), QVector3D(0, 0, topZ - lowZ))
                       .normalized();
        BoardTriangle b;
        b.corners[0] = QVector3D(pk, topZ);
        b.corners[1] = QVector3D(pj, topZ);
        b.corners[2] = QVector3D(pk, lowZ);
        b.normal = QVector3D::crossProduct(QVector3D(pj - pk, 0), QVector3D(0, 0, lowZ - topZ))
                       .normalized();
        triangles.push_back(a);
        triangles.push_back(b);
    }
}

void BoardBuilder::addBottom_()
{
    const auto& outer = contours[size_t(contourInfos.front().index)];
    std::vector<QVector3D> loop;
    for (const QVector2D& p : outer)
        loop.push_back(QVector3D(p, 0.0f));
    planarTriangulator->triangulate({loop}, QVector3D(0, 0, 0), false);
    std::vector<QVector3D> tris;
    planarTriangulator->getTriangles(tris, TriangulateTri::Solid);
    for (size_t i = 0; i + 2 < tris.size(); i += 3) {
        BoardTriangle t;
        // Corners are taken in reverse so that the winding matches the downward normal.
        t.corners[0] = tris[i + 2];
        t.corners[1] = tris[i + 1];
        t.corners[2] = tris[i];
        t.normal = QVector3D(0, 0, -1);
        triangles.push_back(t);
    }
}

void BoardBuilder::buildMesh()
{
    triangles.clear();
    if (contourInfos.empty())
        return;
    // With topZ 3 and depth 1, a pocket floor lies at 2 and a boss top at 4.
    const float floorZ = raise ? topZ + depth : topZ - depth;
    addFlat_(TriangulateTri::Solid, topZ);
    addFlat_(TriangulateTri::Hole, floorZ);
    for (size_t r = 1; r < contourInfos.size(); ++r)
        addWalls_(contours[size_t(contourInfos[r].index)], floorZ);
    // The largest contour is the plate's rim, so its walls run down to z = 0 instead of floorZ.
    addWalls_(contours[size_t(contourInfos.front().index)], 0.0f);
    addBottom_();
}
