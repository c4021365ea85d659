#pragma once

#include <QPoint>
#include <QVector3D>

class Model;
class ProgramUnderTest;

// Where a point of the model (its own frame) shows in the program's window,
// from the view's current camera.
QPoint modelScreenPoint(const ProgramUnderTest& program, Model* model, const QVector3D& local);
