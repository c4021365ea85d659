#pragma once

#include <QMatrix4x4>
#include <QPointF>
#include <QString>
#include <QVector3D>

#include <optional>
#include <vector>

#include "common/ScannedMeshes.h"

class Model;
class ViewWindow;

// Scans placed in the window tests' scene, and the figures a test checks the
// view against, worked out on the CPU from the scene's world triangles.
namespace scanview {

using ScannedMeshes::TriangleList;

// How a model stands before anything bakes it: as loaded, turned by its
// rotation matrix, scaled unevenly along its own axes, or mirrored.
enum class Pose { asLoaded, turned, scaled, mirrored };

// The scene's cameras: straight down, from the front, the program's own
// view in perspective, and close up and far off.
enum class Camera { top, side, preset, closeUp, farOff };

// The scan of ScannedMeshes::scans() of that name, size mm across; empty
// when it is not installed.
TriangleList scanNamed(const QString& name, float size);

// The scan's triangles standing on the plate at (x, y), size mm across, as
// a model of the scene in that pose.
Model* addScan(const TriangleList& triangles, float x, float y, Pose pose, const QString& name = QStringLiteral("scan"));
// The closed pebble with a cavity: an inward-facing copy shrunk inside it,
// as a hollowing leaves it.
TriangleList hollowPebble(float size, float wall);
// Sets the camera; the scene box is what it must show.
void setCamera(Camera camera, const QVector3D& lookAt);

// A model's triangles in world coordinates, three corners each.
TriangleList worldTriangles(const Model* model);

// The mouse ray of a view point (logical pixels of the view item), through
// the view's pixel convention: origin far in front, unit direction into the
// scene.
struct Ray
{
    QVector3D origin;
    QVector3D direction;
};
Ray rayAt(const QPointF& at);

struct Hit
{
    float distance = 0;
    size_t triangle = 0;
};
// The nearest triangle the ray passes through, facing it or not.
std::optional<Hit> nearestHit(const Ray& ray, const TriangleList& triangles);

// The size of a view pixel in millimetres at a world point.
float pixelSizeAt(const QVector3D& world);

// Distance of a point from a triangle (from its nearest point).
float distanceToTriangle(const QVector3D& p, const QVector3D& a, const QVector3D& b, const QVector3D& c);

// Points of the view over the model where the surface under a pixel's
// neighbourhood is the same triangle's plane: probes away from silhouettes
// and folds, spread over the model, at most count of them.
std::vector<QPointF> surfaceProbes(const ViewWindow& window, const Model* model, const std::vector<const Model*>& scene,
                                   int count);

// Hovers the point and waits until a drawn frame has picked there.
bool hoverPicked(ViewWindow& window, const QPointF& at);

} // namespace scanview
