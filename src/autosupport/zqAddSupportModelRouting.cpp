// The second routing pass: pillars standing on the model are grouped by
// height with the main pillars beside them, hung on their row neighbours
// where they stand in rows (their own feet are then withdrawn) and braced.

#include "autosupport/zqAddSupport.h"

#include "autosupport/AddSupportCtx.h"
#include "autosupport/MainSupTreeData.h"
#include "autosupport/PillarGraph.h"
#include "support/MinSpanningTree.h"
#include "support/SupportPara.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace {

// Joins pillars that landed on the model to their neighbours, so that some can do without a foot
// of their own. routeModelPillars forms groups of pillars overlapping in height, walks straight
// rows in each to hang middle pillars on both sides by struts, writes the result back to points
// and plans, and then braces the remaining pillars along a spanning tree. Group entries index
// mains or onModel, whose entries in turn index the tree items or the points.
enum SpanKind : uint8_t { MainSpan = 2, ModelSpan = 4, HungSpan = 5 };

// index refers to ctx->pointTreeItems for a main pillar and to points for one on the model.
struct PillarSpan
{
    int index;
    float topZ;
    float bottomZ;
    uint8_t kind;
};

// index refers to mains or onModel, not to points. lowZ starts at the top and sinks to the lowest
// strut that meets the pillar, so that braces begin below it.
struct PillarGroupEntry
{
    int index;
    uint8_t kind;
    float topZ;
    float bottomZ;
    float lowZ;
    QVector2D pos;
};

// Lowest top first. The walk over mains from the back depends on this order to stop early.
void sortByTop(std::vector<PillarSpan>& list)
{
    std::stable_sort(list.begin(), list.end(), [](const PillarSpan& a, const PillarSpan& b) { return a.topZ < b.topZ; });
}

} // namespace

