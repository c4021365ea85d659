#include "geometry/PlaneCutModel.h"

#include <QMutexLocker>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <map>
#include <tuple>
#include <utility>
#include <unordered_map>
#include <vector>

#include "core/MeshIterator.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "core/printerHelper.h"
#include "core/TriangleStrips.h"
#include "geometry/ContourNesting.h"
#include "geometry/CutModelSnapshot.h"
#include "geometry/GeometryLog.h"
#include "geometry/GridCoordinate.h"
#include "geometry/KernelLog.h"
#include "geometry/PlaneCutModelEdgePoints.h"
#include "geometry/PlaneCutSeg.h"
#include "geometry/SectionCapTriangulator.h"
#include "geometry/TriangleCutClassifier.h"
#include "geometry/Triangulate.h"
#include "core/SupportSetPort.h"
#include "core/ViewStatePort.h"

namespace {

const char* const planeCutLogFile = "..\\vexilUtils\\PlaneCutModel";
const char* const planeCutLogFunction = "PlaneCutModel::cut";
constexpr int solidMask = 4;
constexpr int unionOperation = 3;
constexpr double capScale = 200.0;

using Tri = std::array<QVector3D, 3>;

QVector3D toFloat(const Vec3d& v)
{
    return QVector3D(float(v.x), float(v.y), float(v.z));
}

QVector3D rotated(const Quatd& q, const QVector3D& v)
{
    return toFloat(q.rotate(Vec3d::fromQVector3D(v)));
}

QVector3D modelOrigin(const Model* m)
{
    return m->_m_position + QVector3D(0.0f, 0.0f, m->_m_lift);
}

float lowestZ(const QVector3D* c)
{
    return std::min({c[0].z(), c[1].z(), c[2].z()});
}

float highestZ(const QVector3D* c)
{
    return std::max({c[0].z(), c[1].z(), c[2].z()});
}


// The smallest id no listed model has, other than taken: a cut copy is not
// listed yet while its part is made, so the scene alone would give both the
// copy's id.
int idBesides(int taken)
{
    ModelSet* scene = ModelSet::getInstance();
    int id = scene->newModelId();
    while (id >= 0 && (id == taken || scene->getModelById(id)))
        id = id == INT_MAX - 1 ? -1 : id + 1;
    return id;
}

// Caps of a section that does not close into loops (an open mesh, shells
// crossing each other) are triangulated on a grid of 1/200 mm, which drops
// a section point that lies (on that grid) in line with its neighbours or
// close to another one; the piece's own triangles still end there, and a
// thin sliver of the cut face stays open between the piece and its cap.
// Each such sliver is a loop of open edges in the plane, and a fan over it
// closes the piece.
constexpr float sliverPlaneTolerance = 1e-3f;
constexpr double sliverMaxWidth = 0.01;
constexpr size_t sliverMaxCorners = 64;

using Corner = std::tuple<float, float, float>;

Corner cornerOf(const QVector3D& v)
{
    return Corner(v.x(), v.y(), v.z());
}

QVector3D pointOf(const Corner& c)
{
    return QVector3D(std::get<0>(c), std::get<1>(c), std::get<2>(c));
}

using EdgeUses = std::map<std::pair<Corner, Corner>, int>;

// The mesh's directed edges that lie in the plane, with how many triangles
// run along each: only these can bound a sliver or be a fan's diagonal.
EdgeUses directedEdgesInPlane(ElementMesh& mesh, const Quatd& q, float height)
{
    EdgeUses directed;
    MeshIterator it(&mesh);
    QVector3D c[3];
    bool inPlane[3];
    while (it.nextLiveTriangle(c)) {
        for (int i = 0; i < 3; ++i)
            inPlane[i] = std::fabs(rotated(q, c[i]).z() - height) <= sliverPlaneTolerance;
        for (int i = 0; i < 3; ++i)
            if (inPlane[i] && inPlane[(i + 1) % 3])
                ++directed[{cornerOf(c[i]), cornerOf(c[(i + 1) % 3])}];
    }
    return directed;
}

// The open edges among them, each turned round: the way a triangle closing
// it must run.
std::multimap<Corner, Corner> openEdges(const EdgeUses& directed)
{
    std::multimap<Corner, Corner> reversed;
    for (const auto& e : directed) {
        const auto back = directed.find({e.first.second, e.first.first});
        const int unmatched = e.second - (back == directed.end() ? 0 : back->second);
        for (int n = 0; n < unmatched; ++n)
            reversed.emplace(e.first.second, e.first.first);
    }
    return reversed;
}

// The loop of turned open edges from start, taking each edge once; empty
// when the edges lead nowhere or run too long to be a sliver.
std::vector<Corner> takeLoop(std::multimap<Corner, Corner>& edges, std::multimap<Corner, Corner>::iterator start)
{
    std::vector<Corner> loop{start->first};
    Corner next = start->second;
    edges.erase(start);
    while (next != loop.front()) {
        const auto it = edges.find(next);
        if (it == edges.end() || loop.size() >= sliverMaxCorners)
            return {};
        loop.push_back(next);
        next = it->second;
        edges.erase(it);
    }
    return loop;
}

// Twice the area over the perimeter, in the plane: how wide the loop is.
double loopWidth(const std::vector<Corner>& loop, const Quatd& q)
{
    double area = 0.0, perimeter = 0.0;
    for (size_t i = 0; i < loop.size(); ++i) {
        const QVector3D a = rotated(q, pointOf(loop[i])), b = rotated(q, pointOf(loop[(i + 1) % loop.size()]));
        area += double(a.x()) * double(b.y()) - double(b.x()) * double(a.y());
        perimeter += double((b - a).toVector2D().length());
    }
    return perimeter > 0.0 ? std::fabs(area) / perimeter : 0.0;
}

// The corner a fan over the loop can start from without laying a diagonal
// over an edge the mesh has already (where slivers touch); -1 when none.
int fanApex(const std::vector<Corner>& loop, const EdgeUses& directed)
{
    const auto used = [&directed](const Corner& a, const Corner& b) {
        return directed.count({a, b}) || directed.count({b, a});
    };
    const size_t n = loop.size();
    for (size_t apex = 0; apex < n; ++apex) {
        bool clear = true;
        for (size_t k = 2; k + 1 < n && clear; ++k)
            clear = !used(loop[apex], loop[(apex + k) % n]);
        if (clear)
            return int(apex);
    }
    return -1;
}

void closeCapSlivers(ElementMesh& mesh, const Quatd& q, float height)
{
    EdgeUses directed = directedEdgesInPlane(mesh, q, height);
    std::multimap<Corner, Corner> edges = openEdges(directed);
    while (!edges.empty()) {
        const std::vector<Corner> loop = takeLoop(edges, edges.begin());
        if (loop.size() < 3 || loopWidth(loop, q) > sliverMaxWidth)
            continue;
        const int apex = fanApex(loop, directed);
        if (apex < 0)
            continue;
        const size_t n = loop.size();
        for (size_t k = 1; k + 1 < n; ++k) {
            const Corner& a = loop[size_t(apex)];
            const Corner& b = loop[(size_t(apex) + k) % n];
            const Corner& c = loop[(size_t(apex) + k + 1) % n];
            mesh.addTriangle(pointOf(a), pointOf(b), pointOf(c));
            for (const auto& e : {std::make_pair(a, b), std::make_pair(b, c), std::make_pair(c, a)})
                ++directed[e];
        }
    }
}

// The cap edge across a triangle the plane splits, as classifier point
// numbers: the lower piece runs along the plane from where the triangle's
// winding leaves the lower side to where it comes back, and its cap meets
// that edge the other way. Taken from the winding, not from the normal, it
// holds for slivers whose normal is noise.
void capEdgeAcross(const TriangleCutClassifier& cls, const QVector3D* r, float height, int& from, int& to)
{
    // The triangle's border in winding order: corners (-1 below, 1 above,
    // 0 on the plane) and the new points on their edges (0).
    std::array<std::pair<int, int>, 6> border;
    int n = 0;
    for (int i = 0; i < 3; ++i) {
        border[size_t(n++)] = {i, cls.onCut[i] >= 0 ? 0 : r[i].z() < height ? -1 : 1};
        if (cls.edgeCut[i] >= 0)
            border[size_t(n++)] = {cls.edgeCut[i], 0};
    }
    for (int k = 0; k < n; ++k) {
        const auto& here = border[size_t(k)];
        if (here.second != 0)
            continue;
        if (border[size_t((k + 1) % n)].second < 0)
            from = here.first;
        if (border[size_t((k + n - 1) % n)].second < 0)
            to = here.first;
    }
}

// The classifier's numbers of the two new points a triangle with no corner
// on the plane gets, in the order its edges run.
bool consecutiveEdgeCuts(const TriangleCutClassifier& cls, int& a, int& b)
{
    for (int j = 0; j < 3; ++j) {
        a = cls.edgeCut[j];
        b = cls.edgeCut[(j + 1) % 3];
        if (a >= 0 && b >= 0)
            return true;
    }
    return false;
}

// 1 when the mesh's faces look out of the solid they enclose, -1 when the
// mesh is turned inside out: which side of a face its solid lies on.
int outwardSign(ElementMesh& mesh)
{
    double volume = 0.0;
    MeshIterator it(&mesh);
    QVector3D c[3];
    while (it.nextLiveTriangle(c))
        volume += double(QVector3D::dotProduct(c[0], QVector3D::crossProduct(c[1], c[2])));
    return volume < 0.0 ? -1 : 1;
}

// Which way a sliver lying in the plane faces as the cap sees it: 1 up
// (counter-clockwise in the plane), -1 down, 0 where it has no area there.
// Its part is the one its solid is in: facing out of it upwards it tops the
// lower part, downwards it floors the upper one, and the cap stops at its
// edges. Sent the other way it would lie inside its part against a cap laid
// over it, and the edge it shares with a neighbour leaving the plane on its
// side would carry four faces.
int sliverFacing(const QVector3D* r)
{
    const double ux = double(r[1].x()) - double(r[0].x()), uy = double(r[1].y()) - double(r[0].y());
    const double vx = double(r[2].x()) - double(r[0].x()), vy = double(r[2].y()) - double(r[0].y());
    const double twiceArea = ux * vy - uy * vx;
    return twiceArea > 0.0 ? 1 : twiceArea < 0.0 ? -1 : 0;
}

} // namespace

