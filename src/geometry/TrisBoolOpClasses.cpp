// Intersection segments of each pair of crossing triangles, the vertex graph
// of both meshes and the spreading of the outside and inside classes over it.
#include "geometry/TrisBoolOp.h"

#include <QByteArray>

#include <algorithm>
#include <atomic>
#include <memory>
#include <deque>
#include <map>

#include "core/printerHelper.h"
#include "geometry/KernelLog.h"
#include "geometry/ParallelChunks.h"
#include "geometry/ParallelUnionFind.h"
#include "geometry/QuadTreeIntBase.h"
#include "core/ReleaseStorage.h"
#include "geometry/TrisBoolOpEdge.h"
#include "geometry/TrisBoolOpMath.h"
#include "geometry/TrisBoolOpSteps.h"
#include "geometry/TrisBoolOpChunkSearch.h"
#include "geometry/TrisBoolOpTri.h"

namespace {

// Rounds of the neighbourhood check that keeps a vertex next to an opposite
// edge from seeding a class.
constexpr int seedCheckRounds = 3;

} // namespace

// One step of the segments of a pair of crossing triangles, recorded by the
// threads and replayed in the order of a sequential search.
struct TrisBoolOp::PairStep
{
    enum Kind : uint8_t { Segment, MarkVertex, LogSize };
    Kind kind;
    int32_t t;
    int32_t u;
    int32_t a; // first vertex; the point count for LogSize
    int32_t b;
};

bool TrisBoolOp::buildCutSegments_()
{
    TrisBoolOpChunkSearch<PairStep>::run(
        inputTriangleCount_, *grid_, *triangleLeaves_,
        [this](size_t i, auto& query) {
            const TrisBoolOpTri& t = *triangles_[i];
            query.mask = MeshB;
            if (t.mask != MeshA)
                return false;
            triangleBounds_(t, query.range, query.zmin, query.zmax);
            return true;
        },
        [this](size_t i, size_t j, std::vector<PairStep>& steps) {
            const TrisBoolOpTri& t = *triangles_[i];
            const TrisBoolOpTri& u = *triangles_[j];
            Vec3i ct[3], cu[3];
            corners_(t, ct);
            corners_(u, cu);
            if (TrisBoolOpMath::rangesMeet(ct, 3, cu, 3))
                collectPairSegments_(t, u, steps);
        },
        [this](const PairStep& step) { applyPairStep_(step); },
        [this](const PairStep& step) {
            if (step.kind != PairStep::Segment)
                return;
            __builtin_prefetch(triangles_[size_t(step.t)]);
            __builtin_prefetch(triangles_[size_t(step.u)]);
            edgeHash_.prefetch(printerHelper::edgeKey(step.a, step.b));
        });
    triangleLeaves_->clear();
    edgeTriangleMap_.clear();
    settleDisagreeingParts_(buildVertexGraph_());
    table_ = unionTable;
    const bool outsideSeeded = propagateClass_();
    table_ = intersectionTable;
    const bool insideSeeded = propagateClass_();
    classifyPiercedSides_();
    // The graph serves the spreading only; the result's memory peak comes after.
    vertexGraph_.clear();
    releaseStorage(graphEdges_);
    return outsideSeeded || insideSeeded;
}

void TrisBoolOp::collectPairSegments_(const TrisBoolOpTri& t, const TrisBoolOpTri& u,
                                      std::vector<PairStep>& steps) const
{
    bool segmentFound = false;
    std::vector<int> single;
    auto segment = [&](int a, int b) { steps.push_back({PairStep::Segment, t.index, u.index, a, b}); };
    auto readPairs = [&](const TrisBoolOpTri& from, const TrisBoolOpTri& against) {
        for (int k = 0; k < 3; ++k) {
            const int edge = edgeIndex(from.v[k], from.v[(k + 1) % 3]);
            const auto it = edgeTriangleMap_.find(printerHelper::packIntPairUnsigned(edge, against.index));
            if (edge < 0 || it == edgeTriangleMap_.end())
                continue;
            const std::vector<int>& points = it->second;
            if (points.size() >= 2) {
                if (points.size() > 2)
                    steps.push_back({PairStep::LogSize, t.index, u.index, int32_t(points.size()), 0});
                segment(points[0], points[1]);
                segmentFound = true;
            } else if (!segmentFound && std::find(single.begin(), single.end(), points[0]) == single.end()) {
                single.push_back(points[0]);
            }
        }
    };
    readPairs(t, u);
    readPairs(u, t);
    if (segmentFound || single.size() < 2)
        return;
    if (single.size() == 2) {
        segment(single[0], single[1]);
        return;
    }
    for (int v : single)
        steps.push_back({PairStep::MarkVertex, t.index, u.index, v, 0});
    for (size_t a = 0; a < single.size(); ++a)
        for (size_t b = a + 1; b < single.size(); ++b)
            segment(single[a], single[b]);
}