bool zqAddSupport::routeModelPillars(Points& points, Plans& plans, FootPlans& footPlans)
{
    const SupportPara* para = SupportPara::getInstance();
    const float D = float(para->supportMiddleDiameter);
    const float L = float(para->supportTipLength);
    const float minLength = D + L;
    const float maxDrop = 2.5f * (D + L);
    const float R = float(6.0 * D);
    // Free height kept above a pillar's lower end, at least 0.1: a connection height of 1.5 with a
    // tip length of 2 would give -0.5 and becomes 0.1.
    const float jointGap = float(std::max(0.1, para->supportConnMinHeight - para->supportTipLength));
    const float T = float(para->raftShape != QLatin1String("None") ? para->raftThickness : para->supportBottomThickness);
    float braceFloor = ctx->baseZ + D;
    braceFloor = braceFloor + T;
    braceFloor = braceFloor + jointGap;

    std::vector<PillarSpan> mains;
    for (int i = 0; i < int(ctx->pointTreeItems.size()); ++i) {
        const auto* r = static_cast<const MainSupTreeData*>(ctx->pointTreeItems[size_t(i)]);
        if (r->state == PillarStanding)
            mains.push_back({i, r->topZ, ctx->baseZ, MainSpan});
    }
    sortByTop(mains);
    std::vector<PillarSpan> onModel;
    for (int i = 0; i < int(points.size()); ++i) {
        const AutoSupPnt& p = points[size_t(i)];
        if (p.state == SupPntLanded && !p.smallPillar)
            onModel.push_back({i, p.tipEnd.z(), p.foot.z(), ModelSpan});
    }
    sortByTop(onModel);
    // Both flags outlast a single group: grouped puts a pillar into one group at most, anchored
    // marks one that carries a neighbour and must keep its foot.
    std::vector<bool> grouped(onModel.size(), false), anchored(onModel.size(), false);

    for (size_t k = 0; k < onModel.size(); ++k) {
        const PillarSpan F = onModel[k];
        if (grouped[k] || F.kind != ModelSpan || F.topZ - F.bottomZ < minLength)
            continue;
        const float refZ = std::max(F.bottomZ, F.topZ - maxDrop);
        std::vector<PillarGroupEntry> group;
        // Main pillars are not marked as grouped and may serve several groups. They go in first,
        // which the removal of hung entries below relies on.
        for (size_t j = mains.size(); j-- > 0 && mains[j].topZ > refZ;) {
            const auto* r = static_cast<const MainSupTreeData*>(ctx->pointTreeItems[size_t(mains[j].index)]);
            group.push_back({int(j), MainSpan, mains[j].topZ, mains[j].bottomZ, mains[j].topZ, r->pos});
        }
        // Overlap is measured against F alone, so two members need not overlap each other. F
        // itself is added here too.
        for (size_t l = 0; l < onModel.size(); ++l) {
            const PillarSpan& e = onModel[l];
            if (grouped[l] || e.kind != ModelSpan || e.topZ - e.bottomZ < minLength || !(e.topZ > F.bottomZ) ||
                !(F.topZ > e.bottomZ))
                continue;
            grouped[l] = true;
            group.push_back({int(l), ModelSpan, e.topZ, e.bottomZ, e.topZ, points[size_t(e.index)].tipEnd.toVector2D()});
        }

        std::vector<QVector2D> positions;
        for (const PillarGroupEntry& g : group)
            positions.push_back(g.pos);
        PillarGraph graph;
        graph.build(*ctx->triangulator, positions);
        std::unordered_set<uint64_t> used;
        std::vector<std::vector<int>> chains = graph.findStraightChains(R, used);
        for (std::vector<int>& chain : chains) {
            // i is the middle of three neighbours in the row. A row of five starts at 3 and hangs
            // that pillar between 4 and 2.
            int i = int(chain.size()) - 2;
            while (i > 0) {
                PillarGroupEntry& N = group[size_t(chain[size_t(i + 1)])];
                PillarGroupEntry& O = group[size_t(chain[size_t(i)])];
                PillarGroupEntry& P = group[size_t(chain[size_t(i - 1)])];
                if (N.kind != MainSpan && N.kind != ModelSpan) {
                    i -= 1;
                    continue;
                }
                if (O.kind != ModelSpan) {
                    i -= 2;
                    continue;
                }
                if (anchored[size_t(O.index)]) {
                    i -= 1;
                    continue;
                }
                if (P.kind != MainSpan && P.kind != ModelSpan) {
                    // P is already hung, so it can be neither the middle nor the far neighbour of
                    // the next one; the first middle clear of it is three places on.
                    i -= 3;
                    continue;
                }
                const float dP = (O.pos - P.pos).length();
                if (dP > R) {
                    // The same distance would separate the next middle from its neighbour, so that
                    // one is skipped too.
                    i -= 2;
                    continue;
                }
                const float dN = (O.pos - N.pos).length();
                if (dN > R) {
                    i -= 1;
                    continue;
                }
                // Struts drop at 45 degrees, as far down as they go sideways. With L = 2, D = 1
                // and a top at 20, the joint lies at 17.4 and a neighbour 4 away is met at 13.4.
                const float jointZ = float(double(O.topZ) - (0.3 * L + 2.0 * D));
                const float zP = jointZ - dP, zN = jointZ - dN;
                const QVector3D joint(O.pos, jointZ), toP(P.pos, zP), toN(N.pos, zN);
                if (O.bottomZ > jointZ || O.topZ - jointZ > maxDrop || !(zP < P.topZ) || !(zP > jointGap + P.bottomZ) ||
                    !(zN < N.topZ) || !(zN > jointGap + N.bottomZ) ||
                    ctx->segmentCollides(joint, toP, ctx->collisionRadius, 1) ||
                    ctx->segmentCollides(joint, toN, ctx->collisionRadius, 1)) {
                    i -= 1;
                    continue;
                }
                // The pillar now ends at the joint. Later rows of this group see the change,
                // because O refers to the group entry.
                O.kind = HungSpan;
                O.bottomZ = jointZ;
                plans.push_back(SupPartPlan::make(SupPartPlan::Strut, joint, toP));
                plans.push_back(SupPartPlan::make(SupPartPlan::Strut, joint, toN));
                plans.push_back(SupPartPlan::ball(joint, 0.5f * D));
                if (P.kind == ModelSpan) {
                    anchored[size_t(P.index)] = true;
                    P.lowZ = std::min(P.lowZ, zP);
                }
                if (N.kind == ModelSpan) {
                    anchored[size_t(N.index)] = true;
                    N.lowZ = std::min(N.lowZ, zN);
                }
                // With the hung pillar gone, P becomes the neighbour N of the next middle, so the
                // pillar just anchored is not itself tried here.
                chain.erase(chain.begin() + i);
                i -= 2;
            }
        }

        for (const PillarGroupEntry& g : group) {
            if (g.kind != HungSpan)
                continue;
            PillarSpan& span = onModel[size_t(g.index)];
            span.kind = HungSpan;
            span.bottomZ = g.bottomZ;
            AutoSupPnt& p = points[size_t(span.index)];
            p.state = SupPntToFoot;
            p.foot.setZ(g.bottomZ);
            // Foot parts are withdrawn by kind and not erased, since erasing would shift the plan
            // indices held for other points.
            auto feet = footPlans.find(span.index);
            if (feet != footPlans.end())
                for (int plan : feet->second)
                    plans[size_t(plan)].kind = SupPartPlan::Withdrawn;
        }
        for (size_t j = group.size(); j-- > 0 && group[j].kind != MainSpan;)
            if (group[j].kind == HungSpan)
                group.erase(group.begin() + long(j));

        // Removing hung pillars has shifted the group's indices, so the graph is built again
        // before the spanning tree uses them.
        positions.clear();
        for (const PillarGroupEntry& g : group)
            positions.push_back(g.pos);
        graph.build(*ctx->triangulator, positions);
        MinSpanningTree& tree = *ctx->spanningTree;
        tree.edges.clear();
        tree.nodeCount = int(group.size());
        for (int a = 0; a < int(graph.neighbours.size()); ++a)
            for (int b : graph.neighbours[size_t(a)])
                if (b >= a)
                    tree.addEdge(a, b, (positions[size_t(a)] - positions[size_t(b)]).lengthSquared());
        std::vector<std::pair<int, int>> edges;
        tree.build(edges);
        const float width = float(para->supportCrossWidth);
        // Gives the stretch of a pillar open to braces: a main pillar from its top to braceFloor,
        // one on the model from below its lowest strut to its own foot.
        auto ends = [&](const PillarGroupEntry& g, QVector3D& upper, QVector3D& lower) {
            if (g.kind == MainSpan) {
                upper = QVector3D(g.pos, g.topZ);
                lower = QVector3D(g.pos, braceFloor);
            } else {
                upper = QVector3D(g.pos, g.lowZ);
                lower = QVector3D(g.pos, g.bottomZ);
            }
        };
        for (const auto& e : edges) {
            const PillarGroupEntry& a = group[size_t(e.first)];
            const PillarGroupEntry& b = group[size_t(e.second)];
            // Pairs of main pillars are left out; this pass braces those with at least one pillar
            // on the model.
            if (a.kind == MainSpan && b.kind == MainSpan)
                continue;
            if (!(width * width >= (a.pos - b.pos).lengthSquared()))
                continue;
            QVector3D ua, la, ub, lb;
            ends(a, ua, la);
            ends(b, ub, lb);
            linkPillars(ua, la, ub, lb, false, plans);
        }
    }
    footPlans.clear();
    return false;
}
