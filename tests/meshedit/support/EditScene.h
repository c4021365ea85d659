#pragma once

#include <QVector3D>

#include <array>
#include <vector>

#include "common/ScannedMeshes.h"
#include "support/MeshGenerators.h"

class Model;

// Scenes and checks for the mesh-edit tests.
namespace editscene {

using MeshGenerators::TriangleList;

// A selected model of exactly these triangles, made current, in the scene.
Model* addModel(const TriangleList& triangles, bool makeCurrent = true);
// Removes every model and resets the view's state.
void clear();
// The model's live triangles in mesh order, and its placement.
std::vector<QVector3D> corners(Model* model);
QVector3D position(Model* model);
double volume(Model* model);
bool closed(Model* model);
// Empty where the elements the model marks as its cavity are its cavities,
// `count` closed shells each facing into one, whole (a surface of another
// model that runs into a cavity closes it with the pieces left of its old
// surface), and the rest is its solid's surface, closed and facing out;
// else what differs.
QString cavityShellsFault(Model* model, int count);
// The model's live triangles split into those of the elements it marks as
// its cavity and the others.
void cavityAndRest(Model* model, std::vector<QVector3D>& cavity, std::vector<QVector3D>& rest);
// The triangles in an order of their own, each from its least corner on, so
// that two meshes of the same faces compare equal whatever their order.
using Fingerprint = std::vector<std::array<float, 9>>;
Fingerprint fingerprintOf(const std::vector<QVector3D>& corners);
// The current model laid over about x and turned about z, as a user would
// before hollowing or cutting, not baked.
void turnOver();
// Runs the request and waits until the job queue is idle again.
void runAndWait(const QString& name, const QString& type, const QString& value);
void undoAndWait();
void redoAndWait();
// Where the ray from `from` along `direction` crosses the triangle's
// inside: the distance in units of the direction's length, or false.
bool rayCrossesTriangle(const QVector3D* corners, const QVector3D& from, const QVector3D& direction, float& t);
// The farthest crossing of the ray from `from` along `direction` with the
// triangles, and the normal of the triangle crossed there: a point of the
// outer surface, where a user would click to drill.
bool outermostCrossing(const std::vector<QVector3D>& corners, const QVector3D& from, const QVector3D& direction,
                       QVector3D& point, QVector3D& normal);
// The first point of the placed model straight above the middle of its box,
// where a user clicks on its underside for a drain hole; false where the
// vertical line there misses the model.
bool undersideMiddle(Model* model, QVector3D& point);
// Drills a drain hole with the operation's parameters where the view's
// click meets the model: at the scene point, on a face of that normal.
void drill(Model* model, const QVector3D& scene, const QVector3D& normal, const QString& params);
// A round drain hole of 3 mm, 6 mm deep, at undersideMiddle.
void drillUnderMiddle(Model* model);
// The scan of ScannedMeshes::allScans() of that name, or null.
const ScannedMeshes::Scan* scanNamed(const char* name);

} // namespace editscene