void TrisBoolOp::applyPairStep_(const PairStep& step)
{
    switch (step.kind) {
    case PairStep::Segment:
        addSegment_(*triangles_[size_t(step.t)], *triangles_[size_t(step.u)], step.a, step.b);
        break;
    case PairStep::MarkVertex:
        vertexMasks_[size_t(step.a)] = BothMeshes;
        break;
    case PairStep::LogSize:
        KernelLog::message(QByteArray("sz inter : ").append(QByteArray::number(step.a)).constData());
        break;
    }
}

void TrisBoolOp::addSegment_(TrisBoolOpTri& t, TrisBoolOpTri& u, int a, int b)
{
    if (a == b)
        return;
    const int64_t key = printerHelper::edgeKey(a, b);
    t.segments.insert(key);
    u.segments.insert(key);
    addEdge_(a, b, BothMeshes, Unclassified);
}

TrisBoolOpSteps::Step TrisBoolOp::buildVertexGraph_()
{
    vertexGraph_.clear();
    const SideEdgeList sides = sideEdges_(triangles_.size(), [this](size_t i) -> const int* {
        return triangles_[i]->mask != BothMeshes ? triangles_[i]->v : nullptr;
    });
    // Each triangle on the threads; the pierced ones in the triangles' order.
    std::vector<std::vector<uint64_t>> links(ParallelChunks::chunkCount(triangles_.size()));
    std::vector<std::vector<int>> pierced(links.size());
    ParallelChunks::run(triangles_.size(), [&](size_t chunk, size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i)
            if (triangles_[i]->mask != BothMeshes)
                addTriangleToGraph_(*triangles_[i], sides[i], links[chunk], pierced[chunk]);
    });
    for (const std::vector<int>& chunkPierced : pierced)
        piercedTriangles_.insert(piercedTriangles_.end(), chunkPierced.begin(), chunkPierced.end());
    vertexGraph_.build(intVertices_.size(), links);
    releaseStorage(links);
    // Every link gets its edge in the step returned.
    graphEdges_.resize(vertexGraph_.linkCount());
    return TrisBoolOpSteps::chunked(vertexGraph_.vertexCount(), [this](size_t, size_t begin, size_t end) {
        for (size_t v = begin; v < end; ++v) {
            // Those of the next vertex start while these wait for the memory.
            if (v + 1 < end)
                for (uint32_t link = vertexGraph_.firstLink(int(v + 1)); link < vertexGraph_.endLink(int(v + 1)); ++link)
                    edgeHash_.prefetch(printerHelper::edgeKey(int(v + 1), vertexGraph_.neighbourAt(link)));
            for (uint32_t link = vertexGraph_.firstLink(int(v)); link < vertexGraph_.endLink(int(v)); ++link)
                graphEdges_[link] = edgeIndex(int(v), vertexGraph_.neighbourAt(link));
        }
    });
}

