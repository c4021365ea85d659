#pragma once

#include <QVector3D>

#include <cstdint>

// Where a tip or small pillar meets the model: the point, the outward normal
// of the face touched and the free distance behind the surface.
struct ModelContact
{
    static constexpr float unbounded = 3.4028235e38f;

    QVector3D point;
    QVector3D normal;
    float clearance = unbounded;
    uint8_t flag = 0;
};
