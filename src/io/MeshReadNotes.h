#pragma once

#include <QString>
#include <QVector3D>

// What a mesh reader left out of a file it still loaded, or why it refused
// it: the load message tells the user, so nothing goes missing unsaid.
struct MeshReadNotes
{
    // Triangles with a coordinate that is not a finite number: placed, they
    // would break the box, the layout and the slicing.
    qint64 nonFiniteTriangles = 0;
    // Faces left out for naming a vertex that was not read, and how many of
    // their indices did so (OBJ).
    qint64 facesOutOfRange = 0;
    qint64 indicesOutOfRange = 0;
    // Triangles a binary STL declares but ends before, of those it declares.
    qint64 trianglesMissing = 0;
    qint64 trianglesDeclared = 0;
    // A text STL that ends inside a facet: a broken download or copy.
    bool textCutShort = false;
    // Faces left out for a line too long to read whole (OBJ).
    qint64 facesCut = 0;
    // Project files: placements that were not numbers, put at 0, and
    // support parts with such a size or point, left out.
    qint64 placementsReset = 0;
    qint64 partsLeftOut = 0;
    // Project files: models the head counts but the file ends before.
    qint64 modelsMissing = 0;
    qint64 modelsDeclared = 0;
    // Set when the file is refused: the message saying why.
    QString refusal;

    // The sentence of the load message; empty when nothing was left out.
    QString text() const;

    // True when the triangle's corners are all finite; counts it otherwise.
    bool takeTriangle(const QVector3D& a, const QVector3D& b, const QVector3D& c);
    static bool isFinite(const QVector3D& v);
};
