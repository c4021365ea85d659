#pragma once

#include <QString>

// A distance label of the measuring overlay, anchored in screen pixels.
struct GeneratedLabel
{
    int index = 0;
    int startX = 0;
    int startY = 0;
    QString showStr;
};
