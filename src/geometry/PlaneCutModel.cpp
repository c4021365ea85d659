#include "geometry/PlaneCutModel.h"

#include <QMutexLocker>

#include <algorithm>
#include <array>
#include <unordered_map>
#include <vector>

#include "core/MeshIterator.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "core/printerHelper.h"
#include "core/TriangleStrips.h"
#include "geometry/ContourNesting.h"
#include "geometry/GeometryLog.h"
#include "geometry/GridCoordinate.h"
#include "geometry/KernelLog.h"
#include "geometry/PlaneCutSeg.h"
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

} // namespace

// What one model's cut would do, gathered before anything is changed so
// that a cut separating nothing leaves the model untouched.
struct PlaneCutModel::Plan
{
    std::vector<TriangleRef> removals;
    std::vector<Tri> toPart;
    std::vector<Tri> keptPieces;
    std::vector<PlaneCutSeg> segs;
    // Section points by their cell of the caps' triangulation grid, with
    // the model point the pieces beside the cut use there: caps take these
    // so that they share the pieces' vertices exactly and close the parts.
    std::unordered_map<uint64_t, QVector3D> sectionPoints;
    int below = 0;
    int above = 0;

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
};

PlaneCutModel::PlaneCutModel() : triangulator(std::make_unique<Triangulate>(capScale, false)) {}

PlaneCutModel::~PlaneCutModel() = default;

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

    Plan plan;
    planCut_(k, frame, height, partGetsBelow, plan);
    if (plan.below == 0 || plan.above == 0) {
        lock.unlock();
        if (keepInput) {
            SupportSetPort* supports = SupportSetPort::instance();
            supports->deleteSupportGroup(supports->getSupportGroup(k->_m_id));
            delete k;
        }
        return;
    }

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
    part->saveLoadedSize();
    lock.unlock();
    ModelSet::getInstance()->addModel(part);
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
        if (height > hi) {
            sendWhole(below);
            continue;
        }
        if (height < lo) {
            sendWhole(above);
            continue;
        }
        cls.classify(r, height);
        const int onPlane = cls.onPlaneCount;
        const int newPoints = cls.newPointCount;
        const QVector3D normal = QVector3D::normal(r[0], r[1], r[2]);
        bool splitIt = false;
        if (onPlane == 0) {
            if (newPoints == 2) {
                QVector3D a, b;
                cls.consecutiveEdgePoints(a, b);
                plan.addSegment(a, back(a), b, back(b), normal);
                splitIt = true;
            } else {
                KernelLog::errorLine(newPoints == 0 ? 264 : 312, planeCutLogFile, planeCutLogFunction);
            }
        } else if (onPlane == 1) {
            if (newPoints == 0) {
                sendWhole(sideOfMid(lo, hi));
            } else if (newPoints == 1) {
                const int i = cls.onPlaneCorner();
                plan.addSegment(r[i], c[i], cls.points[3], back(cls.points[3]), normal);
                splitIt = true;
            } else {
                KernelLog::errorLine(358, planeCutLogFile, planeCutLogFunction);
                qCDebug(geometryLog) << newPoints;
            }
        } else if (onPlane == 2) {
            sendWhole(sideOfMid(lo, hi));
            const int i = cls.onPlaneEdge();
            const int j = (i + 1) % 3;
            plan.addSegment(r[i], c[i], r[j], c[j], normal);
        } else {
            for (int i = 0; i < 3; ++i) {
                const int j = (i + 1) % 3;
                plan.addSegment(r[i], c[i], r[j], c[j], normal);
            }
        }
        if (!splitIt)
            continue;
        plan.removals.push_back(ref);
        const int32_t corners[3] = {0, 1, 2};
        triples.clear();
        printerHelper::splitTriangleByCut(corners, cls.onCut, cls.edgeCut, triples);
        for (const auto& t : triples) {
            Tri piece;
            float pieceLo = 1e9f, pieceHi = -1e9f;
            for (int n = 0; n < 3; ++n) {
                const int p = t[size_t(n)];
                piece[size_t(n)] = p < 3 ? c[p] : back(cls.points[p]);
                pieceLo = std::min(pieceLo, cls.points[p].z());
                pieceHi = std::max(pieceHi, cls.points[p].z());
            }
            const Side side = sideOfMid(pieceLo, pieceHi);
            ++(side == below ? plan.below : plan.above);
            (side == partSide ? plan.toPart : plan.keptPieces).push_back(piece);
        }
    }
}

void PlaneCutModel::addCaps_(Plan& plan, const Frame& frame, float height, Model* above,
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
}
