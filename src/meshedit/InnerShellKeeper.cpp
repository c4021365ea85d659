/*
 * Remembers a cavity's triangles by their place in the scene, because element numbers do not
 * survive a mesh rebuild, and finds them again afterwards by position. Noting fills a list and a
 * uniform grid over it; regrouping looks up the centroid of each live triangle in that grid and
 * writes the mesh back with the matches last. Noting must come before the edit clears the mesh,
 * regrouping after the new triangles are in. On request, triangles are also welded into shells, so
 * that a closed inward shell is taken whole once part of it matched. The model is read and changed
 * under its mutex; the keeper's own list and grid have no lock.
 */
#include "meshedit/InnerShellKeeper.h"

#include <QMutexLocker>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_set>

#include "core/MeshIterator.h"
#include "core/Model.h"

namespace {

// Grid cells no smaller than this, so that a fine scan does not make a
// grid of millions of cells.
constexpr float smallestCell = 0.05f;

// Callers hold the model's mutex, as position and lift are read without a lock here.
QVector3D sceneOffset(const Model* model)
{
    return model->_m_position + QVector3D(0, 0, model->_m_lift);
}

// Whether p lies on the triangle, within the tolerance off its plane and
// beyond its edges.
bool liesOn(const QVector3D& p, const std::array<QVector3D, 3>& t, float tolerance)
{
    const QVector3D n = QVector3D::crossProduct(t[1] - t[0], t[2] - t[0]);
    const float twiceArea = n.length();
    // Written as a negation so that a NaN area is refused too; a triangle without area has no
    // plane to measure from.
    if (!(twiceArea > 0.0f))
        return false;
    const QVector3D unit = n / twiceArea;
    if (std::fabs(QVector3D::dotProduct(p - t[0], unit)) > tolerance)
        return false;
    for (int i = 0; i < 3; ++i) {
        const QVector3D& a = t[size_t(i)];
        const QVector3D& b = t[size_t((i + 1) % 3)];
        // This points into the triangle whichever way it is wound, since unit comes from the same
        // winding. For (0,0,0), (4,0,0), (0,3,0) the first side gives (0,1,0): with a tolerance of
        // 0.001 a point at y = -0.0005 passes and one at y = -0.002 fails.
        const QVector3D inward = QVector3D::crossProduct(unit, b - a).normalized();
        if (QVector3D::dotProduct(p - a, inward) < -tolerance)
            return false;
    }
    return true;
}

// The triangles welded by equal corners into edge-connected shells: the
// shell of each, and whether the shell closes in itself facing inward
// (every side run once each way, a negative enclosed volume).
struct WeldedShells
{
    // Indexed like the input. The value is the index of the shell's root triangle, so the numbers
    // have gaps and serve only for comparison.
    std::vector<int> shellOf;
    std::vector<char> inwardClosed;

