#pragma once

#include <QSize>
#include <QString>

// One unsupported island found in a layer, as the island list shows it.
struct IslandInfo
{
    // The layer counted from 1, in decimal.
    QString layer;
    // "_ <index in layer> x: <centre x>, y: <centre y>".
    QString label;
    // Bounding box in pixels.
    QSize size;
    int centreX = 0;
    int centreY = 0;
};
