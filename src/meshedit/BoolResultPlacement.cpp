#include "meshedit/BoolResultPlacement.h"

#include <QMutexLocker>

#include <algorithm>
#include <cmath>

#include "core/GuiRenderLock.h"
#include "core/MeshIterator.h"
#include "core/Model.h"

namespace {

// The boolean writes the corners near the seam on its grid of 0.002 mm.
constexpr float tolerance = 0.002f;
constexpr float cellSize = 4.0f * tolerance;
// Result corners the shift is judged by, and how many of them it must
// bring onto source corners (the others are new corners along the seam).
constexpr int sampleSize = 64;
constexpr int enoughMatches = sampleSize / 4;
// Result corners each tried as the image of every source corner.
constexpr int anchors = 8;
// Of a few other corners, how many a shift must bring home to be counted.
constexpr size_t probeSize = 8;
constexpr int probeMatches = 2;

int cellIndex(float v)
{
    return int(std::floor(v / cellSize));
}

std::vector<QVector3D> liveCorners(Model* model)
{
    std::vector<QVector3D> out;
    QMutexLocker lock(&model->_m_mutex);
    MeshIterator it(&model->_m_mesh);
    QVector3D v[3];
    while (it.nextLiveTriangle(v))
        out.insert(out.end(), v, v + 3);
    return out;
}

QVector3D offsetOf(const Model* model)
{
    return model->_m_position + QVector3D(0, 0, model->_m_lift);
}

} // namespace

BoolResultPlacement::CellKey BoolResultPlacement::cellOf_(int x, int y, int z)
{
    return (CellKey(uint32_t(x)) * 73856093ULL) ^ (CellKey(uint32_t(y)) * 19349663ULL << 1)
           ^ (CellKey(uint32_t(z)) * 83492791ULL << 2);
}

// Each corner once, though most belong to several triangles.
void BoolResultPlacement::addSource_(const QVector3D& p)
{
    std::vector<int>& cell = cells_[cellOf_(cellIndex(p.x()), cellIndex(p.y()), cellIndex(p.z()))];
    for (int i : cell)
        if (sources_[size_t(i)] == p)
            return;
    cell.push_back(int(sources_.size()));
    sources_.push_back(p);
}

void BoolResultPlacement::takeSources(Model* first, Model* second)
{
    sources_.clear();
    cells_.clear();
    for (const QVector3D& p : liveCorners(first))
        addSource_(p);
    // The second model's corners in the first one's frame, as the boolean places them.
    const QVector3D into = offsetOf(second) - offsetOf(first);
    for (const QVector3D& p : liveCorners(second))
        addSource_(p + into);
}

bool BoolResultPlacement::isSourceCorner_(const QVector3D& p) const
{
    for (int x = cellIndex(p.x() - tolerance); x <= cellIndex(p.x() + tolerance); ++x)
        for (int y = cellIndex(p.y() - tolerance); y <= cellIndex(p.y() + tolerance); ++y)
            for (int z = cellIndex(p.z() - tolerance); z <= cellIndex(p.z() + tolerance); ++z) {
                const auto cell = cells_.find(cellOf_(x, y, z));
                if (cell == cells_.end())
                    continue;
                for (int i : cell->second) {
                    const QVector3D d = sources_[size_t(i)] - p;
                    if (std::fabs(d.x()) <= tolerance && std::fabs(d.y()) <= tolerance
                        && std::fabs(d.z()) <= tolerance)
                        return true;
                }
            }
    return false;
}

// Stops counting once the rest could no longer reach `enough`.
int BoolResultPlacement::countMatches_(const std::vector<QVector3D>& sample, const QVector3D& shift,
                                       int enough) const
{
    int matches = 0;
    for (size_t i = 0; i < sample.size(); ++i) {
        if (isSourceCorner_(sample[i] + shift))
            ++matches;
        else if (matches + int(sample.size() - i - 1) < enough)
            return matches;
    }
    return matches;
}

bool BoolResultPlacement::findShift(Model* result, QVector3D& shift) const
{
    const std::vector<QVector3D> corners = liveCorners(result);
    if (corners.empty() || sources_.empty())
        return false;
    std::vector<QVector3D> sample;
    const size_t step = std::max<size_t>(1, corners.size() / sampleSize);
    for (size_t i = 0; i < corners.size() && sample.size() < size_t(sampleSize); i += step)
        sample.push_back(corners[i]);
    // A result corner that is a source corner gives the shift exactly,
    // against the right source corner: of all those pairings, the shift
    // that brings the most sampled corners home. A few corners sift the
    // pairings first.
    int best = 0;
    const size_t anchorStep = std::max<size_t>(1, sample.size() / anchors);
    for (size_t a = 0; a < sample.size(); a += anchorStep) {
        // Spread over the sample, the anchor left out.
        std::vector<QVector3D> probe;
        const size_t probeStep = std::max<size_t>(1, sample.size() / (probeSize + 1));
        for (size_t k = probeStep; k < sample.size() && probe.size() < probeSize; k += probeStep)
            probe.push_back(sample[(a + k) % sample.size()]);
        for (const QVector3D& s : sources_) {
            const QVector3D candidate = s - sample[a];
            const int needed = std::min(probeMatches, int(probe.size()));
            if (countMatches_(probe, candidate, needed) < needed)
                continue;
            const int matches = countMatches_(sample, candidate, best + 1);
            if (matches > best) {
                best = matches;
                shift = candidate;
            }
        }
        if (2 * best >= int(sample.size()))
            break;
    }
    return best >= std::min(enoughMatches, int(sample.size()));
}

bool BoolResultPlacement::restoredPosition(Model* result, QVector3D& position) const
{
    QVector3D shift;
    if (!findShift(result, shift))
        return false;
    QMutexLocker lock(&result->_m_mutex);
    position = result->_m_position;
    position.setX(position.x() + shift.x());
    position.setY(position.y() + shift.y());
    return true;
}

bool BoolResultPlacement::restore(Model* result) const
{
    QVector3D position;
    if (!restoredPosition(result, position))
        return false;
    // The frames draw the model while it moves. The tag runs from the view's
    // press handler, which holds the render mutex already.
    GuiRenderLock frame;
    QMutexLocker lock(&result->_m_mutex);
    result->_m_position = position;
    return true;
}
