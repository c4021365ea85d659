#pragma once

#include <QVector3D>

#include <cstdint>

#include "support/ModelContact.h"

// What has become of a support point during an automatic run.
enum SupPntState : uint8_t {
    SupPntOpen = 0,
    // Carried by a structure recorded elsewhere (a main pillar or a small
    // pillar plan).
    SupPntHandled = 1,
    // Straight pillar from the tip end down to the plate.
    SupPntToBase = 2,
    // Stands on the model below.
    SupPntLanded = 4,
    // Pillar from the tip end down to the foot.
    SupPntToFoot = 5,
};

// One support point under work in an automatic run.
struct AutoSupPnt
{
    // Kinds: a low point tries a vertical tip first.
    static constexpr uint8_t lowPointKind = 1;
    static constexpr uint8_t regularKind = 6;

    QVector3D determinedPoint;
    QVector3D determinedNormal;
    float halfThickness = 0.0f;
    uint8_t lowPointFlag = 0;
    QVector3D position;
    uint8_t kind = regularKind;
    QVector3D direction;
    uint8_t state = SupPntOpen;
    uint8_t detoured = 0;
    QVector3D tipEnd;
    QVector3D foot;
    uint8_t onSymmetryLine = 0;
    uint8_t smallPillar = 0;
    float smallPillarRadii[2] = {0.0f, 0.0f};

    // The model surface the point's tip touches.
    ModelContact contact() const
    {
        ModelContact c;
        c.point = determinedPoint;
        c.normal = determinedNormal;
        c.clearance = halfThickness;
        c.flag = lowPointFlag;
        return c;
    }
};