// What one model's cut would do, gathered before anything is changed so
// that a cut separating nothing leaves the model untouched.
struct PlaneCutModel::Plan
{
    std::vector<TriangleRef> removals;
    std::vector<Tri> toPart;
    std::vector<Tri> keptPieces;
    std::vector<PlaneCutSeg> segs;
    // Section points by their cell of the grid caps' triangulation grid,
    // with the model point the pieces beside the cut use there: grid caps
    // take these so that they share the pieces' vertices where they can.
    std::unordered_map<uint64_t, QVector3D> sectionPoints;
    int below = 0;
    int above = 0;
    // The new point on each crossed edge of the mesh.
    PlaneCutModelEdgePoints edgePoints;

    // The section as the exact cap takes it: each point once, keyed by the
    // model point the pieces beside the cut use there, and each edge running
    // the way the lower part's cap meets it.
    std::vector<QVector2D> capPlanePoints;
    std::vector<QVector3D> capModelPoints;
    // Whether a point is a corner of the mesh, not a new point on an edge.
    std::vector<bool> capPointIsCorner;
    std::map<Corner, int> capPointIndex;
    std::vector<std::pair<int, int>> capEdges;
    // A triangle edge lying in the plane is met by both triangles beside
    // it; it bounds the cut face only when they went to different sides.
    struct PlaneEdge
    {
        std::pair<int, int> directed;
        int side;
        int reports;
        bool sidesDiffer;
        bool waysDiffer;
    };
    std::map<std::pair<int, int>, PlaneEdge> planeEdges;
    // Cleared where the section is more than loops: an edge in the plane
    // met by more than two triangles, or by two that disagree on its way.
    bool capExact = true;

