#pragma once

#include <QVector3D>
#include <QVector>

// Pan and distance that show a set of points in a given part of the view,
// centred in it. The points are in eye axes before the pan: the camera's
// rotation is applied, its pan and distance are not. The part of the view is
// given in normalised device coordinates (-1..1 across the viewport), so the
// bars over the view's edges can be left out of it.
class ViewFraming
{
public:
    struct Area
    {
        float centreX = 0.0f, centreY = 0.0f;
        float halfX = 1.0f, halfY = 1.0f;
    };
    struct Fit
    {
        float panX = 0.0f, panY = 0.0f;
        // Negative, as the camera's: along -Z in perspective, the half-width
        // of the view in orthographic projection.
        float viewDistance = 0.0f;
    };

    // tanX, tanY: half field tangents of the perspective; aspect: height /
    // width of the viewport.
    ViewFraming(bool perspective, float tanX, float tanY, float aspect);

    // The closest camera that shows every point inside area, with the
    // points' outline centred in it.
    Fit fit(const QVector<QVector3D>& points, const Area& area) const;
    // Whether the camera shows every point inside area.
    bool shows(const QVector<QVector3D>& points, const Fit& camera, const Area& area) const;

    // Nothing drawn comes closer to the eye than this (the near plane is at 1).
    static constexpr float nearClearance = 10.0f;

private:
    Fit perspectiveFit_(const QVector<QVector3D>& points, const Area& area) const;
    Fit orthographicFit_(const QVector<QVector3D>& points, const Area& area) const;
    // low and high bound the points' screen coordinate on the axis (0 x, 1 y)
    // in tangents of the field.
    static float perspectiveDistance_(const QVector<QVector3D>& points, int axis, float low, float high);
    static float centredPan_(const QVector<QVector3D>& points, int axis, float distance, float centre);

    bool perspective_;
    float tanX_, tanY_, aspect_;
};
