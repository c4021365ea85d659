// Tips of an automatic run: every point that can be reached from below gets
// a tip and a way down to the plate, straight or through a slanted
// connector to a free column nearby.

#include "autosupport/zqAddSupport.h"

#include "autosupport/AddSupportCtx.h"
#include "autosupport/DetermineSupPnt.h"
#include "support/SupportPara.h"
#include "autosupport/CompassDirections.h"

#include <algorithm>
#include <cmath>

namespace {

bool tipBallWanted()
{
    return SupportPara::getInstance()->supportTouchTipShape != QLatin1String("None");
}

// Tilts dir up to the cone of the maximum connection angle around straight
// down, keeping its heading. A direction with no heading is left as it is.
QVector3D limitDirection(const QVector3D& n, double maxAngle)
{
    // Expects a unit vector. For a limit of 45 degrees c is about 0.707, and the horizontal (1, 0,
    // 0) becomes about (0.707, 0, -0.707).
    const float c = std::cos(float(maxAngle * 3.1416 / 180.0));
    if (!(-n.z() < c))
        return n;
    const float h2 = n.x() * n.x() + n.y() * n.y();
    // A vector pointing straight up has nothing horizontal to scale, and dividing by h2 would
    // fail, so it turns into straight down.
    if (h2 <= 0.0f)
        return QVector3D(0, 0, -1);
    // Scales the horizontal part so that, together with -c, the result has unit length again.
    const float k = std::sqrt((1.0f - c * c) / h2);
    return QVector3D(k * n.x(), k * n.y(), -c);
}

// A free column and its horizontal offset from the contact point. The length orders the candidates
// and also sets how steeply a trial tip leans.
struct DetourCandidate
{
    QVector2D at;
    QVector2D offset;
    float length;
};

} // namespace

// Without a ball the tip starts at the given depth behind the contact, against dir. With one it
// starts at the ball's middle point, and only then are the two optional outputs written.
QVector3D zqAddSupport::tipStart_(const AutoSupPnt& point, const QVector3D& dir, float depth, bool withBall,
                                  QVector3D* ballInner, QVector3D* ballOuter) const
{
    if (!withBall)
        return point.position - depth * dir;
    QVector3D inner, outer, middle;
    ctx->tipBallPoints(point.position, dir, depth, inner, outer, middle);
    if (ballInner)
        *ballInner = inner;
    if (ballOuter)
        *ballOuter = outer;
    return middle;
}

// The radii r0 and r1 count only when own is set. The contact is recorded on the tip, not on the
// ball planned before it.
void zqAddSupport::planTip_(const AutoSupPnt& point, const QVector3D& start, const QVector3D& end, bool withBall,
                            const QVector3D& ballInner, const QVector3D& ballOuter, Plans& plans, bool own, float r0,
                            float r1) const
{
    if (withBall)
        plans.push_back(SupPartPlan::make(SupPartPlan::TipBall, ballInner, ballOuter));
    SupPartPlan tip = own ? SupPartPlan::sized(SupPartPlan::Tip, start, end, r0, r1)
                          : SupPartPlan::make(SupPartPlan::Tip, start, end);
    tip.contact = point.contact();
    plans.push_back(tip);
}

// True means that the point needs no further attempt in this run of placeTips, which is not the
// same as planned. False sends the caller on to the leaning tip.
bool zqAddSupport::placeVerticalTip(int index, Points& points, Plans& plans)
{
    const SupportPara* para = SupportPara::getInstance();
    AutoSupPnt& p = points[size_t(index)];
    const bool ball = tipBallWanted();
    const float depth = std::min(p.halfThickness, float(para->supportTipTouchDepth));
    QVector3D inner, outer;
    const QVector3D s = tipStart_(p, p.direction, depth, ball, &inner, &outer);
    const float tipLength = float(para->supportTipLength);
    // Too little height for a tip ends the matter with true, although nothing is planned and the
    // point keeps its state. With a tip length of 3, a start 3.05 above the plate is rejected
    // because 3.1 is needed.
    if (tipLength + 0.1f > s.z() - ctx->baseZ)
        return true;
    // The start can lie inside the model by up to the touch depth, so the drop begins that far and
    // another 0.3 below it.
    if (ctx->dropHitsModel(QVector3D(s.x(), s.y(), s.z() - float(para->supportTipTouchDepth) - 0.3f), ctx->baseZ))
        return false;
    const QVector3D e(s.x(), s.y(), s.z() - tipLength);
    const float down = float(para->supportTipDownDiameter);
    // Every test comes before the first plan is added, so a failure leaves both the point and the
    // plans unchanged.
    if (ctx->pillarCollides(e, ctx->collisionRadius, ctx->baseZ, false, false, false) ||
        ctx->tipCollides(s, e, 0.6f * down, float(para->supportTipUpDiameter) / down, true, false))
        return false;
    planTip_(p, s, e, ball, inner, outer, plans);
    plans.push_back(SupPartPlan::ball(e, float(0.5 * para->supportMiddleDiameter)));
    p.tipEnd = p.foot = e;
    p.state = SupPntToBase;
    return true;
}