void TrisBoolOp::addTriangleToGraph_(TrisBoolOpTri& tri, const SideEdges& sideEdges, std::vector<uint64_t>& links,
                                     std::vector<int>& pierced) const
{
    TrisBoolOpEdge* sides[3];
    bool anySplit = false;
    for (int k = 0; k < 3; ++k) {
        sides[k] = edges_[size_t(sideEdges[size_t(k)])];
        anySplit |= !sides[k]->points.empty();
    }
    auto addSide = [&tri](const TrisBoolOpEdge& side) {
        tri.segments.insert(printerHelper::edgeKey(side.v0, side.v1));
    };
    if (anySplit) {
        // Also without a segment of its own: where the other mesh meets the
        // sides only in points (a crossing that rounds onto a neighbour's, a
        // touching vertex), the whole sides would join the vertices on both
        // sides of those points past the seam, and the triangle written whole
        // would leave T-junctions against the cut neighbours.
        for (TrisBoolOpEdge* side : sides) {
            if (side->points.empty()) {
                addSide(*side);
                continue;
            }
            for (size_t k = 1; k < side->points.size(); ++k)
                if (side->points[k - 1].vertex != side->points[k].vertex)
                    tri.segments.insert(printerHelper::edgeKey(side->points[k - 1].vertex, side->points[k].vertex));
        }
    } else if (tri.segments.empty()) {
        for (TrisBoolOpEdge* side : sides)
            links.push_back(TrisBoolOpVertexGraph::linkBetween(side->v0, side->v1));
        return;
    } else {
        // The other mesh meets this triangle only inside it: its sides get
        // their class from the neighbours, or from where the triangle lies.
        for (TrisBoolOpEdge* side : sides)
            addSide(*side);
        pierced.push_back(tri.index);
    }
    for (int64_t key : tri.segments) {
        int a, b;
        printerHelper::unpackIntPair(key, a, b);
        links.push_back(TrisBoolOpVertexGraph::linkBetween(a, b));
    }
}

bool TrisBoolOp::propagateClass_()
{
    // The spreading sets the kept class only, so whether a vertex touches an
    // edge of the opposite class holds throughout: found on the threads.
    std::vector<char> touches(intVertices_.size(), 0);
    const auto findTouches = TrisBoolOpSteps::chunked(touches.size(), [&](size_t, size_t begin, size_t end) {
        for (size_t v = begin; v < end; ++v) {
            const uint8_t m = vertexMasks_[v];
            if (m == MeshA || m == MeshB)
                touches[v] = touchesOpposite_(int(v), m);
        }
    });
    // The candidate seeds are the vertices of one mesh on its edges of the
    // kept class, and which of them are seeds depends on no other: both are
    // found on the threads, and the seeds listed in the vertices' order.
    std::vector<char> visited(intVertices_.size(), 0);
    const auto findCandidates = TrisBoolOpSteps::chunked(edges_.size(), [&](size_t, size_t begin, size_t end) {
        for (size_t e = begin; e < end; ++e) {
            const TrisBoolOpEdge& edge = *edges_[e];
            const uint8_t m = edge.mask;
            if ((m != MeshA && m != MeshB) || !(edge.classBits & keepClass_(m)))
                continue;
            for (int v : {edge.v0, edge.v1})
                if (vertexMasks_[size_t(v)] == m)
                    __atomic_store_n(&visited[size_t(v)], char(1), __ATOMIC_RELAXED);
        }
    });
    // The parts the spreading joins are set up beside.
    ParallelUnionFind parts(intVertices_.size(), ParallelUnionFind::SetUpLater());
    TrisBoolOpSteps::runTogether({findTouches, findCandidates, TrisBoolOpSteps::setUp(parts)});
    // Each chunk's seeds are told and counted in one step.
    std::vector<char> seed(intVertices_.size(), 0);
    auto seeded = TrisBoolOpSteps::gather(seed.size(), [&seed](size_t v) { return seed[v] != 0; });
    TrisBoolOpSteps::runTogether({seeded.countAfter([&](size_t, size_t begin, size_t end) {
        for (size_t v = begin; v < end; ++v)
            seed[v] = visited[v] && seedAllowed_(int(v), vertexMasks_[v], seedCheckRounds);
    })});
    if (seeded.total() == 0)
        return false;
    std::vector<int> seeds(seeded.total());
    TrisBoolOpSteps::runTogether({seeded.put([&seeds](size_t at, size_t v) { seeds[at] = int(v); })});
    spreadFromSeeds_(seeds, visited, touches, parts);
    return true;
}

template <typename Joins>
TrisBoolOpSteps::Step TrisBoolOp::joinParts_(ParallelUnionFind& parts, const Joins& joins) const
{
    return TrisBoolOpSteps::chunked(intVertices_.size(), [this, &parts, &joins](size_t, size_t begin, size_t end) {
        for (size_t v = begin; v < end; ++v) {
            if (!joins(v))
                continue;
            for (uint32_t link = vertexGraph_.firstLink(int(v)); link < vertexGraph_.endLink(int(v)); ++link) {
                const size_t w = size_t(vertexGraph_.neighbourAt(link));
                if (w > v && vertexMasks_[w] == vertexMasks_[v] && joins(w))
                    parts.unite(uint32_t(v), uint32_t(w));
            }
        }
    });
}