    explicit WeldedShells(const std::vector<const std::array<QVector3D, 3>*>& triangles);

private:
    int root_(int i);
    std::vector<int> parent_;
};

// Halves the path while climbing: visited entries are pointed at their grandparent, which shortens
// later lookups.
int WeldedShells::root_(int i)
{
    while (parent_[size_t(i)] != i)
        i = parent_[size_t(i)] = parent_[size_t(parent_[size_t(i)])];
    return i;
}

WeldedShells::WeldedShells(const std::vector<const std::array<QVector3D, 3>*>& triangles)
{
    // Equal coordinates, bit for bit, are one corner (0 and -0 apart, which
    // a mesh's welded corners never are).
    using PointKey = std::array<std::uint32_t, 3>;
    struct PointHash
    {
        size_t operator()(const PointKey& k) const
        {
            return size_t((std::uint64_t(k[0]) * 73856093u) ^ (std::uint64_t(k[1]) * 19349663u) ^
                          (std::uint64_t(k[2]) * 83492791u));
        }
    };
    const auto pointKey = [](const QVector3D& p) {
        PointKey key;
        const float c[3] = {p.x(), p.y(), p.z()};
        std::memcpy(key.data(), c, sizeof(c));
        return key;
    };
    std::unordered_map<PointKey, int, PointHash> points;
    points.reserve(triangles.size());
    std::vector<std::array<int, 3>> corners(triangles.size());
    // An unseen corner gets the next free number and a known one keeps its own, since emplace
    // leaves an existing entry alone.
    for (size_t t = 0; t < triangles.size(); ++t)
        for (int k = 0; k < 3; ++k)
            corners[t][size_t(k)] =
                points.emplace(pointKey((*triangles[t])[size_t(k)]), int(points.size())).first->second;
    // Each side as it runs, with the triangles that run it so.
    std::unordered_map<std::uint64_t, std::vector<int>> runs;
    // The order of the ends is kept: 2 to 7 and 7 to 2 are different keys, so a side can be
    // matched with its opposite run.
    const auto sideKey = [](int a, int b) { return (std::uint64_t(std::uint32_t(a)) << 32) | std::uint32_t(b); };
    for (size_t t = 0; t < corners.size(); ++t)
        for (int k = 0; k < 3; ++k)
            runs[sideKey(corners[t][size_t(k)], corners[t][size_t((k + 1) % 3)])].push_back(int(t));
    parent_.resize(triangles.size());
    for (size_t t = 0; t < parent_.size(); ++t)
        parent_[t] = int(t);
    std::vector<char> faulty(triangles.size(), 0);
    // A side is sound when exactly one triangle runs it each way. Two triangles running 2 to 7, or
    // none running 7 to 2, make the side faulty, yet the triangles sharing it are still joined
    // into one shell.
    for (const auto& [key, list] : runs) {
        const auto back = runs.find(sideKey(int(key & 0xffffffffu), int(key >> 32)));
        const bool paired = list.size() == 1 && back != runs.end() && back->second.size() == 1;
        for (int t : list) {
            parent_[size_t(root_(t))] = root_(list.front());
            if (!paired)
                faulty[size_t(t)] = 1;
        }
        // Joining the front triangle is enough, as the rest of the opposite run is joined to it
        // when that key has its turn.
        if (back != runs.end())
            parent_[size_t(root_(back->second.front()))] = root_(list.front());
    }
    shellOf.resize(triangles.size());
    std::unordered_map<int, double> volume;
    std::unordered_map<int, char> closed;
    for (size_t t = 0; t < triangles.size(); ++t) {
        const int shell = shellOf[t] = root_(int(t));
        const std::array<QVector3D, 3>& c = *triangles[t];
        // Six times the signed volume of the tetrahedron to the origin. The sum does not depend on
        // the origin when the shell is closed, so its sign is used below only together with the
        // closed flag.
        volume[shell] += double(QVector3D::dotProduct(c[0], QVector3D::crossProduct(c[1], c[2])));
        // One faulty triangle clears the flag for its whole shell, as emplace sets the 1 only on
        // the first visit.
        closed.emplace(shell, 1).first->second &= char(!faulty[t]);
    }
    inwardClosed.resize(triangles.size());
    for (size_t t = 0; t < triangles.size(); ++t)
        inwardClosed[t] = char(closed[shellOf[t]] && volume[shellOf[t]] < 0.0);
}

} // namespace

InnerShellKeeper::InnerShellKeeper(float tolerance, bool wholeClosedCavities)
    : tolerance_(tolerance), wholeClosedCavities_(wholeClosedCavities)
{
}

void InnerShellKeeper::note(Model* model)
{
    QMutexLocker lock(&model->_m_mutex);
    const int first = model->_m_innerShellFirst, last = model->_m_innerShellLast;
    // No range, a reversed one or one past the last element leaves what was noted earlier as it
    // is.
    if (first < 0 || last < first || last >= model->_m_mesh.elements.size())
        return;
    const QVector3D offset = sceneOffset(model);
    MeshIterator it(&model->_m_mesh);
    Triangle t;
    float extent = 0.0f;
    // Triangles noted earlier count in the mean as well, since the whole grid is rebuilt with the
    // new cell size.
    for (const Triangle& noted : shell_)
        extent += (noted[1] - noted[0]).length() + (noted[2] - noted[1]).length() + (noted[0] - noted[2]).length();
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
    // The mean side length becomes the cell size: a single triangle with sides 3, 4 and 5 has an
    // extent of 12 and gives 12 / 3 = 4.
    cell_ = std::max(smallestCell, extent / float(3 * shell_.size()));
    // Keys depend on cell_, so entries made with the former size could be missed by a lookup.
    grid_.clear();
    for (int i = 0; i < int(shell_.size()); ++i)
        addToGrid_(i);
}

InnerShellKeeper::CellKey InnerShellKeeper::cellOf_(const QVector3D& p) const
{
    // 21 bits an axis, centred on zero: a million cells each way.
    constexpr std::int64_t half = std::int64_t(1) << 20, mask = (std::int64_t(1) << 21) - 1;
    CellKey key = 0;
    for (int k = 0; k < 3; ++k) {
        // Adding half lifts negative cells above zero: cell -1 becomes 1048575, cell 0 becomes
        // 1048576. Cells beyond the range wrap and share a key with others, which only adds
        // candidates for liesOn to turn down.
        const std::int64_t c = std::int64_t(std::floor(p[k] / cell_)) + half;
        key = (key << 21) | CellKey(c & mask);
    }
    return key;
}