    // a and b in the cut frame, modelA and modelB the same in the model.
    void addSegment(const QVector3D& a, const QVector3D& modelA, const QVector3D& b,
                    const QVector3D& modelB, const QVector3D& normal)
    {
        PlaneCutSeg s;
        s.start = a.toVector2D();
        s.end = b.toVector2D();
        s.normal = normal;
        segs.push_back(s);
        rememberPoint(s.start, modelA);
        rememberPoint(s.end, modelB);
    }

    void rememberPoint(const QVector2D& p, const QVector3D& model)
    {
        Vec2i g;
        if (GridCoordinate::toGrid(p, capScale, g))
            sectionPoints.emplace(printerHelper::intPointKey(g), model);
    }

    // The cap edge across a split triangle, from and to in the cut frame,
    // each a corner of the triangle or a new point.
    void addCapEdge(const QVector3D& from, const QVector3D& modelFrom, bool fromCorner, const QVector3D& to,
                    const QVector3D& modelTo, bool toCorner)
    {
        // Ends that came back onto one model point bound nothing: the
        // section passes there as one point.
        const int a = capPoint(from.toVector2D(), modelFrom, fromCorner),
                  b = capPoint(to.toVector2D(), modelTo, toCorner);
        if (a != b)
            capEdges.emplace_back(a, b);
    }

