#pragma once

#include <QVector2D>

#include <cstdint>

#include "geometry/QuadTreeDataBase.h"

// How a main pillar of an automatic run ends.
enum MainPillarState : uint8_t {
    // Straight down to the plate.
    PillarStanding = 2,
    // Carried by two struts at lowZ.
    PillarHung = 3,
    // Stands on the model at lowZ.
    PillarOnModel = 4,
};

// One main pillar of an automatic run, indexed by its XY position.
struct MainSupTreeData : public QuadTreeDataBase
{
    ~MainSupTreeData() override;

    QVector2D pos;
    // Standing: the lowest joint resting on it (its top while none does);
    // hung or on the model: its lower end.
    float lowZ = 0.0f;
    float topZ = 0.0f;
    uint8_t state = PillarStanding;
    int32_t linkIndex = -1;
    uint8_t marked = 0;
};
