#pragma once

#include <QMap>
#include <QString>

class Model;

// The template meshes support parts are built from, one closed mesh per
// shape name ("Cylinder", "Cylinder_Rough", "Prism", "Sphere", "Cone",
// "Skate", "Cube"). Each is centred on the origin with its axis along z, one
// unit high, and its x and y extents equal its diameter (one unit), so the
// part builder scales it straight to a part's radii and length. They are
// generated here rather than read from files: the shapes are plain solids
// of revolution and boxes.
class SupportTemplates
{
public:
    // New template models by shape name; the caller owns them.
    static QMap<QString, Model*> create();
    // One template by shape name; null for an unknown name.
    static Model* create(const QString& shape);
};