    // The cap edge along a triangle's edge lying in the plane, the whole
    // triangle going to side.
    void addPlaneEdge(const QVector3D& from, const QVector3D& modelFrom, const QVector3D& to,
                      const QVector3D& modelTo, int side)
    {
        const int a = capPoint(from.toVector2D(), modelFrom, true), b = capPoint(to.toVector2D(), modelTo, true);
        if (a == b) {
            capExact = false;
            return;
        }
        const auto key = std::minmax(a, b);
        const auto known = planeEdges.find(key);
        if (known == planeEdges.end()) {
            planeEdges.emplace(key, PlaneEdge{{a, b}, side, 1, false, false});
            return;
        }
        PlaneEdge& e = known->second;
        ++e.reports;
        e.sidesDiffer = e.sidesDiffer || e.side != side;
        e.waysDiffer = e.waysDiffer || e.directed != std::make_pair(a, b);
    }

    int capPoint(const QVector2D& p, const QVector3D& model, bool isCorner)
    {
        const auto added = capPointIndex.emplace(cornerOf(model), int(capModelPoints.size()));
        if (added.second) {
            capPlanePoints.push_back(p);
            capModelPoints.push_back(model);
            capPointIsCorner.push_back(isCorner);
        } else if (isCorner) {
            capPointIsCorner[size_t(added.first->second)] = true;
        }
        return added.first->second;
    }

    void mergeNearPoints(float tolerance);
    std::vector<int> nearPointGroups_(float tolerance) const;
    void joinCapEdges_(const std::vector<int>& into);
    void moveMergedPoints_(const std::vector<int>& into);

    // Every edge the cut face is bounded by, once.
    std::vector<std::pair<int, int>> capBoundary()
    {
        std::vector<std::pair<int, int>> edges = capEdges;
        for (const auto& entry : planeEdges) {
            const PlaneEdge& e = entry.second;
            // Two triangles on different sides running the same way round
            // the edge: a mesh whose faces do not agree.
            if (e.reports > 2 || (e.sidesDiffer && e.waysDiffer))
                capExact = false;
            else if (e.reports == 1 || e.sidesDiffer)
                edges.push_back(e.directed);
        }
        return edges;
    }
};

// The two section points of a split triangle closer than a float can tell
// apart at the model's size become one, the corner where one of them is a
// corner on the plane: the pieces are moved to their new centres after the
// cut, which rounds such points together, and the triangle's sliver of a
// piece between them would then fold onto its neighbours (edges of three
// and four faces). Merged, that piece has no area and goes, and the cap
// loses the edge between them. Points only near each other across the
// surface stay apart: joining them would join two edges of the mesh.
void PlaneCutModel::Plan::mergeNearPoints(float tolerance)
{
    if (!(tolerance > 0.0f))
        return;
    const std::vector<int> into = nearPointGroups_(tolerance);
    if (into.empty())
        return;
    joinCapEdges_(into);
    moveMergedPoints_(into);
}

// Each cap point's group under one of its points: its corner, if it holds
// one, else its first point. Empty when no two points merge.
std::vector<int> PlaneCutModel::Plan::nearPointGroups_(float tolerance) const
{
    const size_t n = capModelPoints.size();
    const auto near = [tolerance](const QVector3D& a, const QVector3D& b) {
        return std::fabs(a.x() - b.x()) < tolerance && std::fabs(a.y() - b.y()) < tolerance
            && std::fabs(a.z() - b.z()) < tolerance;
    };
    std::vector<int> into(n);
    for (size_t i = 0; i < n; ++i)
        into[i] = int(i);
    const auto rootOf = [&into](int i) {
        while (into[size_t(i)] != i)
            i = into[size_t(i)] = into[size_t(into[size_t(i)])];
        return i;
    };
    bool merged = false;
    for (const auto& [a, b] : capEdges) {
        if (!near(capModelPoints[size_t(a)], capModelPoints[size_t(b)]))
            continue;
        int ra = rootOf(a), rb = rootOf(b);
        const bool cornerA = capPointIsCorner[size_t(ra)], cornerB = capPointIsCorner[size_t(rb)];
        // Corners of the mesh stay apart.
        if (ra == rb || (cornerA && cornerB))
            continue;
        if (cornerB || (!cornerA && rb < ra))
            std::swap(ra, rb);
        into[size_t(rb)] = ra;
        merged = true;
    }
    if (!merged)
        return {};
    for (size_t i = 0; i < n; ++i)
        into[i] = rootOf(int(i));
    return into;
}

// The cap's edges between the points left; an edge there and back between
// two of them (a sliver gone flat) bounds nothing.
void PlaneCutModel::Plan::joinCapEdges_(const std::vector<int>& into)
{
    std::vector<std::pair<int, int>> edges;
    for (const auto& [a, b] : capEdges)
        if (into[size_t(a)] != into[size_t(b)])
            edges.emplace_back(into[size_t(a)], into[size_t(b)]);
    std::map<std::pair<int, int>, int> uses;
    for (const auto& e : edges)
        ++uses[e];
    std::map<std::pair<int, int>, int> unmatched;
    for (const auto& [e, count] : uses) {
        const auto back = uses.find({e.second, e.first});
        unmatched[e] = count - (back == uses.end() ? 0 : std::min(count, back->second));
    }
    capEdges.clear();
    for (const auto& e : edges)
        if (unmatched[e]-- > 0)
            capEdges.push_back(e);
}

