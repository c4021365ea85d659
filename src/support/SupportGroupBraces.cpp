// Cross braces: a zig-zag of slanted pillars between two vertical pillars.
#include "support/SupportGroup.h"

#include <QVector2D>

#include <algorithm>
#include <cmath>

#include "support/SupportEngine.h"
#include "support/SupportPara.h"
#include "support/SupportPart.h"
#include "support/SupportPartType.h"

// Picks one partner pillar by score, then leaves the geometry to buildBraceZigzag. The result is
// the partner, or null when none qualifies. A non-null result does not prove that braces were
// built, since out may still be empty.
SupportPart* SupportGroup::addCrossBraces(const QVector3D& top, const QVector3D& bottom, SupportPart* pillar,
                                          std::vector<SupportPart*>& out)
{
    out.clear();
    if (!pillar)
        return nullptr;
    SupportPart* winner = nullptr;
    double winnerScore = 0.0;
    double winnerDistance = 0.0;
    for (SupportPart* q : qAsConst(parts)) {
        if (q == pillar || q->type != Pillar || selection.contains(q))
            continue;
        // Braces are stored as Pillar parts too, so this test on the horizontal offset keeps
        // slanted ones from being chosen as a partner.
        if (std::fabs(q->start.x() - q->end.x()) + std::fabs(q->start.y() - q->end.y()) > 0.003f)
            continue;
        const double dx = double(top.x()) - q->start.x();
        const double dy = double(top.y()) - q->start.y();
        const double w = dx * dx + dy * dy;
        const double overlap = double(std::min(q->start.z(), top.z())) - std::max(q->end.z(), bottom.z());
        // Shared height counts for the partner, squared distance against it. An overlap of 20 at
        // distance 3 scores 50 - 9 = 41 and beats an overlap of 30 at distance 6, 75 - 36 = 39.
        const double score = overlap * 2.5 - w;
        // Scores can be negative, so the first candidate is taken whatever it scores. On a tie the
        // earlier one stays.
        if (!winner || score > winnerScore) {
            winner = q;
            winnerScore = score;
            winnerDistance = w;
        }
    }
    const double reach = SupportPara::getInstance()->supportCrossWidth;
    if (!winner || winnerDistance > reach * reach)
        return nullptr;
    const float radius[2] = {pillar->sizeStart, winner->sizeStart};
    buildBraceZigzag(top, bottom, winner->start, winner->end, radius, out);
    return winner;
}

void SupportGroup::buildBraceZigzag(const QVector3D& topA, const QVector3D& bottomA, const QVector3D& topB,
                                    const QVector3D& bottomB, const float radius[2], std::vector<SupportPart*>& out)
{
    out.clear();
    const SupportPara* para = SupportPara::getInstance();
    const float d = float(para->supportMiddleDiameter);
    const float collisionRadius = 1.2f * std::max(radius[0], radius[1]);
    const float braceRadius = std::min(radius[0], radius[1]);
    const QVector2D a = topA.toVector2D();
    const QVector2D b = topB.toVector2D();
    const bool cross = std::fabs(a.x() - b.x()) + std::fabs(a.y() - b.y()) > 5.0f * d;
    // Each brace drops by its horizontal run: 45 degrees.
    const float h = a.distanceToPoint(b);
    const float floorLow = std::max(bottomA.z(), bottomB.z()) + d;
    const float floor = floorLow + float(std::max(1.0, para->supportConnMinHeight));
    // Narrow pairs get a vertical pause between braces, which shrinks to zero once h reaches 6.75
    // d. With d = 1 and h = 4 the gap is 5.5, so each round comes down 9.5.
    const float gap = std::max(0.0f, 13.5f * d - 2.0f * h);
    // Each round has to come down, or the loop would never end.
    if (!(h + gap > 0.0f) || !std::isfinite(h + gap + floor))
        return;

    // Side 0 starts high: B when its top is the higher one.
    QVector2D side0 = topB.z() > topA.z() ? b : a;
    QVector2D side1 = topB.z() > topA.z() ? a : b;
    auto brace = [&](const QVector2D& from, float fromZ, const QVector2D& to, float toZ) {
        const QVector3D s(from, fromZ);
        const QVector3D e(to, toZ);
        // A colliding brace is left out while the zig-zag carries on below it. The test uses 1.2
        // times the thicker radius, though the brace gets the thinner one. Without an engine
        // nothing is tested.
        if (engine && engine->segmentCollides(s, e, collisionRadius))
            return;
        if (SupportPart* part = addPart(Pillar, s, e, true, braceRadius, braceRadius))
            out.push_back(part);
    };
    float f = std::min(topA.z(), topB.z()) - 0.15f;
    float g = f - h;
    float lastG = f;
    while (g > floor) {
        brace(side0, f, side1, g);
        if (cross)
            brace(side0, g, side1, f);
        lastG = g;
        f = g - gap;
        g = f - h;
        // The next brace starts on the pillar where this one ended.
        std::swap(side0, side1);
    }
    float j = lastG;
    float i = j - h;
    if (j - h / 2.0f <= floor)
        return;
    // Only a gap can leave this much room. The last brace is then lowered until its middle lies at
    // floor: with floor 4 and h 4 it runs from 6 to 2.
    if (i > floor) {
        i = floor - h / 2.0f;
        j = i + h;
    }
    if (i <= floorLow)
        return;
    brace(side0, j, side1, i);
    if (cross)
        brace(side0, i, side1, j);
}
