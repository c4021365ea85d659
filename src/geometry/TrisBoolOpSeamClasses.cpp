// Classes of small parts of a mesh that the seam encloses, made to agree
// with the other mesh along that seam.
#include "geometry/TrisBoolOp.h"

#include <algorithm>

#include "geometry/TrisBoolOpSteps.h"
#include "geometry/TrisBoolOpEdge.h"
#include "geometry/TrisBoolOpTri.h"

namespace {

// Larger parts are what the spreading of the classes is sure of.
constexpr size_t smallPartLimit = 16;
// Each round flips at least one part that takes out a fault; the limit
// only guards against parts that take turns.
constexpr int reconcileRounds = 8;

} // namespace

bool TrisBoolOp::flippable_(const TrisBoolOpTri& tri) const
{
    return (tri.mask == MeshA || tri.mask == MeshB) && (tri.classValue == Outside || tri.classValue == Inside);
}

int TrisBoolOp::seamEdgeFaults_(const TrisBoolOpEdge& edge) const
{
    // +1 for a kept triangle running from v0 to v1, -1 the other way, by mesh.
    int runs[2][2] = {{0, 0}, {0, 0}};
    int kept = 0, live = 0;
    for (int32_t t : edge.triangles) {
        const TrisBoolOpTri& tri = *triangles_[size_t(t)];
        live += tri.classValue != Replaced;
        bool reversed = false;
        if (!kept_(tri, reversed))
            continue;
        bool fromV0 = false;
        for (int k = 0; k < 3; ++k)
            fromV0 |= tri.v[k] == edge.v0 && tri.v[(k + 1) % 3] == edge.v1;
        const int mesh = tri.mask == MeshB ? 1 : 0;
        ++runs[mesh][fromV0 != reversed ? 0 : 1];
        ++kept;
    }
    const int forward = runs[0][0] + runs[1][0], backward = runs[0][1] + runs[1][1];
    // The border of the part of a mesh that was loaded near the other.
    if (live < 2)
        return 0;
    if (kept == 0 || (kept == 2 && forward == 1 && backward == 1))
        return 0;
    // Both meshes' surfaces touching there, each whole: opened when written.
    const bool touching = kept == 4 && runs[0][0] == 1 && runs[0][1] == 1 && runs[1][0] == 1 && runs[1][1] == 1;
    return touching ? 0 : 1;
}

std::vector<int> TrisBoolOp::smallPart_(int first) const
{
    const uint8_t mesh = triangles_[size_t(first)]->mask;
    const uint8_t partClass = triangles_[size_t(first)]->classValue;
    std::vector<int> part{first};
    for (size_t i = 0; i < part.size(); ++i) {
        const TrisBoolOpTri& tri = *triangles_[size_t(part[i])];
        for (int k = 0; k < 3; ++k) {
            const TrisBoolOpEdge& edge = *edges_[size_t(edgeIndex(tri.v[k], tri.v[(k + 1) % 3]))];
            if (edge.mask != mesh)
                continue;
            for (int32_t t : edge.triangles) {
                const TrisBoolOpTri& next = *triangles_[size_t(t)];
                if (next.mask != mesh || next.classValue != partClass ||
                    std::find(part.begin(), part.end(), t) != part.end())
                    continue;
                if (part.size() == smallPartLimit)
                    return {};
                part.push_back(t);
            }
        }
    }
    return part;
}

std::vector<int> TrisBoolOp::seamEdgesOf_(const std::vector<int>& part) const
{
    std::vector<int> out;
    for (int t : part) {
        const TrisBoolOpTri& tri = *triangles_[size_t(t)];
        for (int k = 0; k < 3; ++k) {
            const int e = edgeIndex(tri.v[k], tri.v[(k + 1) % 3]);
            if (std::find(out.begin(), out.end(), e) == out.end())
                out.push_back(e);
        }
    }
    return out;
}

bool TrisBoolOp::flipIfFewerFaults_(const std::vector<int>& part, std::vector<int>& faulty)
{
    const std::vector<int> sides = seamEdgesOf_(part);
    auto faults = [&] {
        int n = 0;
        for (int e : sides)
            n += seamEdgeFaults_(*edges_[size_t(e)]);
        return n;
    };
    const int before = faults();
    const uint8_t original = triangles_[size_t(part.front())]->classValue;
    const uint8_t flipped = original == Outside ? Inside : Outside;
    for (int t : part)
        triangles_[size_t(t)]->classValue = flipped;
    if (faults() < before) {
        // A side that paired up before may not now; it is looked at again.
        for (int e : sides)
            if (seamEdgeFaults_(*edges_[size_t(e)]) > 0 && std::find(faulty.begin(), faulty.end(), e) == faulty.end())
                faulty.push_back(e);
        return true;
    }
    for (int t : part)
        triangles_[size_t(t)]->classValue = original;
    return false;
}

void TrisBoolOp::reconcileSeamClasses_()
{
    // The seam's faulty edges, found on the threads in the edges' order.
    const auto faultyAt = [this](size_t e) { return edges_[e]->mask == BothMeshes && seamEdgeFaults_(*edges_[e]) > 0; };
    std::vector<int> faulty = TrisBoolOpSteps::itemsInOrder<int>(edges_.size(), faultyAt);
    for (int round = 0; round < reconcileRounds && !faulty.empty(); ++round) {
        bool flipped = false;
        for (size_t i = 0; i < faulty.size(); ++i) {
            const int e = faulty[i];
            if (seamEdgeFaults_(*edges_[size_t(e)]) == 0)
                continue;
            const std::vector<int32_t> around(edges_[size_t(e)]->triangles.begin(), edges_[size_t(e)]->triangles.end());
            for (int32_t t : around) {
                if (!flippable_(*triangles_[size_t(t)]))
                    continue;
                const std::vector<int> part = smallPart_(t);
                if (!part.empty() && flipIfFewerFaults_(part, faulty)) {
                    flipped = true;
                    break;
                }
            }
        }
        if (!flipped)
            break;
        faulty.erase(std::remove_if(faulty.begin(), faulty.end(),
                                    [this](int e) { return seamEdgeFaults_(*edges_[size_t(e)]) == 0; }),
                     faulty.end());
    }
}