// The section's points and the pieces' corners moved onto the point of
// their group; a piece left without area goes.
void PlaneCutModel::Plan::moveMergedPoints_(const std::vector<int>& into)
{
    std::map<Corner, QVector3D> moved;
    for (size_t i = 0; i < into.size(); ++i)
        if (into[i] != int(i))
            moved.emplace(cornerOf(capModelPoints[i]), capModelPoints[size_t(into[i])]);
    for (auto& entry : sectionPoints) {
        const auto m = moved.find(cornerOf(entry.second));
        if (m != moved.end())
            entry.second = m->second;
    }
    for (std::vector<Tri>* pieces : {&toPart, &keptPieces}) {
        std::vector<Tri> whole;
        whole.reserve(pieces->size());
        for (Tri t : *pieces) {
            for (QVector3D& v : t) {
                const auto m = moved.find(cornerOf(v));
                if (m != moved.end())
                    v = m->second;
            }
            if (t[0] != t[1] && t[1] != t[2] && t[2] != t[0])
                whole.push_back(t);
        }
        pieces->swap(whole);
    }
}

PlaneCutModel::PlaneCutModel() : triangulator(std::make_unique<Triangulate>(capScale, false)) {}

PlaneCutModel::~PlaneCutModel() = default;

std::unique_ptr<CutModelSnapshot> PlaneCutModel::takeUncut(const Model* model)
{
    for (auto& [cut, snapshot] : uncut_)
        if (cut == model && snapshot)
            return std::move(snapshot);
    return nullptr;
}

void PlaneCutModel::cut(const QVector<Model*>& models, const QVector3D& p0, const QVector3D& p1,
                        const QVector3D& p2, bool keepInput)
{
    planePnts[0] = p0;
    planePnts[1] = p1;
    planePnts[2] = p2;
    const Vec3d normal =
        Vec3d::cross(Vec3d::fromQVector3D(p1 - p0), Vec3d::fromQVector3D(p2 - p0)).normalized();
    if (normal.squaredLength() == 0.0) {
        // Points on one line span no plane: there is nothing to cut by.
        qCWarning(geometryLog) << "PlaneCutModel: the three points do not span a plane";
        return;
    }
    Frame frame;
    frame.normal = normal;
    frame.q = Quatd::fromTwoVectors(normal, Vec3d(0, 0, 1));
    const Quatd& q = frame.q;
    const double norm = q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z;
    if (norm > 1e-12) {
        const Quatd c = q.conjugate();
        frame.qInverse = Quatd(c.w / norm, c.x / norm, c.y / norm, c.z / norm);
    } else {
        frame.qInverse = Quatd(0, 0, 0, 0);
    }
    for (Model* model : models)
        cutModel_(model, frame, keepInput);
    emit ViewStatePort::instance()->updateRequestSig();
}

Model* PlaneCutModel::makeCutCopy_(Model* source)
{
    auto* copy = new Model(source->_m_name);
    SupportSetPort* supports = SupportSetPort::instance();
    SupportGroup* sourceGroup = supports->getSupportGroup(source->_m_id);
    SupportGroup* copyGroup = supports->getSupportGroup(copy->_m_id);
    supports->copySupports(copyGroup, sourceGroup);
    source->applyTransform(true, &copy->_m_mesh, copyGroup);
    // The copy stands where the source stands.
    copy->_m_position = source->_m_position;
    copy->_m_lift = source->_m_lift;
    copy->finishMeshUpdate(true, false);
    copy->applyTransform(false, nullptr, nullptr);
    return copy;
}

