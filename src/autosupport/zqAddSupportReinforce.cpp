// Single placements, and the post pass of an enhanced run that gives every
// tall pillar with a long unbranched stretch one extra support beside it.

#include "autosupport/zqAddSupport.h"

#include "autosupport/AddSupportCtx.h"
#include "autosupport/DetermineSupPnt.h"
#include "autosupport/SingleSupportPlacer.h"
#include "autosupport/SymmetrySupportOp.h"
#include "core/Model.h"
#include "core/SupportSetPort.h"
#include "support/SupportGroup.h"
#include "support/SupportPara.h"
#include "support/SupportPart.h"
#include "support/SupportPartType.h"

#include <QMutexLocker>

#include <algorithm>
#include <cmath>

namespace {

// This limit is used twice: a pillar shorter than 20 is skipped at once, and a taller one also
// needs a free stretch of strictly more than 20.
const float minReinforcedHeight = 20.0f;

// Positive when b lies counter-clockwise of a by less than a half turn, negative when clockwise,
// zero when the two are parallel or opposite.
float cross2(const QVector2D& a, const QVector2D& b)
{
    return a.x() * b.y() - a.y() * b.x();
}

QVector2D turned(const QVector2D& d, double degrees)
{
    const double r = degrees * 3.141592653589793 / 180.0;
    const float c = float(std::cos(r)), s = float(std::sin(r));
    return QVector2D(c * d.x() - s * d.y(), s * d.x() + c * d.y());
}

// Grows with the counter-clockwise angle from (1, 0); a full turn is 4.
float pseudoAngle(const QVector2D& d)
{
    // Expects a unit vector, and the clamp absorbs rounding just beyond 1. Keys run from -1 at (1,
    // 0) through 0 at (0, 1) and 1 at (-1, 0) to 2 at (0, -1), staying below 3. Between quarter
    // turns they are not proportional to the angle, but opposite directions always differ by 2.
    const float dot = std::max(-1.0f, std::min(1.0f, d.x()));
    return cross2(QVector2D(1, 0), d) >= 0.0f ? -dot : dot + 2.0f;
}

// The order of the result is the order of preference, because the caller stops at the first
// direction that works. Branches must be unit vectors; they are taken by value so they can be
// sorted here.
std::vector<QVector2D> candidateDirections(std::vector<QVector2D> branches)
{
    if (branches.empty()) {
        const float k = 0.7071065f;
        return {{1, 0}, {k, k}, {0, 1}, {-k, k}, {-1, 0}, {-k, -k}, {0, -1}, {k, -k}};
    }
    // With one branch, the sides come first, then the directions away from it, and last the two
    // diagonals beside it. For b = (1, 0) the list starts with (0, 1) and (0, -1); b itself is not
    // offered.
    if (branches.size() == 1) {
        const QVector2D b = branches[0];
        const QVector2D left = turned(b, 90.0), right = turned(b, -90.0);
        const QVector2D backLeft = (-b + left).normalized(), backRight = (-b + right).normalized();
        return {left, right, backLeft, backRight, -b, -backRight, -backLeft};
    }
    // Sorting by angle makes list neighbours angular neighbours, so the gap after branch i ends at
    // branch i + 1.
    std::sort(branches.begin(), branches.end(),
              [](const QVector2D& a, const QVector2D& b) { return pseudoAngle(a) < pseudoAngle(b); });
    const int n = int(branches.size());
    std::vector<bool> picked(size_t(n), false);
    std::vector<QVector2D> out;
    for (int pick = 0; pick < 5 && pick < n; ++pick) {
        int best = -1;
        float bestGap = 0.0f;
        for (int i = 0; i < n; ++i) {
            if (picked[size_t(i)])
                continue;
            // The last branch wraps round to the first, which gives a negative difference. For (1,
            // 0) and (0, 1) the keys are -1 and 0, so the gaps are 1 and -1 + 4 = 3.
            float gap = pseudoAngle(branches[size_t((i + 1) % n)]) - pseudoAngle(branches[size_t(i)]);
            if (gap < 0.0f || (n == 1))
                gap += 4.0f;
            if (best < 0 || gap > bestGap) {
                best = i;
                bestGap = gap;
            }
        }
        picked[size_t(best)] = true;
        const QVector2D di = branches[size_t(best)], dn = branches[size_t((best + 1) % n)];
        // A gap of at most 1.65 is less than a half turn, so the sum of its two sides cannot
        // vanish and points into the middle of the gap.
        if (bestGap <= 1.65f) {
            out.push_back((di + dn).normalized());
            continue;
        }
        QVector2D s = di + dn;
        // Opposite branches add up to nearly zero and give no direction to normalize, so a quarter
        // turn from di is used. For (1, 0) and (-1, 0) the two picks yield (0, 1) and (0, -1).
        if (std::fabs(s.x()) + std::fabs(s.y()) < 0.01f) {
            out.push_back(turned(di, 90.0));
            continue;
        }
        // Beyond a half turn the sum points back between the branches and must be reversed. From
        // (0, 1) round to (1, 0) the cross product is -1, so (1, 1) becomes (-1, -1), the true
        // middle of the wide gap.
        if (cross2(di, dn) < 0.0f)
            s = -s;
        s.normalize();
        out.push_back(s);
        out.push_back((s + di).normalized());
        out.push_back((s + dn).normalized());
    }
    return out;
}

} // namespace

