#pragma once

#include <QVector3D>

class ElementMesh;
class Model;

// Adds the twelve outward-facing triangles of an axis-aligned box.
void addBoxTriangles(ElementMesh& mesh, const QVector3D& min, const QVector3D& max);

// Takes every model out of the scene and deletes it, so each test starts
// from an empty scene (tests that add supports use clearSceneAndSupports()).
void clearScene();