void PlaneCutModel::cutModel_(Model* model, const Frame& frame, bool keepInput)
{
    model->applyTransform(false, nullptr, nullptr);
    Model* k = keepInput ? makeCutCopy_(model) : model;

    QMutexLocker lock(&k->_m_mutex);
    const QVector3D origin = modelOrigin(k);
    float height = 0.0f;
    for (const QVector3D& p : planePnts)
        height += rotated(frame.q, p - origin).z();
    height /= 3.0f;
    const bool partGetsBelow =
        Vec3d::dot(Vec3d::fromQVector3D(origin - planePnts[0]), frame.normal) > 0.0;

    // Coordinates closer than this are one at the model's size.
    const float tolerance = std::max({k->_m_boxSize.x(), k->_m_boxSize.y(), k->_m_boxSize.z()}) * FLT_EPSILON;
    Plan plan;
    noteEdgePoints_(k, frame, height, plan.edgePoints);
    plan.edgePoints.settle(tolerance);
    planCut_(k, frame, height, partGetsBelow, plan);
    plan.mergeNearPoints(tolerance);
    if (plan.below == 0 || plan.above == 0) {
        lock.unlock();
        if (keepInput) {
            SupportSetPort* supports = SupportSetPort::instance();
            supports->deleteSupportGroup(supports->getSupportGroup(k->_m_id));
            delete k;
        }
        return;
    }

    std::unique_ptr<CutModelSnapshot> uncut = keepInput ? nullptr : CutModelSnapshot::take(*k);
    auto* part = new Model(k->_m_name + QStringLiteral("_Part"));
    if (keepInput)
        part->_m_id = idBesides(k->_m_id);
    ElementMesh& keptMesh = k->_m_mesh;
    keptMesh.switchToNewElement();
    for (const TriangleRef& ref : plan.removals)
        keptMesh.removeTriangle(ref);
    for (const Tri& t : plan.keptPieces)
        keptMesh.addTriangleArray(t.data());
    part->_m_mesh.expectedTriangles = qint64(plan.toPart.size());
    for (const Tri& t : plan.toPart)
        part->_m_mesh.addTriangleArray(t.data());

    Model* below = partGetsBelow ? part : k;
    Model* above = partGetsBelow ? k : part;
    addCaps_(plan, frame, height, above, below);
    part->_m_position = k->_m_position;
    part->_m_lift = k->_m_lift;

    if (keepInput) {
        above->finishMeshUpdate(false, true);
        below->finishMeshUpdate(false, true);
        above->saveLoadedSize();
        below->saveLoadedSize();
        lock.unlock();
        ModelSet::getInstance()->addModel(above);
        ModelSet::getInstance()->addModel(below);
        model->_m_cutOutGroups.append(QVector<Model*>{above, below});
        return;
    }
    keptMesh.backupToSimpleVertex(&k->_m_cutBackups);
    k->_m_cutOutGroups.append(QVector<Model*>{part});
    for (Model* m : {k, part}) {
        m->setBufferDirty(true);
        m->resetSlicePreprocess(true);
        m->finishMeshUpdate(false, true);
    }
    if (uncut) {
        uncut->cutDone(*k);
        uncut_.emplace_back(k, std::move(uncut));
    }
    part->saveLoadedSize();
    lock.unlock();
    ModelSet::getInstance()->addModel(part);
}

// The new points of every edge the plane crosses, with the triangles on
// each edge, before any is used: whether two edges at one point share a
// triangle is known only once both of their triangles have been met.
void PlaneCutModel::noteEdgePoints_(Model* k, const Frame& frame, float height, PlaneCutModelEdgePoints& points)
{
    TriangleCutClassifier cls;
    QVector3D c[3];
    QVector3D r[3];
    MeshIterator it(&k->_m_mesh);
    for (int triangle = 0; it.nextLiveTriangle(c); ++triangle) {
        for (int i = 0; i < 3; ++i)
            r[i] = rotated(frame.q, c[i]);
        if (height > highestZ(r) || height < lowestZ(r))
            continue;
        cls.classify(r, height);
        for (int i = 0; i < 3; ++i) {
            const int n = cls.edgeCut[i];
            if (n >= 0)
                points.note(c[i], c[(i + 1) % 3], rotated(frame.qInverse, cls.points[n]), triangle);
        }
    }
}

