#pragma once

#include <QVector2D>

#include <vector>

// What the node-packing layout keeps of an item of its best try.
struct LayoutResult
{
    int part = -1;
    QVector2D offset;
    float angle = 0.0f;
    bool hasPreTransform = false;
    QVector2D preOffset;
    float preAngle = 0.0f;
    bool ownRotated = false;
    float ownAngle = 0.0f;
    QVector2D rectOrigin, rectLong, rectShort;
    int root = -1;
    std::vector<int> children;
};
