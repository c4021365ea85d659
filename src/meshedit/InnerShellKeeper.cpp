#include "meshedit/InnerShellKeeper.h"

#include <QMutexLocker>

#include <algorithm>
#include <cmath>

#include "core/MeshIterator.h"
#include "core/Model.h"

namespace {

// How far a piece may lie from the cavity triangle it was cut from: far above
// the rounding a cut or a move back and forth leaves, far below any wall.
constexpr float onShellTolerance = 1e-3f;
// Grid cells no smaller than this, so that a fine scan does not make a
// grid of millions of cells.
constexpr float smallestCell = 0.05f;

QVector3D sceneOffset(const Model* model)
{
    return model->_m_position + QVector3D(0, 0, model->_m_lift);
}

// Whether p lies on the triangle, within the tolerance off its plane and
// beyond its edges.
bool liesOn(const QVector3D& p, const std::array<QVector3D, 3>& t)
{
    const QVector3D n = QVector3D::crossProduct(t[1] - t[0], t[2] - t[0]);
    const float twiceArea = n.length();
    if (!(twiceArea > 0.0f))
        return false;
    const QVector3D unit = n / twiceArea;
    if (std::fabs(QVector3D::dotProduct(p - t[0], unit)) > onShellTolerance)
        return false;
    for (int i = 0; i < 3; ++i) {
        const QVector3D& a = t[size_t(i)];
        const QVector3D& b = t[size_t((i + 1) % 3)];
        const QVector3D inward = QVector3D::crossProduct(unit, b - a).normalized();
        if (QVector3D::dotProduct(p - a, inward) < -onShellTolerance)
            return false;
    }
    return true;
}

} // namespace

void InnerShellKeeper::note(Model* model)
{
    shell_.clear();
    grid_.clear();
    QMutexLocker lock(&model->_m_mutex);
    const int first = model->_m_innerShellFirst, last = model->_m_innerShellLast;
    if (first < 0 || last < first || last >= model->_m_mesh.elements.size())
        return;
    const QVector3D offset = sceneOffset(model);
    MeshIterator it(&model->_m_mesh);
    Triangle t;
    float extent = 0.0f;
    while (it.nextLiveTriangle(t.data())) {
        const int element = it.currentTriangleRef().element;
        if (element < first || element > last)
            continue;
        for (QVector3D& corner : t)
            corner += offset;
        extent += (t[1] - t[0]).length() + (t[2] - t[1]).length() + (t[0] - t[2]).length();
        shell_.push_back(t);
    }
    if (shell_.empty())
        return;
    cell_ = std::max(smallestCell, extent / float(3 * shell_.size()));
    for (int i = 0; i < int(shell_.size()); ++i)
        addToGrid_(i);
}

InnerShellKeeper::CellKey InnerShellKeeper::cellOf_(const QVector3D& p) const
{
    // 21 bits an axis, centred on zero: a million cells each way.
    constexpr std::int64_t half = std::int64_t(1) << 20, mask = (std::int64_t(1) << 21) - 1;
    CellKey key = 0;
    for (int k = 0; k < 3; ++k) {
        const std::int64_t c = std::int64_t(std::floor(p[k] / cell_)) + half;
        key = (key << 21) | CellKey(c & mask);
    }
    return key;
}

void InnerShellKeeper::addToGrid_(int index)
{
    const Triangle& t = shell_[size_t(index)];
    QVector3D lo = t[0], hi = t[0];
    for (const QVector3D& corner : t)
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], corner[k] - onShellTolerance);
            hi[k] = std::max(hi[k], corner[k] + onShellTolerance);
        }
    for (float x = std::floor(lo.x() / cell_); x <= std::floor(hi.x() / cell_); ++x)
        for (float y = std::floor(lo.y() / cell_); y <= std::floor(hi.y() / cell_); ++y)
            for (float z = std::floor(lo.z() / cell_); z <= std::floor(hi.z() / cell_); ++z)
                grid_[cellOf_(QVector3D(x + 0.5f, y + 0.5f, z + 0.5f) * cell_)].push_back(index);
}

bool InnerShellKeeper::onShell_(const Triangle& t) const
{
    const QVector3D centroid = (t[0] + t[1] + t[2]) / 3.0f;
    const auto found = grid_.find(cellOf_(centroid));
    if (found == grid_.end())
        return false;
    for (int index : found->second)
        if (liesOn(centroid, shell_[size_t(index)]))
            return true;
    return false;
}

void InnerShellKeeper::regroup(Model* model) const
{
    if (shell_.empty())
        return;
    QMutexLocker lock(&model->_m_mutex);
    const QVector3D offset = sceneOffset(model);
    std::vector<Triangle> outside, inside;
    MeshIterator it(&model->_m_mesh);
    Triangle t;
    while (it.nextLiveTriangle(t.data())) {
        const Triangle placed = {t[0] + offset, t[1] + offset, t[2] + offset};
        (onShell_(placed) ? inside : outside).push_back(t);
    }
    ElementMesh& mesh = model->_m_mesh;
    model->clearMesh();
    for (const Triangle& o : outside)
        mesh.addTriangle(o[0], o[1], o[2]);
    model->_m_innerShellFirst = model->_m_innerShellLast = -1;
    if (!inside.empty()) {
        mesh.switchToNewElement();
        model->_m_innerShellFirst = mesh.elements.size() - 1;
        for (const Triangle& i : inside)
            mesh.addTriangle(i[0], i[1], i[2]);
        model->_m_innerShellLast = mesh.elements.size() - 1;
    }
    mesh.finalizeVertices();
    model->setBufferDirty(true);
    model->resetSlicePreprocess(true);
}
