#pragma once

#include <QVector>
#include <QVector3D>

// The tag a click would add, drawn on the hovered model while the tag
// designer is open (render thread, render mutex held).

// Whether the preview shows now: the designer open, its design meant for
// models rather than the plate, and a model under the mouse.
bool tagPreviewWanted();
// Triangles for the model renderer (position and face normal per corner,
// 18 floats a triangle) from corners in the model's frame at origin.
QVector<float> tagPreviewTriangles(const QVector<QVector3D>& corners, const QVector3D& origin);
// Builds the tag at the hover point and draws it in the preview colour.
void paintTagPreview();
