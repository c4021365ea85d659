#include "slicer/LonelyIsland.h"

LonelyIsland* LonelyIsland::getInstance()
{
    static LonelyIsland* instance = new LonelyIsland();
    return instance;
}

LonelyIsland::LonelyIsland()
{
    name = QStringLiteral("LonelyIsland");
}
