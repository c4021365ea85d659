#pragma once

#include <QVector3D>

// Hover picking: every frame the pickable triangles of the scene (models,
// then their pickable support parts, in scene order) are drawn with their
// ids into the "modelPick" target, the id under the mouse is read back and
// resolved by walking the same objects in the same order. The results go
// into the hover fields of WindowOpPara. Render thread, render mutex held.

// Fills the pick target.
void renderHoverPickBuffer();
// True, with the hover fields set, when the pixel under the mouse belongs to
// a pickable triangle. The hovered face is the triangle's index in the
// model's main mesh (all elements counted); a support part hit gives face
// -1 and the part's index and face.
bool decodeHoverPick();
// The point under the mouse on the plane of the hovered triangle; out keeps
// its value when nothing is hovered or the ray runs along that plane.
void computeHoverPoint(QVector3D* out);
// The lay-on-face preview: the hovered triangle in green just above the
// surface, while lay-on-face mode is on outside support mode.
void paintHoveredFace();
// A short line along the hovered face's normal, about 35 pixels on screen
// and at most 1.5 long: red for faces looking up (normal z above 0.2),
// green for the others.
void paintHoverNormal();
// The pending drain hole's cutter at the hovered point.
void paintHoleMarker();
