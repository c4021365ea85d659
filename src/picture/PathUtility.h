#pragma once

#include <QVector>
#include <QVector2D>

#include <vector>

class Model;

// Extrudes closed outlines (millimetres) into a closed solid: a bottom cap,
// wall bands one per started millimetre of height that lean by the offset,
// and a top cap.
class PathUtility
{
public:
    static void genMeshSimple(Model* model, QVector<QVector<QVector2D>> outlines, float baseZ, float height,
                              float offset);

    // The region the loops enclose by the even-odd rule, as simple loops on
    // the 1/200 mm grid that neither cross nor overlap; loops that enclose
    // nothing are dropped. Orientation is as the input ran.
    static void resolveOutlines(std::vector<std::vector<QVector2D>>& loops);

    // Whether any two edges of the loops cross or touch anywhere but at
    // their shared corners.
    static bool outlinesCross(const std::vector<std::vector<QVector2D>>& loops);

    // Thins an outline traced from a picture in place: repeated points and
    // nearly straight runs go, then the stair steps are smoothed.
    static void simplifyPolyline(QVector<QVector2D>& points, bool closed);
};
