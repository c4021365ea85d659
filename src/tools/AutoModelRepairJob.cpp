#include "tools/AutoModelRepairJob.h"

#include <QMutexLocker>

#include <cmath>

#include "core/ElementMesh.h"
#include "core/MeshTopology.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "core/printerHelper.h"
#include "geometry/Triangulate.h"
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
    buildTopology_(mesh);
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

// MeshTopology::build keeps removed slots; here they must not count, or a
// repaired mesh not yet finalized would show every reversed triangle twice.
void AutoModelRepairJob::buildTopology_(ElementMesh& mesh)
{
    topology->buildLive(&mesh);
    topology->vertexIndex = QHash<VertexKey, int>();
}

std::vector<bool> AutoModelRepairJob::planReversals_() const
{
    const std::vector<TopologyTriangle>& tris = topology->triangles;
    const std::vector<QVector3D>& pos = topology->vertices;
    const size_t count = tris.size();
    std::vector<QVector3D> normals(count);
    for (size_t t = 0; t < count; ++t)
        normals[t] = QVector3D::normal(pos[size_t(tris[t].v[0])], pos[size_t(tris[t].v[1])],
                                       pos[size_t(tris[t].v[2])]);
    topology->clearEdgeMarks();
    std::vector<bool> visited(count, false);
    std::vector<bool> reversed(count, false);
    std::vector<int> groups[2];
    size_t readPos[2] = {0, 0};
    std::vector<int> queue;
    for (size_t seed = 0; seed < count; ++seed) {
        if (visited[seed])
            continue;
        visited[seed] = true;
        for (int g = 0; g < 2; ++g) {
            groups[g].clear();
            readPos[g] = 0;
        }
        int g = 0;
        queue.assign(1, int(seed));
        while (!queue.empty()) {
            groups[g].insert(groups[g].end(), queue.begin(), queue.end());
            queue.clear();
            for (; readPos[g] < groups[g].size(); ++readPos[g]) {
                const int u = groups[g][readPos[g]];
                const QVector3D& nu = normals[size_t(u)];
                // A triangle without area has no side: it passes no verdict on.
                if (nu.isNull())
                    continue;
                const int* v = tris[size_t(u)].v;
                for (int d = 0; d < 3; ++d) {
                    const auto found =
                        topology->edges.find(quint64(printerHelper::edgeKey(v[d], v[(d + 1) % 3])));
                    if (found == topology->edges.end() || found->second->mark)
                        continue;
                    EdgeRecord& edge = *found->second;
                    edge.mark = true;
                    const QVector3D& p = pos[size_t(v[d])];
                    const QVector3D e = pos[size_t(v[(d + 1) % 3])] - p;
                    const QVector3D& a = pos[size_t(v[(d + 2) % 3])];
                    for (size_t j = 0; j < edge.triangles.size(); ++j) {
                        const int w = edge.triangles[j];
                        if (visited[size_t(w)])
                            continue;
                        visited[size_t(w)] = true;
                        const QVector3D& nw = normals[size_t(w)];
                        const QVector3D& b = pos[size_t(edge.opposite[j])];
                        if (nw.isNull() || orientationConsistent(p, e, nu, nw, a, b))
                            groups[g].push_back(w);
                        else
                            queue.push_back(w);
                    }
                }
            }
            g = 1 - g;
        }
        const std::vector<int>& flip = groups[0].size() >= groups[1].size() ? groups[1] : groups[0];
        for (int t : flip)
            reversed[size_t(t)] = true;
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
