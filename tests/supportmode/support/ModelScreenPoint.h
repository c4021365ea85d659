#pragma once

#include <QPoint>
#include <QVector3D>

class Model;
class ProgramUnderTest;

// Where a point of the model (its own frame) shows in the program's window,
// from the view's current camera.
QPoint modelScreenPoint(const ProgramUnderTest& program, Model* model, const QVector3D& local);

// Turns the wheel over the point a notch at a time, so that the view zooms in
// about it (the view zooms about where the mouse last moved), until the view
// has come to rest; false when it does not.
bool zoomViewTowards(ProgramUnderTest& program, Model* model, const QVector3D& local, int notches);

// Zooms in about the point a notch at a time until a millimetre there spans
// at least the given pixels on screen, from wherever the camera stood; false
// when it does not get there.
bool zoomViewUntilMillimetreSpans(ProgramUnderTest& program, Model* model, const QVector3D& local, int pixels);
