#include "tools/AutoModelRepairJob.h"

#include <QMutexLocker>

#include <algorithm>
#include <array>
#include <cmath>

#include "core/ElementMesh.h"
#include "core/MeshTopology.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "core/printerHelper.h"
#include "geometry/Triangulate.h"
#include "tools/AutoModelRepairTopology.h"
#include "core/ViewStatePort.h"

namespace {


// Whether two triangles sharing the edge from P along E face the same way,
// judged from their unit normals and their corners A and B off the edge:
// across a flat or open joint the normals agree, across a sharp fold their
// sum runs along the fold's bisector.
bool orientationConsistent(const QVector3D& p, const QVector3D& e, const QVector3D& n1,
                           const QVector3D& n2, const QVector3D& a, const QVector3D& b)
{
    QVector3D c1 = QVector3D::crossProduct(n1, e);
    if (QVector3D::dotProduct(a - p, c1) < 0)
        c1 = -c1;
    QVector3D c2 = QVector3D::crossProduct(n2, e);
    if (QVector3D::dotProduct(b - p, c2) < 0)
        c2 = -c2;
    if (QVector3D::dotProduct(c1, c2) < 0 && QVector3D::dotProduct(n1, n2) >= 0)
        return true;
    const QVector3D s = (c1 + c2).normalized();
    const QVector3D t = (n1 + n2).normalized();
    return std::fabs(QVector3D::dotProduct(s, t)) > 0.5f;
}

} // namespace

AutoModelRepairJob::AutoModelRepairJob(AutoModelRepairOp* owner, const OperationRecord& r)
    : op(owner),
      record(r),
      topology(std::make_unique<MeshTopology>()),
      triangulator(std::make_unique<Triangulate>(200.0, false))
{
    name = QStringLiteral("autoModelRepairJob");
    reportProgress = true;
}

AutoModelRepairJob::~AutoModelRepairJob() = default;

void AutoModelRepairJob::exec()
{
    emit infoSig(tr("Auto repair..."));
    setProgress(0.2f);
    const int n = record.models.size();
    ModelSet* scene = ModelSet::getInstance();
    for (int i = 0; i < n; ++i) {
        Model* model = record.models.at(i);
        const quint64 serial = i < record.modelSerials.size() ? record.modelSerials.at(i) : 0;
        // The scene may have dropped a model while the job waited.
        if (!scene->contains(model, serial) || model->_m_deleted)
            continue;
        const float from = 0.2f + 0.8f * float(i) / float(n);
        const float to = 0.2f + 0.8f * float(i + 1) / float(n);
        repairModel_(model, from, to);
    }
    currentModel = nullptr;
    outcomeText = closedHoles > 0 ? tr("%n hole(s) closed.", nullptr, closedHoles)
                                  : tr("The selected models have no holes to close.");
    setProgress(1.0f);
}

void AutoModelRepairJob::applyOutcome()
{
    emit ViewStatePort::instance()->updateRequestSig();
}

void AutoModelRepairJob::repairModel_(Model* model, float progressFrom, float progressTo)
{
    currentModel = model;
    QMutexLocker lock(&model->_m_mutex);
    ElementMesh& mesh = model->_m_mesh;
    AutoModelRepairTopology::build(*topology, mesh);
    topology->buildEdgeMap(nullptr, 0, 0);
    // Everything added from here on lands in elements of this edit.
    mesh.switchToNewElement();
    // Decided on the mesh as it is, before the patches, and applied after
    // them; the patches follow the orientation their borders end up with.
    const std::vector<bool> reversed = planReversals_();
    fillHoles_(mesh, reversed);
    setProgress((progressFrom + progressTo) / 2);
    reverseTriangles_(mesh, reversed);
    mesh.backupToSimpleVertex(&model->_m_autoRepairBackups);
    model->setBufferDirty(true);
    model->resetSlicePreprocess(true);
    setProgress(progressTo);
}

// Triangles joined by edges that only two of them share make patches whose
// relative facing is exact: two triangles face alike when they run their
// edge opposite ways. Only between patches, across edges where more than
// two triangles meet and the pairing is unknown, do the normals decide; a
// patch is never split by such a verdict. In every piece the smaller class
// is reversed.
std::vector<bool> AutoModelRepairJob::planReversals_() const
{
    OrientationPlan plan;
    findPatches_(plan);
    joinPatches_(plan);
    return reversalsOf_(plan);
}

const EdgeRecord* AutoModelRepairJob::edgeOf_(int triangle, int side) const
{
    const int* v = topology->triangles[size_t(triangle)].v;
    const auto found = topology->edges.find(quint64(printerHelper::edgeKey(v[side], v[(side + 1) % 3])));
    return found == topology->edges.end() ? nullptr : found->second;
}

void AutoModelRepairJob::findPatches_(OrientationPlan& plan) const
{
    const size_t count = topology->triangles.size();
    plan.patch.assign(count, -1);
    plan.flipped.assign(count, false);
    for (size_t seed = 0; seed < count; ++seed) {
        if (plan.patch[seed] >= 0)
            continue;
        const int id = int(plan.patches.size());
        plan.patches.emplace_back(1, int(seed));
        plan.patch[seed] = id;
        std::vector<int>& members = plan.patches.back();
        for (size_t next = 0; next < members.size(); ++next) {
            const int u = members[next];
            const int* v = topology->triangles[size_t(u)].v;
            for (int d = 0; d < 3; ++d) {
                const EdgeRecord* edge = edgeOf_(u, d);
                if (!edge || edge->triangles.size() != 2)
                    continue;
                const int w = edge->triangles[0] == u ? edge->triangles[1] : edge->triangles[0];
                if (plan.patch[size_t(w)] >= 0)
                    continue;
                plan.patch[size_t(w)] = id;
                // Running the edge the same way, w faces against u.
                plan.flipped[size_t(w)] = plan.flipped[size_t(u)] != runsForward_(w, v[d], v[(d + 1) % 3]);
                members.push_back(w);
            }
        }
    }
}

