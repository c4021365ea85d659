#pragma once

#include <QVector2D>

#include <vector>

class ElementMesh;

// Removes everything of a mesh below z = height and returns the outlines of
// the cut. Only the upper part stays; the cut face is left open.
class CutBottom
{
public:
    void cut(ElementMesh& mesh, float height, std::vector<std::vector<QVector2D>>& outlines);
};