bool zqAddSupport::placeSupportAt(const QVector3D& point, const QVector3D& normal, bool interactive, bool force)
{
    if (!model)
        return false;
    ctx->model = model;
    ctx->busy = busy;
    // The group is looked up only while the context has none, so later calls go on using the one
    // already held.
    if (!ctx->group)
        ctx->group = SupportSetPort::instance()->getSupportGroup(model->_m_id);
    ctx->prepared = isPrepared();
    SymmetrySupportOp::getInstance()->applyTo(*ctx);
    // The plate read with the bake when the run started: the GUI thread may
    // move the model meanwhile.
    return SingleSupportPlacer(ctx.get()).place(point, normal, interactive, force, false, ctx->baseZ);
}

// Works in two steps per pillar: read what is attached to it under the group's lock, then, with
// the lock released, try one direction after another until the placer succeeds.
void zqAddSupport::reinforceTallPillars()
{
    SupportGroup* group = ctx->group;
    if (!group)
        return;
    const SupportPara* para = SupportPara::getInstance();
    const float D = float(para->supportMiddleDiameter);
    // Looping over a copy keeps the iteration independent of changes to the group's list, and
    // pillars added during this pass are not reinforced in turn.
    QList<SupportPart*> snapshot;
    {
        QMutexLocker lock(&group->mutex);
        snapshot = group->parts;
    }
    for (SupportPart* pillar : snapshot) {
        bool vertical;
        {
            QMutexLocker lock(&group->mutex);
            vertical = group->isVerticalPillar(pillar);
        }
        if (!vertical || pillar->start.z() - pillar->end.z() < minReinforcedHeight)
            continue;
        const QVector3D top = pillar->start, bottom = pillar->end;
        // Both ends are included so that the stretches below the lowest and above the highest
        // branch count too.
        std::vector<float> heights{bottom.z(), top.z()};
        std::vector<QVector2D> branches;
        bool footFree = true;
        {
            QMutexLocker lock(&group->mutex);
            for (const SupportPart* part : group->parts) {
                // A joint sitting on the pillar's lower end marks the foot as occupied, which
                // later shortens the tip and reorders the candidates.
                if (part->type == Joint && std::fabs(part->start.x() - bottom.x()) <= group->tolerance &&
                    std::fabs(part->start.y() - bottom.y()) <= group->tolerance &&
                    std::fabs(part->start.z() - bottom.z()) <= group->tolerance)
                    footFree = false;
                if (part == pillar || part->type != Pillar || group->isVerticalPillar(part))
                    continue;
                // A slanted pillar may touch this one with either end. The contact must lie
                // strictly between top and bottom, so parts meeting at the ends do not split the
                // stretch.
                for (int end = 0; end < 2; ++end) {
                    const QVector3D at = end ? part->end : part->start;
                    const QVector3D other = end ? part->start : part->end;
                    if (std::fabs(at.x() - top.x()) > 0.003f || std::fabs(at.y() - top.y()) > 0.003f ||
                        !(at.z() > bottom.z() && at.z() < top.z()))
                        continue;
                    heights.push_back(at.z());
                    // The vector is compared before it is normalized, so crossed braces to the
                    // same neighbour count as one branch while both of their heights are kept.
                    const QVector2D dir = other.toVector2D() - at.toVector2D();
                    const bool known = std::any_of(branches.begin(), branches.end(), [&](const QVector2D& b) {
                        return std::fabs(b.x() - dir.x()) <= 0.003f && std::fabs(b.y() - dir.y()) <= 0.003f;
                    });
                    if (!known)
                        branches.push_back(dir);
                }
            }
        }
        std::sort(heights.begin(), heights.end());
        bool longStretch = false;
        // With ends at 0 and 50, branches at 15 and 30 leave stretches of 15, 15 and 20, and the
        // pillar is skipped. A single branch at 15 leaves 35 and qualifies.
        for (size_t i = 1; i < heights.size(); ++i)
            longStretch = longStretch || heights[i] - heights[i - 1] > minReinforcedHeight;
        if (!longStretch)
            continue;
        // These context fields must be set before the placer runs, as it receives nothing else
        // about the pillar; the partner is cleared after the loop.
        ctx->partnerPillar = pillar;
        ctx->partnerFootFree = footFree;
        ctx->tipLength = (footFree ? 3.0 : 2.5) * D;
        for (QVector2D& b : branches)
            b.normalize();
        std::vector<QVector2D> candidates = candidateDirections(branches);
        // With an occupied foot, directions are ranked by how close the zLow of the crossing under
        // the probe is to the pillar's foot. Directions without a crossing drop out, and the
        // stable sort keeps the earlier preference among equals.
        if (!footFree) {
            const float t = float(ctx->tipLength);
            std::vector<std::pair<float, QVector2D>> ranked;
            for (const QVector2D& d : candidates) {
                int cell = -1, index = -1;
                const QVector3D probe(top.x() + 0.7f * t * d.x(), top.y() + 0.7f * t * d.y(), top.z() - 2.0f);
                if (!ctx->determination->locateCrossing(probe, cell, index))
                    continue;
                const float zLow = ctx->determination->grid()->cells[size_t(cell)].crossings[size_t(index)].zLow;
                ranked.push_back({std::fabs(zLow - bottom.z()), d});
            }
            std::stable_sort(ranked.begin(), ranked.end(),
                             [](const auto& a, const auto& b) { return a.first < b.first; });
            candidates.clear();
            for (const auto& r : ranked)
                candidates.push_back(r.second);
        }
        // The contact lies on the pillar's surface, half a diameter from its axis and 2 below its
        // top, with a normal pointing outwards and down at 45 degrees. The first success ends the
        // search.
        const float r = 0.5f * D;
        for (const QVector2D& d : candidates) {
            const QVector3D contact(top.x() + r * d.x(), top.y() + r * d.y(), top.z() - 2.0f);
            if (SingleSupportPlacer(ctx.get()).place(contact, QVector3D(d.x(), d.y(), -1.0f), false, true, false))
                break;
        }
    }
    ctx->partnerPillar = nullptr;
}
