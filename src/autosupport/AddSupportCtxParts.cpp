// The part adders of the automatic-support context: geometry becomes
// support parts of the model's group, mirrored when symmetric supports are
// on. None of them tests for collisions.

#include "autosupport/AddSupportCtx.h"

#include "support/ModelContact.h"
#include "support/SupportGroup.h"
#include "support/SupportPara.h"
#include "support/SupportPart.h"

#include <algorithm>
#include <cmath>

namespace {

const double pi = 3.141592653589793;

// The numbers go straight to addPart as the part kind, so renumbering an entry changes which part
// is built.
enum PartType {
    tipType = 1,
    tailType = 2,
    middleType = 3,
    wideningConeType = 4,
    bottomBaseType = 5,
    tipBallType = 7,
    tailBallType = 8,
    jointBallType = 9,
    smallPillarType = 12,
};

} // namespace

ModelContact AddSupportCtx::mirrorContact_(const ModelContact& contact) const
{
    ModelContact mirrored = contact;
    mirrored.point = mirrorPoint(contact.point);
    // Reflect the normal as a direction: the linear part of the reflection.
    const QVector3D origin(symmetryPoint[0], symmetryPoint[1], 0.0f);
    // The normal is mirrored as a step from origin, which works only while mirrorPoint leaves
    // origin in place. With the plane at x = 10, a normal of (1, 0, 0) goes to 11, then 9, then
    // -1.
    mirrored.normal = mirrorPoint(origin + contact.normal) - origin;
    return mirrored;
}

// Returns the tip's tilt from the vertical in degrees, or 0 when addPart gives no part. The image
// is added with mirror false, which ends the recursion, and its angle is dropped.
float AddSupportCtx::addTipPart(const QVector3D& start, const QVector3D& end, const ModelContact& contact,
                                bool mirror, bool useGiven, float r0, float r1)
{
    float angle = 0.0f;
    if (SupportPart* part = group->addPart(tipType, start, end, useGiven, r0, r1)) {
        part->setModelContact(contact);
        part->touchDepthStart = float(SupportPara::getInstance()->supportTipTouchDepth);
        // The clamp keeps rounding from taking the cosine past 1, where acos gives NaN. A step of
        // (1, 0, 1) from end to start gives 45 degrees; a start level with or below the end reads
        // as 90.
        const float c = std::min(std::max(QVector3D::dotProduct((start - end).normalized(), QVector3D(0, 0, 1)), 0.0f), 1.0f);
        angle = float(std::acos(double(c)) * 180.0 / pi);
        part->tiltAngle = angle;
    }
    if (mirror)
        addTipPart(mirrorPoint(start), mirrorPoint(end), mirrorContact_(contact), false, useGiven, r0, r1);
    return angle;
}

void AddSupportCtx::addTailPart(const QVector3D& start, const QVector3D& end, bool mirror, bool useGiven, float r0,
                                float r1)
{
    if (SupportPart* part = group->addPart(tailType, start, end, useGiven, r0, r1))
        part->touchDepthStart = float(SupportPara::getInstance()->supportTailTouchDepth);
    if (mirror)
        addTailPart(mirrorPoint(start), mirrorPoint(end), false, useGiven, r0, r1);
}

void AddSupportCtx::addStrut(const QVector3D& start, const QVector3D& end, bool mirror, bool useGiven, float r0,
                             float r1)
{
    group->addPart(middleType, start, end, useGiven, r0, r1);
    if (mirror)
        addStrut(mirrorPoint(start), mirrorPoint(end), false, useGiven, r0, r1);
}

void AddSupportCtx::addThinStrut(const QVector3D& start, const QVector3D& end, bool mirror)
{
    // Half the tip's upper diameter but at least 0.15: a diameter of 0.4 gives 0.2, while 0.2 is
    // raised from 0.1 to 0.15.
    const float r = std::max(float(SupportPara::getInstance()->supportTipUpDiameter) * 0.5f, 0.15f);
    group->addPart(middleType, start, end, true, r, r);
    if (mirror)
        addThinStrut(mirrorPoint(start), mirrorPoint(end), false);
}

void AddSupportCtx::addTipBall(const QVector3D& start, const QVector3D& end, bool mirror)
{
    group->addPart(tipBallType, start, end);
    if (mirror)
        addTipBall(mirrorPoint(start), mirrorPoint(end), false);
}

void AddSupportCtx::addTailBall(const QVector3D& start, const QVector3D& end, bool mirror)
{
    group->addPart(tailBallType, start, end);
    if (mirror)
        addTailBall(mirrorPoint(start), mirrorPoint(end), false);
}

void AddSupportCtx::addJointBall(const QVector3D& centre, float r, bool mirror)
{
    // A ball reaching below the plate is left out, and so is its image.
    if (baseZ > centre.z() - r)
        return;
    group->addPart(jointBallType, centre + QVector3D(0, 0, r), centre - QVector3D(0, 0, r));
    if (mirror)
        addJointBall(mirrorPoint(centre), r, false);
}

