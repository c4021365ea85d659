// Main pillars of an automatic run: pillars standing in nearly straight
// rows are hung on their row neighbours, the rest are braced along a
// minimum spanning tree of their neighbour graph.

#include "autosupport/zqAddSupport.h"

#include "autosupport/AddSupportCtx.h"
#include "autosupport/MainSupTreeData.h"
#include "autosupport/PillarGraph.h"
#include "core/Box2f.h"
#include "geometry/QuadTreeBase.h"
#include "support/MinSpanningTree.h"
#include "support/SupportPara.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace {

// The record is allocated here and handed to the caller, which stores it in the context's item
// list. lowZ starts at the foot and sinks as struts are attached, while topZ keeps the original
// height.
MainSupTreeData* pillarRecord(const AutoSupPnt& p)
{
    auto* r = new MainSupTreeData;
    r->visited = false;
    r->pos = p.tipEnd.toVector2D();
    r->topZ = p.tipEnd.z();
    r->lowZ = p.foot.z();
    r->state = PillarStanding;
    return r;
}

float baseThickness(const SupportPara* para)
{
    return float(para->raftShape != QLatin1String("None") ? para->raftThickness : para->supportBottomThickness);
}

} // namespace

// Turns every point that goes to the base into a record, hangs what it can along straight chains,
// and braces the rest. The order matters: bracing takes only pillars still standing and starts
// below the lowest strut already attached to them.
bool zqAddSupport::routeMainPillars(Points& points, Plans& plans)
{
    const SupportPara* para = SupportPara::getInstance();
    const float D = float(para->supportMiddleDiameter);
    std::vector<QuadTreeDataBase*>& items = ctx->pointTreeItems;
    for (AutoSupPnt& p : points)
        if (p.state == SupPntToBase && !p.detoured) {
            items.push_back(pillarRecord(p));
            p.state = SupPntHandled;
        }
    // The tree is filled between the two loops, so detoured pillars enter the item list but not
    // the tree. They still take part in the chains and the bracing, which read the list.
    if (ctx->pointTree)
        for (QuadTreeDataBase* item : items)
            ctx->pointTree->insert(item, Box2f::fromPoint(static_cast<MainSupTreeData*>(item)->pos));
    for (AutoSupPnt& p : points)
        if (p.state == SupPntToBase && p.detoured) {
            items.push_back(pillarRecord(p));
            p.state = SupPntHandled;
        }

    // The lowest height allowed for a joint. With the plate at 0, D = 1, a base thickness of 0.5
    // and a minimum connection height of 3 it is 1.1 + 0.5 + 3 = 4.6.
    float minJointZ = float(double(ctx->baseZ) + D + 0.1);
    minJointZ = float(double(minJointZ) + baseThickness(para));
    minJointZ = float(double(minJointZ) + para->supportConnMinHeight);
    progress_(0.675f);

    // The graph numbers only standing pillars, so records maps a graph index back to its place in
    // the item list. Both vectors must grow together.
    std::vector<int> records;
    std::vector<QVector2D> positions;
    for (int i = 0; i < int(items.size()); ++i) {
        const auto* r = static_cast<MainSupTreeData*>(items[size_t(i)]);
        if (r->state == PillarStanding) {
            records.push_back(i);
            positions.push_back(r->pos);
        }
    }
    PillarGraph graph;
    graph.build(*ctx->triangulator, positions);
    progress_(0.7f);
    std::unordered_set<uint64_t> used;
    std::vector<std::vector<int>> chains = graph.findStraightChains(9.0f * D, used);
    progress_(0.725f);
    for (std::vector<int>& chain : chains) {
        // The wrapper list is shared by both calls, so pillars removed at the short reach are
        // already gone when the long reach is tried and their neighbours have become adjacent.
        std::vector<std::vector<int>> one{chain};
        hangMiddlePillars_(records, one, 4.0f * D, minJointZ, plans);
        hangMiddlePillars_(records, one, 9.0f * D, minJointZ, plans);
    }
    progress_(0.75f);
    bracePillarTree_(plans);
    return false;
}

