#include <algorithm>
#include <functional>

#include "core/printerHelper.h"
#include "dental/GenTeethLineJob.h"
#include "geometry/QuadTreeBase.h"
#include "support/MinSpanningTree.h"

using printerHelper::nearlyEqual3f;
using printerHelper::squaredDistance3f;

namespace {

// Branch paths whose ends lie this close are loops round a spine and add
// nothing; ends this close also join paths of one region.
constexpr float endJoinDistance = 1.0f;

void link(QHash<int, QSet<int>>& graph, int a, int b)
{
    graph[a].insert(b);
    graph[b].insert(a);
}

} // namespace

void GenTeethLineJob::linkNearCandiPnts_(int first, float radius, Graph& graph)
{
    graph.clear();
    for (size_t i = size_t(first); i < candiPnts.size(); ++i) {
        GenTeethLineCandiPnt* p = candiPnts[i];
        Box2f box;
        box.setFromPnt(p->pnt);
        box.expand(radius);
        candiTree->search(box);
        for (QuadTreeDataBase* item : candiTree->searchResult()) {
            auto* q = static_cast<GenTeethLineCandiPnt*>(item);
            if (q != p && nearlyEqual3f(p->pnt, q->pnt, radius))
                link(graph, p->id, q->id);
        }
    }
}

void GenTeethLineJob::extractLongestPaths_(const Graph& graph, std::vector<std::vector<int>>& paths, ExtractMode mode,
                                           Graph& branchGraph)
{
    const int count = int(candiPnts.size());
    const size_t vertexTotal = candiPnts.size();
    std::vector<char> visited(vertexTotal, 0);
    std::vector<std::vector<int>> adjacency(vertexTotal);
    std::vector<int> height(vertexTotal, 0), farEnd(vertexTotal, 0);
    std::vector<std::pair<int, int>> treeEdges;
    for (auto key = graph.constBegin(); key != graph.constEnd(); ++key) {
        const int start = key.key();
        if (visited[size_t(start)])
            continue;
        std::vector<int> component{start};
        visited[size_t(start)] = 1;
        treeEdges.clear();
        for (size_t c = 0; c < component.size(); ++c) {
            const int w = component[c];
            for (int d : graph.value(w))
                if (!visited[size_t(d)]) {
                    visited[size_t(d)] = 1;
                    component.push_back(d);
                    if (mode == ExtractMode::tree)
                        treeEdges.emplace_back(w, d);
                }
        }
        if (component.size() < 2)
            continue;
        if (mode == ExtractMode::spanning) {
            mst->nodeCount = count;
            mst->edges.clear();
            for (int w : component)
                for (int d : graph.value(w))
                    if (w < d)
                        mst->addEdge(w, d, float(squaredDistance3f(candiPnts[size_t(w)]->pnt, candiPnts[size_t(d)]->pnt)));
            mst->build(treeEdges);
        }
        for (int v : component) {
            adjacency[size_t(v)].clear();
            height[size_t(v)] = 0;
            farEnd[size_t(v)] = v;
        }
        for (const auto& e : treeEdges) {
            adjacency[size_t(e.first)].push_back(e.second);
            adjacency[size_t(e.second)].push_back(e.first);
        }

        // The longest chain of the tree, by one post-order pass.
        int bestLength = -1, endA = -1, endB = -1;
        struct Frame
        {
            int vertex, parent;
            size_t cursor;
        };
        std::vector<Frame> stack{{component.front(), -1, 0}};
        while (!stack.empty()) {
            Frame& top = stack.back();
            const std::vector<int>& adj = adjacency[size_t(top.vertex)];
            if (top.cursor < adj.size()) {
                const int child = adj[top.cursor++];
                if (child != top.parent)
                    stack.push_back({child, top.vertex, 0});
                continue;
            }
            const int v = top.vertex, parent = top.parent;
            stack.pop_back();
            int slotA = -1, slotB = -1, hA = -1, hB = -1;
            for (int child : adj) {
                if (child == parent)
                    continue;
                const int hc = height[size_t(child)];
                if (hB <= hA) {
                    if (hc > hB) {
                        hB = hc;
                        slotB = child;
                    }
                } else if (hc > hA) {
                    hA = hc;
                    slotA = child;
                }
            }
            if (slotA < 0 && slotB < 0)
                continue;
            if (slotA >= 0 && slotB >= 0 && hA + hB + 2 > bestLength) {
                bestLength = hA + hB + 2;
                endA = farEnd[size_t(slotA)];
                endB = farEnd[size_t(slotB)];
            }
            const int higher = hA >= hB ? slotA : slotB;
            height[size_t(v)] = height[size_t(higher)] + 1;
            farEnd[size_t(v)] = farEnd[size_t(higher)];
            if (height[size_t(v)] > bestLength) {
                bestLength = height[size_t(v)];
                endA = v;
                endB = farEnd[size_t(v)];
            }
        }
        if (endA < 0)
            continue;

        // The chain itself: a depth-first walk from one end to the other.
        std::vector<int> path{endA};
        std::vector<int> parents{-1};
        std::vector<size_t> cursors{0};
        while (!path.empty() && path.back() != endB) {
            const int v = path.back();
            const std::vector<int>& adj = adjacency[size_t(v)];
            if (cursors.back() < adj.size()) {
                const int next = adj[cursors.back()++];
                if (next != parents.back()) {
                    path.push_back(next);
                    parents.push_back(v);
                    cursors.push_back(0);
                }
            } else {
                path.pop_back();
                parents.pop_back();
                cursors.pop_back();
            }
        }
        if (path.empty())
            continue;
        if (mode == ExtractMode::spanning) {
            const auto removeLast = [&](int from, int to) {
                std::vector<int>& adj = adjacency[size_t(from)];
                const auto found = std::find(adj.rbegin(), adj.rend(), to);
                if (found != adj.rend())
                    adj.erase(std::next(found).base());
            };
            for (size_t k = 1; k < path.size(); ++k) {
                removeLast(path[k - 1], path[k]);
                removeLast(path[k], path[k - 1]);
            }
            for (int v : component) {
                QSet<int>& set = branchGraph[v];
                for (int d : adjacency[size_t(v)])
                    set.insert(d);
            }
        }
        paths.push_back(std::move(path));
    }
}