// Enters the triangle in the cells its box touches, widened by the tolerance, so that a lookup
// needs just the one cell its point is in.
void InnerShellKeeper::addToGrid_(int index)
{
    const Triangle& t = shell_[size_t(index)];
    QVector3D lo = t[0], hi = t[0];
    for (const QVector3D& corner : t)
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], corner[k] - tolerance_);
            hi[k] = std::max(hi[k], corner[k] + tolerance_);
        }
    // With cells of 4 and a tolerance of 0.001, a triangle from x = 0 to 3 spans -0.001 to 3.001
    // and so cells -1 and 0. Keys are made from the middle of a cell, away from the borders where
    // rounding could tip floor into a neighbour.
    for (float x = std::floor(lo.x() / cell_); x <= std::floor(hi.x() / cell_); ++x)
        for (float y = std::floor(lo.y() / cell_); y <= std::floor(hi.y() / cell_); ++y)
            for (float z = std::floor(lo.z() / cell_); z <= std::floor(hi.z() / cell_); ++z)
                grid_[cellOf_(QVector3D(x + 0.5f, y + 0.5f, z + 0.5f) * cell_)].push_back(index);
}

// Judges by the centroid alone: a piece cut from a noted triangle has its centroid on that
// triangle, while its corners may be shared with an outside wall. Winding plays no part.
bool InnerShellKeeper::onShell_(const Triangle& t) const
{
    const QVector3D centroid = (t[0] + t[1] + t[2]) / 3.0f;
    const auto found = grid_.find(cellOf_(centroid));
    if (found == grid_.end())
        return false;
    for (int index : found->second)
        if (liesOn(centroid, shell_[size_t(index)], tolerance_))
            return true;
    return false;
}

void InnerShellKeeper::takeWholeCavities_(std::vector<Triangle>& inside, std::vector<Triangle>& outside)
{
    std::vector<const Triangle*> all;
    all.reserve(inside.size() + outside.size());
    for (const std::vector<Triangle>* list : {&inside, &outside})
        for (const Triangle& t : *list)
            all.push_back(&t);
    // Inside triangles come first in the list, so number i is inside[i] and insideBefore + i is
    // outside[i].
    const WeldedShells shells(all);
    std::unordered_set<int> cavities;
    // An open or outward-facing shell adds nothing here, so its matched triangles stay inside
    // without the rest of it.
    for (size_t i = 0; i < inside.size(); ++i)
        if (shells.inwardClosed[i])
            cavities.insert(shells.shellOf[i]);
    if (cavities.empty())
        return;
    // Kept because inside grows in the loop below. That growth can also invalidate the pointers in
    // the list, so from here on just the shell numbers are read.
    const size_t insideBefore = inside.size();
    std::vector<Triangle> stays;
    for (size_t i = 0; i < outside.size(); ++i)
        (cavities.count(shells.shellOf[insideBefore + i]) ? inside : stays).push_back(outside[i]);
    outside.swap(stays);
}

void InnerShellKeeper::regroup(Model* model) const
{
    if (shell_.empty())
        return;
    // The block gives the mutex back before the overload locks it again.
    QVector3D offset;
    {
        QMutexLocker lock(&model->_m_mutex);
        offset = sceneOffset(model);
    }
    regroup(model, offset);
}

void InnerShellKeeper::regroup(Model* model, const QVector3D& offset) const
{
    if (shell_.empty())
        return;
    QMutexLocker lock(&model->_m_mutex);
    std::vector<Triangle> outside, inside;
    MeshIterator it(&model->_m_mesh);
    Triangle t;
    while (it.nextLiveTriangle(t.data())) {
        // The test needs scene coordinates, but the triangle is stored in model coordinates
        // because it goes back into the same mesh.
        const Triangle placed = {t[0] + offset, t[1] + offset, t[2] + offset};
        (onShell_(placed) ? inside : outside).push_back(t);
    }
    if (wholeClosedCavities_ && !inside.empty())
        takeWholeCavities_(inside, outside);
    ElementMesh& mesh = model->_m_mesh;
    model->clearMesh();
    for (const Triangle& o : outside)
        mesh.addTriangle(o[0], o[1], o[2]);
    model->_m_innerShellFirst = model->_m_innerShellLast = -1;
    if (!inside.empty()) {
        // A new element starts here so that none holds both kinds, as the range covers whole
        // elements. Its end is read after the adding, to include elements opened on the way.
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
