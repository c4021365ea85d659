#pragma once

#include <QVector3D>

#include <cstdint>

#include "support/ModelContact.h"

// One support part planned by an automatic run; the parts are built from
// the plans in one pass at the end of the run.
struct SupPartPlan
{
    enum Kind : uint8_t {
        // Withdrawn by a later pass; never built.
        Withdrawn = 0,
        Tip = 1,
        Tail = 2,
        Strut = 3,
        JointBall = 5,
        TipBall = 6,
        TailBall = 7,
        SmallPillar = 10,
    };

    uint8_t kind = Withdrawn;
    QVector3D start;
    QVector3D end;
    // The radii below replace the defaults of the part type.
    uint8_t ownSizes = 0;
    float startRadius = 0.0f;
    float endRadius = 0.0f;
    ModelContact contact;

    static SupPartPlan make(uint8_t kind, const QVector3D& start, const QVector3D& end)
    {
        SupPartPlan p;
        p.kind = kind;
        p.start = start;
        p.end = end;
        return p;
    }
    static SupPartPlan sized(uint8_t kind, const QVector3D& start, const QVector3D& end, float r0, float r1)
    {
        SupPartPlan p = make(kind, start, end);
        p.ownSizes = 1;
        p.startRadius = r0;
        p.endRadius = r1;
        return p;
    }
    static SupPartPlan ball(const QVector3D& centre, float radius)
    {
        SupPartPlan p = make(JointBall, centre, centre);
        p.startRadius = radius;
        return p;
    }
};