void TrisBoolOp::spreadFromSeeds_(const std::vector<int>& seeds, std::vector<char>& visited,
                                  const std::vector<char>& touches, ParallelUnionFind& parts)
{
    // The spreading goes from a seed to the neighbours of its mesh that touch
    // no edge of the opposite class and were no candidate seed, and on from
    // them: it reaches the parts of that subgraph that hold a seed, whatever
    // the order. The parts are joined on the threads.
    for (int seed : seeds)
        visited[size_t(seed)] = 0;
    auto spreads = [&](size_t v) {
        const uint8_t m = vertexMasks_[v];
        return (m == MeshA || m == MeshB) && !visited[v] && !touches[v];
    };
    TrisBoolOpSteps::runTogether({joinParts_(parts, spreads)});
    std::vector<char> seededPart(intVertices_.size(), 0);
    for (int seed : seeds)
        seededPart[parts.find(uint32_t(seed))] = 1;
    // Every vertex reached gives its kept class to its unclassified edges of
    // its mesh; flagged first, as an edge can be reached from both ends.
    std::unique_ptr<std::atomic<uint8_t>[]> reachedEdges(new std::atomic<uint8_t>[edges_.size()]());
    ParallelChunks::run(intVertices_.size(), [&](size_t, size_t begin, size_t end) {
        for (size_t v = begin; v < end; ++v) {
            if (!spreads(v) || !seededPart[parts.find(uint32_t(v))])
                continue;
            for (uint32_t link = vertexGraph_.firstLink(int(v)); link < vertexGraph_.endLink(int(v)); ++link) {
                const TrisBoolOpEdge& edge = *edges_[size_t(graphEdges_[link])];
                if (edge.classBits == Unclassified && edge.mask == vertexMasks_[v])
                    reachedEdges[size_t(edge.index)].store(1, std::memory_order_relaxed);
            }
        }
    });
    ParallelChunks::run(edges_.size(), [&](size_t, size_t begin, size_t end) {
        for (size_t e = begin; e < end; ++e)
            if (reachedEdges[e].load(std::memory_order_relaxed))
                edges_[e]->classBits = keepClass_(edges_[e]->mask);
    });
}

void TrisBoolOp::classifyPiercedSides_()
{
    for (int index : piercedTriangles_) {
        const TrisBoolOpTri& tri = *triangles_[size_t(index)];
        TrisBoolOpEdge* sides[3];
        bool classified = false;
        for (int k = 0; k < 3; ++k) {
            sides[k] = edges_[size_t(edgeIndex(tri.v[k], tri.v[(k + 1) % 3]))];
            classified |= sides[k]->classBits != Unclassified;
        }
        if (classified)
            continue;
        const Vec3d corner = Vec3d::fromPoint3i(intVertices_[size_t(tri.v[0])]) / scale;
        const uint8_t value = insideOther_(corner, tri.mask) ? Inside : Outside;
        for (TrisBoolOpEdge* side : sides)
            side->classBits = value;
    }
    piercedTriangles_.clear();
}