// Walks each chain from its end and looks at three neighbours at a time: s, the middle m, and u.
// If m can hang, two struts carry it to s and u and it needs no pillar of its own down to the
// plate.
void zqAddSupport::hangMiddlePillars_(const std::vector<int>& records, std::vector<std::vector<int>>& chains,
                                      float reach, float minJointZ, Plans& plans)
{
    const SupportPara* para = SupportPara::getInstance();
    const double D = para->supportMiddleDiameter;
    const double L = para->supportTipLength;
    auto record = [&](int graphIndex) {
        return static_cast<MainSupTreeData*>(ctx->pointTreeItems[size_t(records[size_t(graphIndex)])]);
    };
    for (std::vector<int>& chain : chains) {
        int i = int(chain.size()) - 2;
        while (i > 0) {
            MainSupTreeData* s = record(chain[size_t(i + 1)]);
            MainSupTreeData* m = record(chain[size_t(i)]);
            MainSupTreeData* u = record(chain[size_t(i - 1)]);
            // Each step skips just the triples that would contain the pillar no longer standing:
            // one step if it is s, two if it is m, three if it is u.
            if (s->state != PillarStanding) {
                i -= 1;
                continue;
            }
            if (m->state != PillarStanding) {
                i -= 2;
                continue;
            }
            if (u->state != PillarStanding) {
                i -= 3;
                continue;
            }
            const float dU = (m->pos - u->pos).length();
            // A gap between m and u that is too wide also spoils the next triple, where the same
            // pair would be m and s, hence two steps. A wide gap towards s affects only this
            // triple, hence one.
            if (dU > reach) {
                i -= 2;
                continue;
            }
            const float dS = (m->pos - s->pos).length();
            if (dS > reach) {
                i -= 1;
                continue;
            }
            // With a tip length of 3, D = 1 and lowZ = 10, the joint lies at 10 - (0.9 + 2) = 7.1.
            // Struts fall at 45 degrees, so a neighbour 2 away is met at 5.1.
            const float jointZ = float(double(m->lowZ) - (0.3 * L + 2.0 * D));
            const float zU = jointZ - dU;
            const float zS = jointZ - dS;
            const QVector3D joint(m->pos.x(), m->pos.y(), jointZ);
            const QVector3D toU(u->pos.x(), u->pos.y(), zU);
            const QVector3D toS(s->pos.x(), s->pos.y(), zS);
            // The joint may not sink too far below the pillar's top, and both struts must meet
            // their neighbours below the top and above the minimum height. The collision tests
            // come last, so they run only when the heights fit.
            if (jointZ < minJointZ || m->topZ - jointZ > 2.5 * (D + L) || !(zU < u->topZ) || !(zS < s->topZ) ||
                !(zU > minJointZ) || !(zS > minJointZ) || ctx->segmentCollides(joint, toU, ctx->collisionRadius, 1) ||
                ctx->segmentCollides(joint, toS, ctx->collisionRadius, 1)) {
                i -= 1;
                continue;
            }
            m->state = PillarHung;
            m->lowZ = jointZ;
            // Taking the minimum keeps lowZ at the lowest attachment when a neighbour carries
            // several struts, so later joints and braces start beneath all of them.
            u->lowZ = std::min(u->lowZ, zU);
            s->lowZ = std::min(s->lowZ, zS);
            plans.push_back(SupPartPlan::make(SupPartPlan::Strut, joint, toU));
            plans.push_back(SupPartPlan::make(SupPartPlan::Strut, joint, toS));
            plans.push_back(SupPartPlan::ball(joint, float(0.5 * D)));
            // After the removal, a step of two makes u the next s. In a chain a b c d e, hanging d
            // leaves a b c e and continues with c, b, a, so c, which now carries d, is not hung in
            // the same pass.
            chain.erase(chain.begin() + i);
            i -= 2;
        }
    }
}

