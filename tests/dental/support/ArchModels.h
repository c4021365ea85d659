#pragma once

#include <QString>
#include <QVector2D>
#include "common/PatientWaits.h"

class Model;

// Dental test models of our own making, added to the scene: a base band
// running along a horseshoe with tooth-like bumps on it.
namespace archmodels {

// A full arch: a half circle of the given radius (of the band's middle
// line) with straight arms, opening towards -y, and `teeth` bumps.
Model* addFullArch(float radius, float arm, int teeth = 14, float x = 0, float y = 0);
// One side of a full arch: a quarter circle and one arm.
Model* addHalfArch(float radius, float arm, int teeth = 7, float x = 0, float y = 0);
// An arc of a circle between two angles (radians, counter-clockwise from +x).
Model* addArc(float radius, double fromAngle, double toAngle, int teeth, float x = 0, float y = 0);
// A full arch as one closed shell: a band along the horseshoe, flat at
// z = 0 below, its top rising into `teeth` bumps. With a loose piece, a
// separate small box floats above the arch in the same mesh.
Model* addArchShell(float radius, float arm, int teeth, bool loosePiece = false);
// A full arch as one closed shell whose teeth are narrower than the band:
// each tooth stands on the base, so the gum line runs round the arch at
// toothedGumHeight on both sides of the teeth (toothedToothHalf from the
// band's middle line, which bandHalfWidth bounds).
Model* addToothedArch(float radius, float arm, int teeth = 14);
// The same arch as a binary STL file, for loading it as a user does.
bool writeToothedArchStl(const QString& path, float radius, float arm, int teeth = 14);
constexpr float toothedGumHeight = 8.0f;
constexpr float toothedToothHalf = 2.5f;
constexpr float bandHalfWidth = 4.5f;
// The distance of a point's xy from the middle line of a full arch.
float distanceFromArchMiddle(float radius, float arm, const QVector2D& p);
// A closed ring of the same band.
Model* addRing(float radius, float x = 0, float y = 0);
// A closed box resting on the plate.
Model* addBlock(float sx, float sy, float sz, float x = 0, float y = 0);
// The model's live triangles.
// The corners of the model's live triangles, in an order that does not
// depend on the mesh's own: two meshes with the same count can still differ
// here (a fill swaps the bottom for a cap).
QVector<QVector3D> liveCorners(Model* model);
int liveTriangles(Model* model);
// Removes every model and waits for the job queue.
void clear();
bool waitForJobs(int timeoutMs = kPatientWaitMs);

} // namespace archmodels