void AutoModelRepairJob::joinPatches_(OrientationPlan& plan) const
{
    const std::vector<TopologyTriangle>& tris = topology->triangles;
    const std::vector<QVector3D>& pos = topology->vertices;
    auto normalOf = [&](int t) {
        const int* v = tris[size_t(t)].v;
        return QVector3D::normal(pos[size_t(v[0])], pos[size_t(v[1])], pos[size_t(v[2])]);
    };
    plan.patchFlipped.assign(plan.patches.size(), false);
    plan.piece.assign(plan.patches.size(), -1);
    int pieces = 0;
    for (size_t seed = 0; seed < plan.patches.size(); ++seed) {
        if (plan.piece[seed] >= 0)
            continue;
        std::vector<int> queue(1, int(seed));
        plan.piece[seed] = pieces;
        for (size_t next = 0; next < queue.size(); ++next) {
            for (const int u : plan.patches[size_t(queue[next])]) {
                const QVector3D nu = normalOf(u);
                // A triangle without area has no side to judge by.
                if (nu.isNull())
                    continue;
                const int* v = tris[size_t(u)].v;
                for (int d = 0; d < 3; ++d) {
                    const EdgeRecord* edge = edgeOf_(u, d);
                    if (!edge || edge->triangles.size() <= 2)
                        continue;
                    const QVector3D& p = pos[size_t(v[d])];
                    const QVector3D e = pos[size_t(v[(d + 1) % 3])] - p;
                    const QVector3D& a = pos[size_t(v[(d + 2) % 3])];
                    // How u faces against the piece's first triangle.
                    const bool uAgainst = plan.patchFlipped[size_t(queue[next])] != plan.flipped[size_t(u)];
                    for (size_t j = 0; j < edge->triangles.size(); ++j) {
                        const int w = edge->triangles[j];
                        const int other = plan.patch[size_t(w)];
                        if (plan.piece[size_t(other)] >= 0)
                            continue;
                        // Two bodies that meet along the edge, each closed
                        // there on its own, tell nothing of how the other
                        // faces: side by side, the outer faces of both lie
                        // in one plane facing opposite ways.
                        if (closedAlong_(plan, *edge, plan.patch[size_t(u)], v[d], v[(d + 1) % 3])
                            && closedAlong_(plan, *edge, other, v[d], v[(d + 1) % 3]))
                            continue;
                        bool alike = false;
                        if (edge->opposite[j] == v[(d + 2) % 3]) {
                            // A copy of u, lying in its plane where the
                            // normals tell nothing: it faces as u when it
                            // runs their edge the same way.
                            alike = runsForward_(w, v[d], v[(d + 1) % 3]);
                        } else {
                            const QVector3D nw = normalOf(w);
                            alike = nw.isNull() || orientationConsistent(p, e, nu, nw, a, pos[size_t(edge->opposite[j])]);
                        }
                        const bool wAgainst = alike ? uAgainst : !uAgainst;
                        plan.piece[size_t(other)] = pieces;
                        plan.patchFlipped[size_t(other)] = wAgainst != plan.flipped[size_t(w)];
                        queue.push_back(other);
                    }
                }
            }
        }
        ++pieces;
    }
    plan.pieces = pieces;
}

// Whether the patch holds exactly two triangles of the edge, running it
// opposite ways as the patch faces: the patch closes up along the edge.
bool AutoModelRepairJob::closedAlong_(const OrientationPlan& plan, const EdgeRecord& edge, int patch, int from,
                                      int to) const
{
    int forward = 0, backward = 0;
    for (const int t : edge.triangles) {
        if (plan.patch[size_t(t)] != patch)
            continue;
        (runsForward_(t, from, to) != plan.flipped[size_t(t)] ? forward : backward) += 1;
    }
    return forward == 1 && backward == 1;
}

std::vector<bool> AutoModelRepairJob::reversalsOf_(const OrientationPlan& plan) const
{
    const size_t count = plan.patch.size();
    auto facesAgainstSeed = [&plan](size_t t) {
        return plan.flipped[t] != plan.patchFlipped[size_t(plan.patch[t])];
    };
    // Per piece, how many triangles face with its first triangle and how
    // many against it.
    std::vector<std::array<size_t, 2>> classes(size_t(plan.pieces), {0, 0});
    for (size_t t = 0; t < count; ++t)
        ++classes[size_t(plan.piece[size_t(plan.patch[t])])][facesAgainstSeed(t) ? 1 : 0];
    std::vector<bool> reversed(count, false);
    for (size_t t = 0; t < count; ++t) {
        const std::array<size_t, 2>& c = classes[size_t(plan.piece[size_t(plan.patch[t])])];
        const bool flipAgainst = c[0] >= c[1];
        reversed[t] = facesAgainstSeed(t) == flipAgainst;
    }
    return reversed;
}

void AutoModelRepairJob::reverseTriangles_(ElementMesh& mesh, const std::vector<bool>& reversed)
{
    const std::vector<QVector3D>& pos = topology->vertices;
    for (size_t t = 0; t < reversed.size(); ++t) {
        if (!reversed[t])
            continue;
        const TopologyTriangle& tri = topology->triangles[t];
        mesh.removeTriangle(tri.source);
        mesh.addTriangle(pos[size_t(tri.v[2])], pos[size_t(tri.v[1])], pos[size_t(tri.v[0])]);
    }
}