void zqAddSupport::bracePillarTree_(Plans& plans)
{
    const SupportPara* para = SupportPara::getInstance();
    std::vector<MainSupTreeData*> standing;
    std::vector<QVector2D> positions;
    for (QuadTreeDataBase* item : ctx->pointTreeItems) {
        auto* r = static_cast<MainSupTreeData*>(item);
        if (r->state == PillarStanding) {
            standing.push_back(r);
            positions.push_back(r->pos);
        }
    }
    // Hanging has taken pillars out, so the graph is rebuilt from those still standing, and its
    // indices refer to the local list.
    PillarGraph graph;
    graph.build(*ctx->triangulator, positions);
    MinSpanningTree& tree = *ctx->spanningTree;
    // The tree object lives in the context and may hold edges from earlier use, which would mix
    // with the new indices.
    tree.edges.clear();
    tree.nodeCount = int(standing.size());
    // Taking a pair only from its lower index avoids adding it twice. Squared lengths sort like
    // lengths, so they give the same minimum tree without a square root.
    for (int k = 0; k < int(graph.neighbours.size()); ++k)
        for (int m : graph.neighbours[size_t(k)])
            if (m >= k)
                tree.addEdge(k, m, (positions[size_t(k)] - positions[size_t(m)]).lengthSquared());
    std::vector<std::pair<int, int>> edges;
    tree.build(edges);
    const float width = float(para->supportCrossWidth);
    for (const auto& e : edges) {
        const MainSupTreeData* a = standing[size_t(e.first)];
        const MainSupTreeData* b = standing[size_t(e.second)];
        // The width limit is applied after the tree is built, so a long edge is dropped without a
        // replacement and the bracing may fall into separate groups.
        if (!(width * width >= (a->pos - b->pos).lengthSquared()))
            continue;
        linkPillars(QVector3D(a->pos, a->lowZ), QVector3D(a->pos, ctx->baseZ), QVector3D(b->pos, b->lowZ),
                    QVector3D(b->pos, ctx->baseZ), true, plans);
    }
}

// Plans a zigzag of 45 degree struts between two pillars, from just below the lower top downwards,
// changing sides at each bay. Pillars at the same place in plan are left alone, as they have no
// direction between them.
void zqAddSupport::linkPillars(const QVector3D& top1, const QVector3D& bottom1, const QVector3D& top2,
                               const QVector3D& bottom2, bool onBase, Plans& plans)
{
    const SupportPara* para = SupportPara::getInstance();
    const float D = float(para->supportMiddleDiameter);
    const QVector2D p1 = top1.toVector2D(), p2 = top2.toVector2D();
    const QVector2D delta = p2 - p1;
    const float manhattan = std::fabs(delta.x()) + std::fabs(delta.y());
    const float h = delta.length();
    if (!(h > 0.0f))
        return;
    const bool xBraces = manhattan > 5.0f * D;
    // d is the floor for the lowest strut end, and m, which adds the minimum connection height, is
    // the floor for a full bay.
    float d = std::max(bottom1.z(), bottom2.z()) + D;
    if (onBase)
        d += baseThickness(para);
    const float g = onBase ? float(std::max(1.0, para->supportConnMinHeight))
                           : float(std::max(0.1, para->supportConnMinHeight - para->supportTipLength));
    const float m = d + g;
    // Close pillars get a vertical gap between bays. For D = 1 and h = 5 it is 13.5 - 10 = 3.5,
    // and from h = 6.75 on it is zero.
    const float o = std::max(0.0f, 9.0f * 1.5f * D - 2.0f * h);
    float B = std::min(top1.z(), top2.z()) - 0.15f;
    float C = B - h;
    bool startAtTwo = top2.z() > top1.z();
    // A strut that collides is left out on its own; the heights and the change of sides go on as
    // if it had been placed.
    auto strut = [&](bool fromTwo, float upper, float lower) {
        const QVector2D from = fromTwo ? p2 : p1;
        const QVector2D to = fromTwo ? p1 : p2;
        const QVector3D a(from, upper), b(to, lower);
        if (!ctx->segmentCollides(a, b, ctx->collisionRadius, 1))
            plans.push_back(SupPartPlan::make(SupPartPlan::Strut, a, b));
    };
    float E = C, F = B;
    // With B = 29.85, h = 5, a gap of 3.5 and m = 4.5, bays run 29.85 to 24.85, 21.35 to 16.35 and
    // 12.85 to 7.85. E and F then describe a bay directly below the last one without the gap, here
    // 2.85 to 7.85.
    while (m < C) {
        strut(startAtTwo, B, C);
        if (xBraces)
            strut(startAtTwo, C, B);
        B = C - o;
        C = B - h;
        startAtTwo = !startAtTwo;
        E = C + o;
        F = B + o;
    }
    // The closing strut is worth adding only if its middle lies above m: in the same example 7.85
    // - 2.5 = 5.35 is above 4.5.
    if (!(m < F - h / 2.0f))
        return;
    // If even the lower end is above m, the strut is moved down until its middle is at m, but its
    // lower end stays at least 0.1 above d.
    if (m < E) {
        E = std::max(d + 0.1f, m - h / 2.0f);
        F = E + h;
    }
    if (!(d < E))
        return;
    strut(startAtTwo, F, E);
    if (xBraces)
        strut(startAtTwo, E, F);
}