void GenTeethLineJob::appendApartBranches_(const std::vector<std::vector<int>>& branches,
                                           std::vector<std::vector<int>>& paths)
{
    for (const std::vector<int>& branch : branches)
        if (!nearlyEqual3f(candiPnts[size_t(branch.front())]->pnt, candiPnts[size_t(branch.back())]->pnt,
                           endJoinDistance))
            paths.push_back(branch);
}

void GenTeethLineJob::buildEndPnts_(const std::vector<std::vector<int>>& paths)
{
    endTree.reset(new QuadTreeBase(candiBox, 7));
    for (size_t i = 0; i < paths.size(); ++i) {
        const std::vector<int>& path = paths[i];
        int lowest = path.front();
        for (int id : path)
            if (candiPnts[size_t(id)]->pnt.z() < candiPnts[size_t(lowest)]->pnt.z())
                lowest = id;
        const uint8_t region = regionOf_(candiPnts[size_t(lowest)]->pnt);
        for (int id : {path.front(), path.back()}) {
            auto* end = new GenTeethLineEndPnt();
            end->region = region;
            end->candiId = id;
            end->pathIdx = int(i);
            end->pnt = candiPnts[size_t(id)]->pnt;
            endPnts.push_back(end);
            endTree->insert(end, Box2f().setFromPnt(end->pnt));
        }
    }
}

void GenTeethLineJob::connectCandiPnts_()
{
    if (candiPnts.empty())
        return;
    Graph spine, branches;
    std::vector<std::vector<int>> paths, branchPaths;
    linkNearCandiPnts_(0, linkRadius, spine);
    extractLongestPaths_(spine, paths, ExtractMode::spanning, branches);
    spine.clear();
    for (const std::vector<int>& path : paths)
        for (size_t k = 1; k < path.size(); ++k)
            link(spine, path[k - 1], path[k]);
    extractLongestPaths_(branches, branchPaths, ExtractMode::tree, branches);
    branches.clear();
    appendApartBranches_(branchPaths, paths);

    // Paths of one region whose ends meet become one.
    buildEndPnts_(paths);
    for (GenTeethLineEndPnt* e : endPnts) {
        Box2f box;
        box.setFromPnt(e->pnt);
        box.expand(endJoinDistance);
        endTree->search(box);
        for (QuadTreeDataBase* item : endTree->searchResult()) {
            auto* f = static_cast<GenTeethLineEndPnt*>(item);
            if (f->region == e->region && f->pathIdx > e->pathIdx && nearlyEqual3f(e->pnt, f->pnt, endJoinDistance))
                link(spine, e->candiId, f->candiId);
        }
    }
    paths.clear();
    extractLongestPaths_(spine, paths, ExtractMode::spanning, branches);
    branchPaths.clear();
    extractLongestPaths_(branches, branchPaths, ExtractMode::tree, branches);
    appendApartBranches_(branchPaths, paths);

    for (const std::vector<int>& ids : paths) {
        GenTeethLinePath record = makePath_(ids);
        const uint8_t region = classifyPath_(record);
        regionPaths[region].push_back(std::move(record));
    }
}
