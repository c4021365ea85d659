/*
 * Builds arch-shaped meshes for the dental tests and reads meshes back in a comparable form.
 * Meshes come in two kinds: addBand lays overlapping closed prisms along a line of points, so its
 * pieces intersect, while the shell builders sweep a cross-section along middleOfHorseshoe to get
 * one closed surface. Shell triangles pass through outward, which settles their winding, before
 * they reach a model or an STL file. Bands and blocks are placed at x, y by
 * scenemodels::placeInScene; shells go straight into ModelSet. clear() deletes the models in that
 * set, so a returned pointer must not be used after it.
 */
#include "dental/support/ArchModels.h"

#include <QVector2D>
#include <QVector3D>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cmath>
#include <vector>

#include "common/BinaryStl.h"
#include "common/ModelBuilding.h"
#include "common/SceneModels.h"
#include "core/MeshIterator.h"
#include "core/Model.h"
#include "core/ModelSet.h"

namespace archmodels {

namespace {

// Half of this, 4.5, is repeated in the header as bandHalfWidth, and half of toothSize, 2.5, as
// toothedToothHalf. Each pair must change together, or distances measured from the middle line no
// longer match the mesh.
constexpr float bandWidth = 9.0f;
constexpr float baseHeight = 8.0f;
constexpr float toothSize = 5.0f;
constexpr float toothHeight = 6.0f;

// A closed prism over the quad a, b, c, d (counter-clockwise seen from
// above) from z0 to z1.
void addPrism(ElementMesh& mesh, const QVector2D q[4], float z0, float z1)
{
    QVector3D lo[4], hi[4];
    for (int i = 0; i < 4; ++i) {
        lo[i] = QVector3D(q[i], z0);
        hi[i] = QVector3D(q[i], z1);
    }
    // The bottom takes its corners in the order 0, 2, 1 to face down, against the top's 0, 1, 2.
    // Clockwise corners in q would turn the whole prism inside out.
    mesh.addTriangle(lo[0], lo[2], lo[1]);
    mesh.addTriangle(lo[0], lo[3], lo[2]);
    mesh.addTriangle(hi[0], hi[1], hi[2]);
    mesh.addTriangle(hi[0], hi[2], hi[3]);
    for (int i = 0; i < 4; ++i) {
        const int j = (i + 1) % 4;
        mesh.addTriangle(lo[i], lo[j], hi[j]);
        mesh.addTriangle(lo[i], hi[j], hi[i]);
    }
}

// The band along a middle line, and teeth spread evenly along it.
Model* addBand(const char* name, const std::vector<QVector2D>& line, bool closed, int teeth, float x, float y)
{
    auto* model = new Model(name);
    const int n = int(line.size());
    // An open line of n points has n - 1 segments. A closed one has one more, from the last point
    // back to the first, which is why the indices below wrap with % n.
    const int segments = closed ? n : n - 1;
    // The unit normal on the left of segment i: direction (0, 1) gives (-1, 0). Listing the
    // right-hand corners forwards and then the left-hand ones backwards keeps q counter-clockwise,
    // as addPrism needs.
    const auto normalAt = [&](int i) {
        const QVector2D d = (line[size_t((i + 1) % n)] - line[size_t(i)]).normalized();
        return QVector2D(-d.y(), d.x());
    };
    for (int i = 0; i < segments; ++i) {
        const QVector2D a = line[size_t(i)], b = line[size_t((i + 1) % n)];
        const QVector2D nrm = normalAt(i) * (bandWidth / 2);
        // Each piece reaches a little past its ends so neighbours overlap.
        const QVector2D along = (b - a).normalized() * 0.5f;
        const QVector2D q[4] = {a - along - nrm, b + along - nrm, b + along + nrm, a - along + nrm};
        addPrism(model->_m_mesh, q, 0, baseHeight);
    }
    // lengths[i] is the distance along the line at which segment i starts; the last entry is the
    // whole length.
    std::vector<float> lengths{0};
    for (int i = 0; i < segments; ++i)
        lengths.push_back(lengths.back() + (line[size_t((i + 1) % n)] - line[size_t(i)]).length());
    for (int t = 0; t < teeth; ++t) {
        // Each tooth stands in the middle of its equal share: two teeth on a line of length 100
        // stand at 25 and 75.
        const float at = lengths.back() * (t + 0.5f) / teeth;
        int i = 0;
        // The first condition stops i at the last segment, so neither lengths nor line is read
        // past its end.
        while (i + 1 < segments && lengths[size_t(i + 1)] < at)
            ++i;
        const QVector2D a = line[size_t(i)], b = line[size_t((i + 1) % n)];
        const QVector2D c = a + (b - a).normalized() * (at - lengths[size_t(i)]);
        const QVector2D d = (b - a).normalized() * (toothSize / 2), nrm = normalAt(i) * (toothSize / 2);
        const QVector2D q[4] = {c - d - nrm, c + d - nrm, c + d + nrm, c - d + nrm};
        addPrism(model->_m_mesh, q, baseHeight, baseHeight + toothHeight);
    }
    return scenemodels::placeInScene(model, x, y);
}

// The arms hang from x = radius and x = -radius, so they meet the arc only where it starts at 0 or
// ends at pi. An arc between other angles has to leave both out, as addArc does.
std::vector<QVector2D> horseshoe(float radius, float arm, double fromAngle, double toAngle, bool leftArm,
                                 bool rightArm)
{
    std::vector<QVector2D> line;
    if (rightArm)
        line.emplace_back(radius, -arm);
    const int steps = 24;
    for (int i = 0; i <= steps; ++i) {
        const double t = fromAngle + (toAngle - fromAngle) * i / steps;
        line.emplace_back(float(radius * std::cos(t)), float(radius * std::sin(t)));
    }
    if (leftArm)
        line.emplace_back(-radius, -arm);
    return line;
}

// The middle line of a full arch by its length: the right arm up, the half
// circle, the left arm down; its direction turns smoothly, so the band's
// inner edge never folds back.
void middleOfHorseshoe(float radius, float arm, double s, QVector2D& point, QVector2D& direction)
{
    // With radius 25 and arm 10 the line is about 98.54 long: s = 0 gives (25, -10), s = 10 gives
    // (25, 0) where the arc begins, s = 49.27 its top at (0, 25), and the end is (-25, -10). The
    // radius must exceed half of bandWidth for the inner edge to keep its direction.
    const double circle = M_PI * radius;
    if (s < arm) {
        point = QVector2D(radius, float(s - arm));
        direction = QVector2D(0, 1);
    } else if (s < arm + circle) {
        const double t = (s - arm) / radius;
        point = QVector2D(float(radius * std::cos(t)), float(radius * std::sin(t)));
        direction = QVector2D(float(-std::sin(t)), float(std::cos(t)));
    } else {
        point = QVector2D(-radius, float(-(s - arm - circle)));
        direction = QVector2D(0, -1);
    }
}

// The triangles turned over when the first `shell` of them came out inside
// out.
std::vector<std::array<QVector3D, 3>> outward(std::vector<std::array<QVector3D, 3>> tris, size_t shell)
{
    shell = std::min(shell, tris.size());
    double volume = 0;
    // Adds up six times the signed volume of the tetrahedron each triangle forms with the origin.
    // For a closed shell the sum is negative when the faces point inward, wherever the origin
    // lies. Only the sign matters, so the factor of six stays.
    for (size_t i = 0; i < shell; ++i)
        volume += QVector3D::dotProduct(tris[i][0], QVector3D::crossProduct(tris[i][1], tris[i][2]));
    // Swapping two corners reverses a triangle's winding. Triangles after the shell are left
    // alone, so they must arrive facing outward.
    if (volume < 0)
        for (size_t i = 0; i < shell; ++i)
            std::swap(tris[i][1], tris[i][2]);
    return tris;
}

// Adds the triangles to a new model in the scene, outward facing.
Model* addShellModel(const char* name, const std::vector<std::array<QVector3D, 3>>& faces, size_t shell)
{
    auto* model = new Model(name);
    for (const auto& t : outward(faces, shell))
        model->_m_mesh.addTriangle(t[0], t[1], t[2]);
    model->finishMeshUpdate(false, false);
    model->saveLoadedSize();
    ModelSet::getInstance()->addModel(model);
    return model;
}

} // namespace

Model* addFullArch(float radius, float arm, int teeth, float x, float y)
{
    return addBand("full-arch.stl", horseshoe(radius, arm, 0, M_PI, true, true), false, teeth, x, y);
}

Model* addHalfArch(float radius, float arm, int teeth, float x, float y)
{
    return addBand("half-arch.stl", horseshoe(radius, arm, 0, M_PI / 2, false, true), false, teeth, x, y);
}

Model* addArc(float radius, double fromAngle, double toAngle, int teeth, float x, float y)
{
    return addBand("arc.stl", horseshoe(radius, 0, fromAngle, toAngle, false, false), false, teeth, x, y);
}

Model* addArchShell(float radius, float arm, int teeth, bool loosePiece)
{
    const double total = 2.0 * arm + M_PI * radius;
    const auto middle = [&](double s, QVector2D& point, QVector2D& direction) {
        middleOfHorseshoe(radius, arm, s, point, direction);
    };
    // Twenty stations a tooth put valleys and peaks exactly on stations: the top is 8 at s = 0, 14
    // at s = 10 and 8 again at s = 20. teeth must be at least 1, because stations is a divisor
    // below.
    const int stations = 20 * teeth;
    std::vector<std::array<QVector3D, 4>> rings;
    for (int s = 0; s <= stations; ++s) {
        QVector2D c, d;
        middle(total * s / stations, c, d);
        const QVector2D n = QVector2D(-d.y(), d.x()) * (bandWidth / 2);
        const float top = baseHeight + toothHeight * float(std::abs(std::sin(M_PI * teeth * s / stations)));
        rings.push_back({QVector3D(c - n, 0), QVector3D(c + n, 0), QVector3D(c + n, top), QVector3D(c - n, top)});
    }
    std::vector<std::array<QVector3D, 3>> tris;
    const auto quad = [&](const QVector3D& a, const QVector3D& b, const QVector3D& c, const QVector3D& d) {
        tris.push_back({a, b, c});
        tris.push_back({a, c, d});
    };
    // Joins each side of one ring to the same side of the next. Neighbouring quads take their
    // corners from the same ring entries, so shared edges match exactly and the surface stays
    // closed.
    for (size_t i = 0; i + 1 < rings.size(); ++i)
        for (int k = 0; k < 4; ++k)
            quad(rings[i][size_t(k)], rings[i][size_t((k + 1) % 4)], rings[i + 1][size_t((k + 1) % 4)],
                 rings[i + 1][size_t(k)]);
    // The two end caps run in opposite corner orders because they face opposite ways along the
    // line.
    quad(rings.front()[3], rings.front()[2], rings.front()[1], rings.front()[0]);
    quad(rings.back()[0], rings.back()[1], rings.back()[2], rings.back()[3]);
    // Counted before the box is added, so that outward judges and turns the band alone; the box's
    // quads are already wound outward. For 14 teeth this is 280 * 8 + 4 = 2244.
    const size_t bandTriangles = tris.size();
    if (loosePiece) {
        // The band rises to 14 at most, which leaves a gap of at least 6 under the box.
        const QVector3D lo(-3, 0, 20), hi(3, 6, 24);
        const QVector3D c[8] = {{lo.x(), lo.y(), lo.z()}, {hi.x(), lo.y(), lo.z()}, {hi.x(), hi.y(), lo.z()},
                                {lo.x(), hi.y(), lo.z()}, {lo.x(), lo.y(), hi.z()}, {hi.x(), lo.y(), hi.z()},
                                {hi.x(), hi.y(), hi.z()}, {lo.x(), hi.y(), hi.z()}};
        quad(c[0], c[3], c[2], c[1]);
        quad(c[4], c[5], c[6], c[7]);
        quad(c[0], c[1], c[5], c[4]);
        quad(c[1], c[2], c[6], c[5]);
        quad(c[2], c[3], c[7], c[6]);
        quad(c[3], c[0], c[4], c[7]);
    }
    return addShellModel("arch-shell.stl", tris, bandTriangles);
}

static std::vector<std::array<QVector3D, 3>> toothedArchTriangles(float radius, float arm, int teeth)
{
    const double total = 2.0 * arm + M_PI * radius;
    const int stations = 20 * teeth;
    constexpr float toothHalf = toothSize / 2, bandHalf = bandWidth / 2;
    std::vector<std::array<QVector3D, 8>> rings;
    for (int s = 0; s <= stations; ++s) {
        QVector2D c, d;
        middleOfHorseshoe(radius, arm, total * s / stations, c, d);
        const QVector2D n(-d.y(), d.x());
        // The top runs from 9 between teeth to 14 at a peak. The extra 1 keeps it above the gum
        // line, so the tooth walls never shrink to zero height.
        const float top = toothedGumHeight + 1.0f + (toothHeight - 1.0f) *
                                                        float(std::abs(std::sin(M_PI * teeth * s / stations)));
        const float g = toothedGumHeight;
        // The corners go round the stepped profile: along the bottom, up the inner side over the
        // gum and tooth, then down the outer side. The cap table below relies on this numbering.
        rings.push_back({QVector3D(c - n * bandHalf, 0), QVector3D(c + n * bandHalf, 0),
                         QVector3D(c + n * bandHalf, g), QVector3D(c + n * toothHalf, g),
                         QVector3D(c + n * toothHalf, top), QVector3D(c - n * toothHalf, top),
                         QVector3D(c - n * toothHalf, g), QVector3D(c - n * bandHalf, g)});
    }
    std::vector<std::array<QVector3D, 3>> tris;
    for (size_t i = 0; i + 1 < rings.size(); ++i)
        for (size_t k = 0; k < 8; ++k) {
            const size_t l = (k + 1) % 8;
            tris.push_back({rings[i][k], rings[i][l], rings[i + 1][l]});
            tris.push_back({rings[i][k], rings[i + 1][l], rings[i + 1][k]});
        }
    // The end faces: the base below the gum line, the tooth above it.
    const int cap[6][3] = {{0, 1, 2}, {0, 2, 3}, {0, 3, 6}, {0, 6, 7}, {3, 4, 5}, {3, 5, 6}};
    // The profile is not convex: a fan from corner 0 alone would reach outside it beside the
    // tooth, hence the split along 3-6. The front cap swaps its last two corners to face away from
    // the back one.
    for (const auto& t : cap) {
        tris.push_back({rings.front()[size_t(t[0])], rings.front()[size_t(t[2])], rings.front()[size_t(t[1])]});
        tris.push_back({rings.back()[size_t(t[0])], rings.back()[size_t(t[1])], rings.back()[size_t(t[2])]});
    }
    return tris;
}

Model* addToothedArch(float radius, float arm, int teeth)
{
    const std::vector<std::array<QVector3D, 3>> tris = toothedArchTriangles(radius, arm, teeth);
    return addShellModel("toothed-arch.stl", tris, tris.size());
}

bool writeToothedArchStl(const QString& path, float radius, float arm, int teeth)
{
    std::vector<QVector3D> corners;
    // outward cuts SIZE_MAX down to the triangle count, so the whole mesh is treated as the shell,
    // just as addToothedArch does.
    for (const auto& t : outward(toothedArchTriangles(radius, arm, teeth), SIZE_MAX))
        corners.insert(corners.end(), t.begin(), t.end());
    return writeBinaryStl(path, corners);
}

float distanceFromArchMiddle(float radius, float arm, const QVector2D& p)
{
    if (p.y() >= 0)
        return std::abs(p.length() - radius);
    // Finds the nearest point of an arm by holding y at or above -arm; the upper end needs no
    // limit, as y is negative here. With radius 25 and arm 10, (22, -14) is measured from (25,
    // -10), which gives 5.
    const auto toArm = [&](float x) {
        const float y = std::max(p.y(), -arm);
        return QVector2D(p.x() - x, p.y() - y).length();
    };
    return std::min(toArm(radius), toArm(-radius));
}

Model* addRing(float radius, float x, float y)
{
    // The first point is not repeated at the end, since the closed band adds that last segment
    // itself. Zero teeth leaves the band bare.
    std::vector<QVector2D> line;
    for (int i = 0; i < 32; ++i) {
        const double t = 2 * M_PI * i / 32;
        line.emplace_back(float(radius * std::cos(t)), float(radius * std::sin(t)));
    }
    return addBand("ring.stl", line, true, 0, x, y);
}

Model* addBlock(float sx, float sy, float sz, float x, float y)
{
    auto* model = new Model("block.stl");
    const QVector2D q[4] = {{-sx / 2, -sy / 2}, {sx / 2, -sy / 2}, {sx / 2, sy / 2}, {-sx / 2, sy / 2}};
    addPrism(model->_m_mesh, q, 0, sz);
    return scenemodels::placeInScene(model, x, y);
}

QVector<QVector3D> liveCorners(Model* model)
{
    // Each triangle starts at its least corner (the winding is kept) and the
    // triangles are sorted, so a mesh rebuilt in another order compares equal.
    using Triangle = std::array<std::array<float, 3>, 3>;
    std::vector<Triangle> triangles;
    MeshIterator it(&model->_m_mesh);
    QVector3D t[3];
    while (it.nextLiveTriangle(t)) {
        Triangle tri;
        for (int k = 0; k < 3; ++k)
            tri[size_t(k)] = {t[k].x(), t[k].y(), t[k].z()};
        // Rotating keeps the cyclic order, where sorting the corners could flip the face: (2,0,0),
        // (0,0,0), (1,1,0) becomes (0,0,0), (1,1,0), (2,0,0). Corners compare by x, then y, then
        // z, with no tolerance.
        std::rotate(tri.begin(), std::min_element(tri.begin(), tri.end()), tri.end());
        triangles.push_back(tri);
    }
    std::sort(triangles.begin(), triangles.end());
    QVector<QVector3D> corners;
    for (const Triangle& tri : triangles)
        for (const auto& c : tri)
            corners << QVector3D(c[0], c[1], c[2]);
    return corners;
}

int liveTriangles(Model* model)
{
    int n = 0;
    MeshIterator it(&model->_m_mesh);
    QVector3D t[3];
    while (it.nextLiveTriangle(t))
        ++n;
    return n;
}

bool waitForJobs(int timeoutMs)
{
    return scenemodels::waitForJobsAndDoneSlots(timeoutMs);
}

void clear()
{
    // The wait comes first because a queued job may still be using a model that is deleted below.
    waitForJobs();
    ModelSet* models = ModelSet::getInstance();
    for (Model* model : models->models()) {
        models->removeModel(model);
        delete model;
    }
}

} // namespace archmodels