void TrisBoolOp::settleDisagreeingParts_(const TrisBoolOpSteps::Step& beside)
{
    // The parts: the vertices of one mesh joined by links of the graph; the
    // seam's vertices belong to both meshes and to no part.
    auto ofOneMesh = [this](size_t v) { return vertexMasks_[v] == MeshA || vertexMasks_[v] == MeshB; };
    ParallelUnionFind parts(intVertices_.size());
    TrisBoolOpSteps::runTogether({joinParts_(parts, ofOneMesh), beside});
    // The classes that the crossings gave the sides at each part's border,
    // gathered and later set on the threads: each side is visited once.
    auto forEachBorderSide = [&](const auto& visit) {
        ParallelChunks::run(edges_.size(), [&](size_t, size_t begin, size_t end) {
            for (size_t e = begin; e < end; ++e) {
                TrisBoolOpEdge& edge = *edges_[e];
                const uint8_t m = edge.mask;
                if ((m != MeshA && m != MeshB) || (edge.classBits != Outside && edge.classBits != Inside))
                    continue;
                for (int v : {edge.v0, edge.v1})
                    if (vertexMasks_[size_t(v)] == m)
                        visit(edge, parts.find(uint32_t(v)));
            }
        });
    };
    std::vector<uint8_t> borderClasses(intVertices_.size(), 0);
    forEachBorderSide([&](const TrisBoolOpEdge& edge, uint32_t part) {
        __atomic_fetch_or(&borderClasses[part], edge.classBits, __ATOMIC_RELAXED);
    });
    const auto disagrees = [&](size_t v) {
        return ofOneMesh(v) && borderClasses[parts.find(uint32_t(v))] == (Outside | Inside);
    };
    std::map<uint32_t, std::vector<int>> disagreeing;
    for (int v : TrisBoolOpSteps::itemsInOrder<int>(intVertices_.size(), disagrees))
        disagreeing[parts.find(uint32_t(v))].push_back(v);
    std::vector<uint32_t> ids[2];
    std::vector<std::vector<int>> members[2];
    for (auto& [part, vertices] : disagreeing) {
        const size_t mesh = vertexMasks_[size_t(vertices.front())] - MeshA;
        ids[mesh].push_back(part);
        members[mesh].push_back(std::move(vertices));
    }
    std::map<uint32_t, uint8_t> settled;
    for (size_t mesh = 0; mesh < 2; ++mesh) {
        const std::vector<uint8_t> values = whereLie_(members[mesh], uint8_t(MeshA + mesh));
        for (size_t k = 0; k < ids[mesh].size(); ++k)
            if (values[k] != Unclassified)
                settled[ids[mesh][k]] = values[k];
    }
    if (settled.empty())
        return;
    forEachBorderSide([&](TrisBoolOpEdge& edge, uint32_t part) {
        const auto it = settled.find(part);
        if (it != settled.end())
            edge.classBits = it->second;
    });
}

std::vector<uint8_t> TrisBoolOp::whereLie_(const std::vector<std::vector<int>>& parts, uint8_t mesh) const
{
    // A few vertices spread over each part, all looked up in one pass over
    // the other model.
    constexpr size_t samplesPerPart = 8;
    std::vector<Vec3d> points;
    std::vector<size_t> firstSample{0};
    for (const std::vector<int>& part : parts) {
        const size_t count = std::min(samplesPerPart, part.size());
        for (size_t k = 0; k < count; ++k)
            points.push_back(Vec3d::fromPoint3i(intVertices_[size_t(part[k * part.size() / count])]) / scale);
        firstSample.push_back(points.size());
    }
    const std::vector<WindingSample> samples = points.empty() ? std::vector<WindingSample>() : windingsOfOther_(points, mesh);
    std::vector<uint8_t> values(parts.size(), Unclassified);
    for (size_t p = 0; p < parts.size(); ++p)
        for (size_t k = firstSample[p]; k < firstSample[p + 1]; ++k) {
            if (!samples[k].clear)
                continue;
            const uint8_t value = samples[k].winding != 0 ? Inside : Outside;
            if (values[p] != Unclassified && values[p] != value) {
                values[p] = Unclassified;
                break;
            }
            values[p] = value;
        }
    return values;
}

bool TrisBoolOp::seedAllowed_(int vertex, uint8_t mesh, int rounds) const
{
    std::vector<int> round{vertex};
    std::set<int> entered{vertex};
    for (int r = 0; r < rounds && !round.empty(); ++r) {
        std::vector<int> next;
        for (int v : round) {
            if (touchesOpposite_(v, mesh))
                return false;
            for (int w : vertexGraph_.neighbours(v))
                if (vertexMasks_[size_t(w)] == mesh && entered.insert(w).second)
                    next.push_back(w);
        }
        round.swap(next);
    }
    return true;
}

bool TrisBoolOp::touchesOpposite_(int vertex, uint8_t mesh) const
{
    for (uint32_t link = vertexGraph_.firstLink(vertex); link < vertexGraph_.endLink(vertex); ++link)
        if (edges_[size_t(graphEdges_[link])]->classBits == oppositeClass_(mesh))
            return true;
    return false;
}