// Returns true only when the run was cancelled. Points that get no tip keep their state, which
// lets supportLeftOverPoints find them later.
bool zqAddSupport::placeTips(Points& points, Plans& plans)
{
    const SupportPara* para = SupportPara::getInstance();
    const float D = float(para->supportMiddleDiameter);
    const float L = float(para->supportTipLength);
    const int n = int(points.size());
    int lastStep = 57;
    for (int g = 0; g < n; ++g) {
        // The integer division yields 0 to 4, so the step runs from 57 to 61. Cancellation and
        // progress are handled only when it changes; with 10 points that happens first at index 2.
        // The long long factor avoids overflow for large counts.
        const int h = int((5LL * g) / n + 57.5);
        if (h != lastStep) {
            lastStep = h;
            if (cancelled_())
                return true;
            progress_(float(h) / 100.0f);
        }
        AutoSupPnt& p = points[size_t(g)];
        p.direction = limitDirection(p.direction, para->supportMiddleMaxConnectAngle);
        // Below this height there is no room for a tip and a short pillar: with D = 1 and a tip
        // length of 3 the point must be at least 3.7 above the plate.
        if (p.position.z() - ctx->baseZ < 0.6f * D + L + 0.1f)
            continue;
        if (p.kind == AutoSupPnt::lowPointKind && placeVerticalTip(g, points, plans))
            continue;
        const float depth = std::min(p.halfThickness, float(para->supportTipTouchDepth));
        // A detour helps only when the tip fits and the pillar below it does not. A blocked tip
        // leaves the point open.
        if (planStraightTip_(p, p.direction, depth, plans) == TipFit::pillarBlocked)
            placeDetour_(p, depth, nullptr, plans);
    }
    return false;
}

// The tip is tested before the pillar, so pillarBlocked also tells the caller that the tip itself
// was free. Nothing is changed unless the result is planned.
zqAddSupport::TipFit zqAddSupport::planStraightTip_(AutoSupPnt& p, const QVector3D& dir, float depth, Plans& plans)
{
    const SupportPara* para = SupportPara::getInstance();
    const float down = float(para->supportTipDownDiameter);
    const bool ball = tipBallWanted();
    QVector3D inner, outer;
    const QVector3D s = tipStart_(p, dir, depth, ball, &inner, &outer);
    // dir must have unit length, or the tip would not get the configured length.
    const QVector3D e = s + float(para->supportTipLength) * dir;
    if (ctx->tipCollides(s, e, 0.6f * down, float(para->supportTipUpDiameter) / down, true, false))
        return TipFit::tipBlocked;
    if (ctx->pillarCollides(e, ctx->collisionRadius, ctx->baseZ, false, false, false))
        return TipFit::pillarBlocked;
    planTip_(p, s, e, ball, inner, outer, plans);
    plans.push_back(SupPartPlan::ball(e, float(0.5 * para->supportMiddleDiameter)));
    p.tipEnd = p.foot = e;
    p.state = SupPntToBase;
    return TipFit::planned;
}

