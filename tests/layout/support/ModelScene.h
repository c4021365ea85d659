#pragma once

#include <QVector3D>

#include <vector>
#include "common/PatientWaits.h"

class Model;
class SupportPart;

// Small scenes for the layout operation tests.
namespace modelscene {

// A closed box of the given size over (x, y), resting on the plate.
Model* addBox(const QVector3D& size, float x = 0, float y = 0, bool selected = false);
// A closed U of three boxes (width across x, depth along y, bars of 4 mm),
// opening towards +y.
Model* addU(float width, float depth, float height, float x = 0, float y = 0, bool selected = false);
// A closed sphere of the given radius, its centre over (x, y), resting on
// the plate; rings and segments set how finely it is faceted.
Model* addSphere(float radius, float x = 0, float y = 0, int rings = 64, int segments = 128);
// A model of the given triangles (three corners each) over (x, y), as they
// stand on the plate.
Model* addTriangles(const std::vector<QVector3D>& corners, float x = 0, float y = 0, bool selected = false);
// A closed square frame (outer side, bar width, height) around a square hole.
Model* addFrame(float side, float bar, float height, float x = 0, float y = 0);
SupportPart* addSupport(Model* model, const QVector3D& start, const QVector3D& end);
// The scene's models that are not marked deleted, in scene order.
std::vector<Model*> liveModels();
// Removes every model and support group and resets the view's state.
void clear();
// Waits until the job queue is idle and the jobs' done slots have run.
bool waitForJobs(int timeoutMs = kPatientWaitMs);
// The enclosed volume of the main mesh (mm^3), from its live triangles.
double volume(Model* model);
// Every edge of the main mesh's live triangles is shared by exactly two.
bool isClosed(Model* model);
// The corners of the model's live triangles, three a triangle in mesh
// order, where the model matrix places them.
std::vector<QVector3D> worldCorners(Model* model);
// The box of the model's mesh as placed (rotation steps and scale applied).
void placedBox(Model* model, QVector3D& lo, QVector3D& hi);
// The placed boxes of a and b are at least gap apart along x or y.
bool apart(Model* a, Model* b, float gap);
// Some vertex of the main mesh lies within a thousandth of a millimetre of
// p, in the model's own frame (where its supports stand).
bool isMeshVertex(Model* model, const QVector3D& p);

} // namespace modelscene