void PlaneCutModel::planCut_(Model* k, const Frame& frame, float height, bool partGetsBelow,
                             Plan& plan)
{
    enum Side { below, above };
    const Side partSide = partGetsBelow ? below : above;
    TriangleCutClassifier cls;
    std::vector<printerHelper::IndexTriple> triples;
    QVector3D c[3];
    QVector3D r[3];
    // New points go back into the model the same way wherever they are met,
    // so the pieces on both sides of an edge share them exactly.
    auto back = [&frame](const QVector3D& p) { return rotated(frame.qInverse, p); };
    // A classifier point in the model and in the cut frame: a new point as
    // its edge settled it.
    auto modelPoint = [&](int p) {
        if (p < 3)
            return c[p];
        for (int i = 0; i < 3; ++i)
            if (cls.edgeCut[i] == p)
                return plan.edgePoints.pointOn(c[i], c[(i + 1) % 3], back(cls.points[p]));
        return back(cls.points[p]);
    };
    auto planePoint = [&](int p, const QVector3D& model) {
        return p < 3 || model == back(cls.points[p]) ? cls.points[p] : rotated(frame.q, model);
    };
    const int outward = outwardSign(k->_m_mesh);
    MeshIterator it(&k->_m_mesh);
    while (it.nextLiveTriangle(c)) {
        const TriangleRef ref = it.currentTriangleRef();
        for (int i = 0; i < 3; ++i)
            r[i] = rotated(frame.q, c[i]);
        const float lo = lowestZ(r);
        const float hi = highestZ(r);
        auto sendWhole = [&](Side side) {
            ++(side == below ? plan.below : plan.above);
            if (side != partSide)
                return;
            plan.removals.push_back(ref);
            plan.toPart.push_back({c[0], c[1], c[2]});
        };
        auto sideOfMid = [height](float a, float b) { return (a + b) / 2 < height ? below : above; };
        // The lower part meets an edge in the plane the way its triangle
        // runs, the cap the other way; and the other way round above.
        auto addPlaneEdge = [&](int i, int j, Side side) {
            if (side == below)
                plan.addPlaneEdge(r[j], c[j], r[i], c[i], side);
            else
                plan.addPlaneEdge(r[i], c[i], r[j], c[j], side);
        };
        // A whole triangle with an edge a hair from the plane tells the cap
        // which side that edge's other triangle, lying in the plane, meets.
        auto sendWholeBeside = [&](Side side) {
            sendWhole(side);
            if (lo > height + TriangleCutClassifier::onPlaneTol || hi < height - TriangleCutClassifier::onPlaneTol)
                return;
            for (int i = 0; i < 3; ++i) {
                const int j = (i + 1) % 3;
                if (std::fabs(r[i].z() - height) <= TriangleCutClassifier::onPlaneTol
                    && std::fabs(r[j].z() - height) <= TriangleCutClassifier::onPlaneTol)
                    addPlaneEdge(i, j, side);
            }
        };
        if (height > hi) {
            sendWholeBeside(below);
            continue;
        }
        if (height < lo) {
            sendWholeBeside(above);
            continue;
        }
        cls.classify(r, height);
        const int onPlane = cls.onPlaneCount;
        const int newPoints = cls.newPointCount;
        const QVector3D normal = QVector3D::normal(r[0], r[1], r[2]);
        bool splitIt = false;
        if (onPlane == 0) {
            int a = 0, b = 0;
            if (newPoints == 2 && consecutiveEdgeCuts(cls, a, b)) {
                const QVector3D modelA = modelPoint(a), modelB = modelPoint(b);
                plan.addSegment(planePoint(a, modelA), modelA, planePoint(b, modelB), modelB, normal);
                splitIt = true;
            } else {
                KernelLog::errorLine(newPoints == 0 ? 264 : 312, planeCutLogFile, planeCutLogFunction);
            }
        } else if (onPlane == 1) {
            if (newPoints == 0) {
                sendWholeBeside(sideOfMid(lo, hi));
            } else if (newPoints == 1) {
                const int i = cls.onPlaneCorner();
                const QVector3D model = modelPoint(3);
                plan.addSegment(r[i], c[i], planePoint(3, model), model, normal);
                splitIt = true;
            } else {
                KernelLog::errorLine(358, planeCutLogFile, planeCutLogFunction);
                qCDebug(geometryLog) << newPoints;
            }
        } else if (onPlane == 2) {
            const Side side = sideOfMid(lo, hi);
            sendWhole(side);
            const int i = cls.onPlaneEdge();
            const int j = (i + 1) % 3;
            plan.addSegment(r[i], c[i], r[j], c[j], normal);
            addPlaneEdge(i, j, side);
        } else {
            // All three corners within the tolerance of the plane: a face
            // lying flat in it stays with the model; a sliver that only
            // comes that close goes whole to one side, or the cap would lie
            // over it. Its edges bound the cut face where the other side's
            // triangles meet them.
            const bool flat = lo == hi;
            const int facing = flat ? 0 : outward * sliverFacing(r);
            const Side side = flat ? (partSide == below ? above : below)
                              : facing > 0 ? below
                              : facing < 0 ? above
                                           : sideOfMid(lo, hi);
            if (!flat)
                sendWhole(side);
            for (int i = 0; i < 3; ++i) {
                const int j = (i + 1) % 3;
                plan.addSegment(r[i], c[i], r[j], c[j], normal);
                addPlaneEdge(i, j, side);
            }
        }
        if (!splitIt)
            continue;
        int from = 0, to = 0;
        capEdgeAcross(cls, r, height, from, to);
        const QVector3D modelFrom = modelPoint(from), modelTo = modelPoint(to);
        plan.addCapEdge(planePoint(from, modelFrom), modelFrom, from < 3, planePoint(to, modelTo), modelTo, to < 3);
        plan.removals.push_back(ref);
        const int32_t corners[3] = {0, 1, 2};
        triples.clear();
        printerHelper::splitTriangleByCut(corners, cls.onCut, cls.edgeCut, triples);
        for (const auto& t : triples) {
            Tri piece;
            float pieceLo = 1e9f, pieceHi = -1e9f;
            for (int n = 0; n < 3; ++n) {
                const int p = t[size_t(n)];
                piece[size_t(n)] = modelPoint(p);
                pieceLo = std::min(pieceLo, cls.points[p].z());
                pieceHi = std::max(pieceHi, cls.points[p].z());
            }
            // A new point a hair from a corner comes back onto that corner
            // in the model's floats: the piece between them has no area,
            // and the triangle's other pieces cover its edges already.
            if (piece[0] == piece[1] || piece[1] == piece[2] || piece[2] == piece[0])
                continue;
            const Side side = sideOfMid(pieceLo, pieceHi);
            ++(side == below ? plan.below : plan.above);
            (side == partSide ? plan.toPart : plan.keptPieces).push_back(piece);
        }
    }
}