// Looks for a free column near the point and reaches it with a tip and a slanted strut. A given
// direction is the only one tried; with null, several are chosen for each column. On false, the
// point and the plans are as before.
bool zqAddSupport::placeDetour_(AutoSupPnt& p, float depth, const QVector3D* direction, Plans& plans)
{
    const SupportPara* para = SupportPara::getInstance();
    const float D = float(para->supportMiddleDiameter);
    const float L = float(para->supportTipLength);
    const float down = float(para->supportTipDownDiameter);
    const float ratio = float(para->supportTipUpDiameter) / down;
    const bool ball = tipBallWanted();
    const SupPntGrid* grid = ctx->determination->grid();
    if (!grid || grid->cellSizeX <= 0.0)
        return false;
    // Columns are searched within twice the collision radius but no farther than 12 D, starting
    // 0.8 of a tip length below the contact. The escape search then adds points in each compass
    // direction up to 14.5 D.
    const float F = 15.0f * D;
    const float G = std::min(0.8f * F, 2.0f * ctx->collisionRadius);
    const QVector3D q0(p.position.x(), p.position.y(), p.position.z() - 0.8f * L);
    std::vector<QVector2D> found;
    const std::vector<QVector2D> directions(std::begin(compassDirections), std::end(compassDirections));
    ctx->determination->findFreeColumns(q0, directions, G, int(G / float(grid->cellSizeX) + 1.0f), found);
    for (const QVector2D& d : compassDirections)
        ctx->determination->findEscapePoint(q0, d, 0.1f * D, 14.5f * D, ctx->baseZ + 0.5f * D, found);
    std::vector<DetourCandidate> candidates;
    for (const QVector2D& c : found) {
        const QVector2D offset = c - p.position.toVector2D();
        candidates.push_back({c, offset, offset.length()});
    }
    // The nearest column is tried first because the first fit is taken, and equal distances keep
    // the order in which they were found.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const DetourCandidate& a, const DetourCandidate& b) { return a.length < b.length; });
    for (const DetourCandidate& c : candidates) {
        // Falls as far as it runs sideways, so the tip leans 45 degrees towards the column.
        const QVector3D slant = QVector3D(c.offset.x(), c.offset.y(), -c.length).normalized();
        std::vector<QVector3D> trials;
        if (direction)
            trials = {*direction};
        else if (QVector2D::dotProduct(p.direction.toVector2D(), c.offset) < 0.0f)
            trials = {QVector3D(0, 0, -1), slant};
        else
            trials = {p.direction, slant, QVector3D(c.offset.x(), c.offset.y(), -c.length / 2.0f).normalized(),
                      QVector3D(0, 0, -1)};
        for (const QVector3D& m : trials) {
            QVector3D mi, mo;
            const QVector3D ms = tipStart_(p, m, depth, ball, &mi, &mo);
            const QVector3D me = ms + L * m;
            if (ctx->tipCollides(ms, me, 0.6f * down, ratio, true, false))
                continue;
            // The strut falls at 45 degrees from the tip's end: if the column is 4 away and the
            // tip ends at 20, the foot is at 16. It must therefore be computed anew for each
            // trial.
            const QVector3D foot(c.at.x(), c.at.y(), me.z() - (c.at - me.toVector2D()).length());
            if (ctx->segmentCollides(me, foot, ctx->collisionRadius, 1) ||
                ctx->pillarCollides(foot, ctx->collisionRadius, ctx->baseZ, false, true, false))
                continue;
            planTip_(p, ms, me, ball, mi, mo, plans);
            plans.push_back(SupPartPlan::ball(me, 0.5f * down));
            // The strut widens from the tip's lower radius to the pillar's radius, matching the
            // balls at its two ends.
            plans.push_back(SupPartPlan::sized(SupPartPlan::Strut, me, foot, 0.5f * down, 0.5f * D));
            plans.push_back(SupPartPlan::ball(foot, 0.5f * D));
            p.tipEnd = p.foot = foot;
            p.state = SupPntToBase;
            // Routing keeps detoured pillars out of the point tree by this mark.
            p.detoured = 1;
            return true;
        }
    }
    return false;
}

// A point nothing else reached starts a region that would cure in mid-air:
// its tip may lean any way the connection angle allows, down to the plate
// straight or through a connector to a free column.
void zqAddSupport::supportLeftOverPoints(Points& points, Plans& plans)
{
    const SupportPara* para = SupportPara::getInstance();
    const float D = float(para->supportMiddleDiameter);
    const float L = float(para->supportTipLength);
    // The cap at 89 degrees keeps every direction of the fan pointing below the horizontal.
    const double maxAngle = std::min(double(para->supportMiddleMaxConnectAngle), 89.0);
    // The fan goes from steep to flat, so the steepest tip that works wins. For a limit of 60
    // degrees the rings lean 20, 40 and 60 degrees, after straight down.
    std::vector<QVector3D> fan{QVector3D(0, 0, -1)};
    for (const double tilt : {maxAngle / 3.0, 2.0 * maxAngle / 3.0, maxAngle}) {
        const float t = float(tilt * 3.14159265358979 / 180.0);
        for (const QVector2D& h : compassDirections)
            fan.push_back(QVector3D(std::sin(t) * h.x(), std::sin(t) * h.y(), -std::cos(t)).normalized());
    }
    for (AutoSupPnt& p : points) {
        if (p.state != SupPntOpen || p.position.z() - ctx->baseZ < 0.6f * D + L + 0.1f)
            continue;
        const float depth = std::min(p.halfThickness, float(para->supportTipTouchDepth));
        for (const QVector3D& m : fan) {
            const TipFit fit = planStraightTip_(p, m, depth, plans);
            // The detour gets the same direction m, whose tip has just proved free. If it fails
            // too, the next direction of the fan is tried, and a point that exhausts the fan stays
            // open.
            if (fit == TipFit::planned || (fit == TipFit::pillarBlocked && placeDetour_(p, depth, &m, plans))) {
                // Stores the direction actually used, which can differ from the one the point came
                // with.
                p.direction = m;
                break;
            }
        }
    }
}
