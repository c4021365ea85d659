#pragma once

#include <QVector>
#include <QVector2D>

class Model;

// Extrudes closed outlines (millimetres) into a closed solid: a bottom cap,
// wall bands one per started millimetre of height that lean by the offset,
// and a top cap.
class PathUtility
{
public:
    static void genMeshSimple(Model* model, QVector<QVector<QVector2D>> outlines, float baseZ, float height,
                              float offset);

    // Thins an outline traced from a picture in place: repeated points and
    // nearly straight runs go, then the stair steps are smoothed.
    static void simplifyPolyline(QVector<QVector2D>& points, bool closed);
};