void AddSupportCtx::addSmallPillar(const QVector3D& top, const QVector3D& bottom, const ModelContact& contact,
                                   bool mirror)
{
    const SupportPara* para = SupportPara::getInstance();
    const float r = smallPillarRadius;
    const QVector3D d = (top - bottom).normalized();
    // The contact's clearance caps how far the pillar's top reaches past the touched point.
    const float upper = std::min(smallPillarUpperDepth, contact.clearance);
    QVector3D a = top + d * upper;
    QVector3D b = bottom - d * smallPillarLowerDepth;
    SupportPart* pillar = nullptr;
    if (smallPillarEnabled) {
        // The pillar gives up r at each end and a ball centred there makes up for it, so the reach
        // is unchanged. On a vertical pillar with top 10, upper 0.3 and r 0.5, the pillar ends at
        // 9.8 and the ball spans 9.3 to 10.3.
        a -= d * r;
        b += d * r;
        pillar = group->addPart(smallPillarType, a, b, true, r, r);
        if (pillar)
            pillar->setModelContact(contact);
        group->addPart(jointBallType, a + d * r, a - d * r, true, r, r);
        group->addPart(jointBallType, b - d * r, b + d * r, true, r, r);
    } else {
        pillar = group->addPart(smallPillarType, a, b, true, r, r);
    }
    if (pillar) {
        pillar->touchDepthStart = float(para->supportMiddleSmallPillarUpperContactDepth);
        pillar->touchDepthEnd = float(para->supportMiddleSmallPillarLowerContactDepth);
    }
    if (mirror)
        addSmallPillar(mirrorPoint(top), mirrorPoint(bottom), mirrorContact_(contact), false);
}

// Raft height above baseZ at xy. The cache state is 0 for off, 1 to keep the next result and 2 to
// hand it out once. A hit ignores xy, so a mirrored pillar gets its original's height without an
// outline test of its own.
float AddSupportCtx::raftTop(const QVector2D& xy)
{
    if (raftTopCacheState == 2) {
        raftTopCacheState = 0;
        return cachedRaftTop;
    }
    const bool connected = SupportPara::getInstance()->raftShape == QLatin1String("Bottom connected");
    // The whole || is the condition, so a connected raft gives its thickness everywhere.
    const float h = connected || group->pointInRaftOutline(xy) ? group->raftThickness : 0.0f;
    if (raftTopCacheState == 1) {
        cachedRaftTop = h;
        raftTopCacheState = 2;
    } else {
        raftTopCacheState = 0;
    }
    return h;
}

// For a pillar standing on the plate, bottom is rewritten to the height really used, and the given
// radii are ignored. The returned part is the original's, not the image's, and can be null.
SupportPart* AddSupportCtx::addPillar(const QVector3D& top, QVector3D& bottom, bool mirror, bool useGiven, float r0,
                                      float r1)
{
    const SupportPara* para = SupportPara::getInstance();
    // Arms the height cache for the original. The image's call arrives with mirror false and must
    // leave a stored height (2) alone; a 1 left by a pillar that never asked for the raft is
    // cleared.
    if (mirror)
        raftTopCacheState = 1;
    else if (raftTopCacheState != 2)
        raftTopCacheState = 0;
    // The image needs the bottom as it was passed in: the raised one could fail the plate test
    // below, and the image would become a plain strut without a foot.
    const QVector3D keptTop = top;
    const QVector3D keptBottom = bottom;
    const float d = float(para->supportMiddleDiameter);
    const bool raft = !group->raftBox.isEmpty();
    const bool noBottomShape = para->supportBottomShape == QLatin1String("None");
    const float bottomThickness = float(para->supportBottomThickness);
    const QVector2D xy(bottom.x(), bottom.y());
    auto addBottomBase = [&] {
        group->addPart(bottomBaseType, QVector3D(xy, baseZ + bottomThickness), QVector3D(xy, baseZ));
    };

    SupportPart* pillar = nullptr;
    if (std::fabs(bottom.z() - baseZ) < 0.002f) {
        // Short pillars get no widening cone. With a tip length of 3, the limit falls at a height
        // of 5 - 1.8 = 3.2.
        if ((top.z() - bottom.z()) + 0.6f * float(para->supportTipLength) < 5.0f) {
            if (!raft && !noBottomShape) {
                addBottomBase();
                bottom.setZ(baseZ + bottomThickness - 0.002f);
            } else if (!raft) {
                bottom.setZ(baseZ + 0.0002f);
            } else {
                const float h = raftTop(xy);
                if (para->raftShape == QLatin1String("Cross") || para->raftShape == QLatin1String("Hexagon"))
                    bottom.setZ(baseZ);
                else
                    bottom.setZ(h >= 0.002f ? baseZ + h - 0.002f : baseZ + h);
            }
            pillar = group->addPart(middleType, top, bottom);
        } else {
            float foot;
            if (!raft && !noBottomShape) {
                addBottomBase();
                foot = baseZ + bottomThickness - 0.002f;
            } else if (!raft) {
                foot = baseZ;
            } else {
                const float h = raftTop(xy);
                foot = h >= 0.002f ? baseZ + h - 0.002f : baseZ + h;
            }
            // The cone is one diameter high and widens from d / 2 to 1.5 d; the pillar ends 0.002
            // inside it so that the two overlap. With d = 1 and foot 0, the cone spans 1 to 0 and
            // the pillar stops at 0.998.
            const float c = foot + d;
            bottom.setZ(c - 0.002f);
            pillar = group->addPart(middleType, top, bottom, true, d / 2.0f, d / 2.0f);
            group->addPart(wideningConeType, QVector3D(xy, c), QVector3D(xy, foot), true, d / 2.0f, 1.5f * d);
        }
    } else {
        pillar = group->addPart(middleType, top, bottom, useGiven, r0, r1);
    }
    if (mirror) {
        QVector3D mirroredBottom = mirrorPoint(keptBottom);
        addPillar(mirrorPoint(keptTop), mirroredBottom, false, useGiven, r0, r1);
    }
    return pillar;
}
