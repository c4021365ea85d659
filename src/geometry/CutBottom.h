#pragma once

#include <QVector2D>

#include <vector>

class ElementMesh;
class Model;

// Removes everything of a mesh below z = height and returns the outlines of
// the cut. Only the upper part stays; the cut face is left open.
class CutBottom
{
public:
    void cut(ElementMesh& mesh, float height, std::vector<std::vector<QVector2D>>& outlines);
};

// Cuts the model's main mesh under the model's lock and marks its buffers
// for a new upload.
void cutModelBottom(CutBottom& cutter, Model* model, float height,
                    std::vector<std::vector<QVector2D>>& outlines);