void PlaneCutModel::addCaps_(Plan& plan, const Frame& frame, float height, Model* above,
                             Model* below)
{
    const std::vector<std::pair<int, int>> boundary = plan.capBoundary();
    std::vector<int> exact;
    if (plan.capExact && SectionCapTriangulator().triangulate(plan.capPlanePoints, boundary, exact)) {
        // Counter-clockwise seen from above the plane: the lower part's cap
        // faces up as it is, the upper part's is turned.
        const std::vector<QVector3D>& p = plan.capModelPoints;
        for (size_t i = 0; i + 2 < exact.size(); i += 3) {
            const QVector3D &a = p[size_t(exact[i])], &b = p[size_t(exact[i + 1])], &c = p[size_t(exact[i + 2])];
            below->_m_mesh.addTriangle(a, b, c);
            above->_m_mesh.addTriangle(c, b, a);
        }
        return;
    }
    addGridCaps_(plan, frame, height, above, below);
}

// The caps of a section that is not a set of closed loops with an outline
// round every hole (an open mesh, shells crossing each other): triangulated
// on the grid as the outlines link up.
void PlaneCutModel::addGridCaps_(Plan& plan, const Frame& frame, float height, Model* above,
                                 Model* below)
{
    std::vector<std::vector<QVector2D>> outlines;
    cutSegsToPaths(plan.segs, outlines);
    ContourNesting nesting;
    nesting.build(outlines, true, false, {});
    nesting.removed.assign(outlines.size(), false);
    const int count = int(outlines.size());
    for (int i = 0; i < count; ++i) {
        if (nesting.parent[size_t(i)] == i)
            nesting.markByOperation(i, -1, unionOperation, 0, false);
    }
    std::vector<Vec2i> capPoints;
    std::vector<Vec2i> regionPoints;
    std::vector<int> members;
    for (int i = 0; i < count; ++i) {
        if (nesting.parent[size_t(i)] != i || nesting.removed[size_t(i)])
            continue;
        members.clear();
        nesting.collectKept(i, members);
        std::vector<std::vector<QVector2D>> region;
        for (int m : members)
            region.push_back(outlines[size_t(m)]);
        triangulator->triangulatePaths(region, true);
        triangulator->getTriIntPnts(solidMask, regionPoints);
        capPoints.insert(capPoints.end(), regionPoints.begin(), regionPoints.end());
    }
    std::vector<QVector3D> cap;
    cap.reserve(capPoints.size());
    for (const Vec2i& p : capPoints) {
        const auto known = plan.sectionPoints.find(printerHelper::intPointKey(p));
        if (known != plan.sectionPoints.end()) {
            cap.push_back(known->second);
            continue;
        }
        const QVector3D onPlane(float(p.x / capScale), float(p.y / capScale), height);
        cap.push_back(rotated(frame.qInverse, onPlane));
    }
    const size_t n = cap.size() - cap.size() % 3;
    // The triangulation runs counter-clockwise seen from above the plane:
    // the lower part's cap faces up as it is, the upper part's is turned.
    for (size_t i = n; i >= 3; i -= 3)
        above->_m_mesh.addTriangle(cap[i - 1], cap[i - 2], cap[i - 3]);
    for (size_t i = 0; i + 2 < n; i += 3)
        below->_m_mesh.addTriangle(cap[i], cap[i + 1], cap[i + 2]);
    closeCapSlivers(above->_m_mesh, frame.q, height);
    closeCapSlivers(below->_m_mesh, frame.q, height);
}
