#pragma once

#include <QVector3D>

#include <vector>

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
// Runs the request and waits until the job queue is idle again.
void runAndWait(const QString& name, const QString& type, const QString& value);
void undoAndWait();
void redoAndWait();

} // namespace editscene
