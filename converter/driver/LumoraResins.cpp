#include "driver/LumoraResins.h"

namespace {

ResinProperty basicProperty()
{
    ResinProperty p;
    p.name = "default_resin";
    p.type = "Basic";
    p.code = "10";
    p.currency = "$";
    p.price = 220;
    p.volume = 1000;
    return p;
}

MachineSlicePara slice(float exposure, float off, float bottom, uint32_t bottomLayers, float upHeight,
                       float upSpeed, float downSpeed, int32_t anti)
{
    MachineSlicePara s;
    s.zthick = 0.05f;
    s.exposure_time = exposure;
    s.off_time = off;
    s.bott_time = bottom;
    s.bott_layers = bottomLayers;
    s.zup_height = upHeight;
    s.zup_speed = upSpeed;
    s.zdown_speed = downSpeed;
    s.anti_count = anti;
    return s;
}

std::map<std::string, MachineSlicePara> basicResins()
{
    return {
        {"Kestrano Lumora Tovern", slice(6, 1, 60, 6, 6, 3, 3, 1)},
        {"Kestrano Lumora Corvel", slice(8, 1, 60, 6, 6, 3, 3, 1)},
        {"Kestrano Lumora Halvet", slice(8, 1, 60, 6, 6, 3, 3, 1)},
        {"Kestrano Lumora Quillon", slice(2, 0.5f, 40, 6, 6, 4, 6, 1)},
        {"Kestrano Lumora Bramwel", slice(2, 0.5f, 40, 6, 6, 4, 6, 1)},
        {"Kestrano Lumora Dunrow", slice(1.5f, 0.5f, 30, 6, 6, 4, 6, 1)},
        {"Kestrano Lumora Ferrak", slice(4, 0.5f, 40, 6, 8, 4, 4, 1)},
        {"Kestrano Lumora Galder", slice(2, 0.5f, 28, 4, 8, 2, 3, 1)},
        {"Kestrano Lumora Pellin", slice(2.3f, 0.5f, 23, 6, 5, 3, 3, 1)},
        {"Kestrano Lumora Hoplin", slice(2, 1, 35, 4, 5, 2, 2, 4)},
        {"Kestrano Lumora Ivrel", slice(2, 0.5f, 23, 6, 8, 2, 3, 1)},
        {"Kestrano Lumora Jandle", slice(2, 0.5f, 23, 4, 6, 3, 4, 1)},
        {"Kestrano Lumora Lorrow", slice(3, 2, 30, 6, 10, 4, 4, 1)},
        {"Kestrano Lumora Nebbet", slice(1.5f, 0.5f, 23, 6, 6, 6, 6, 1)},
        {"Kestrano Lumora Ranick", slice(2.5f, 1, 35, 5, 5, 2, 3, 1)},
        {"Kestrano Lumora Tessaly", slice(2.5f, 0.5f, 20, 5, 8, 2, 3, 8)},
        {"Lumora Custom", slice(6, 1, 60, 6, 8, 4, 6, 1)},
    };
}

} // namespace

const ResinProperty BasicResinProperty = basicProperty();
const std::map<std::string, MachineSlicePara> LumoraBasicResinMap = basicResins();
