#pragma once

#include <QVector3D>

#include <array>
#include <cstdint>
#include <vector>

// Triangles produced from contours and from single triangles. The strip
// functions clear their outputs and write three vertices per triangle with
// the triangle's unit normal repeated on each.
namespace printerHelper {

using IndexTriple = std::array<int32_t, 3>;

// An open strip between two contours of equal length: 2 x (len - 1)
// triangles; nothing when the lengths differ.
void triangulateBetweenPaths(const std::vector<QVector3D>& a, const std::vector<QVector3D>& b,
                             std::vector<QVector3D>& vertices, std::vector<QVector3D>& normals);
// An open strip between two polylines of any lengths (the shorter diagonal
// wins): len(a) + len(b) - 2 triangles.
void triangulateBetweenPolylines(const std::vector<QVector3D>& a,
                                 const std::vector<QVector3D>& b,
                                 std::vector<QVector3D>& vertices,
                                 std::vector<QVector3D>& normals);
// extra + len(a) + len(b) - 2 triangles walking around both loops from a's
// first point and b's point nearest to it.
void triangulateBetweenLoops(const std::vector<QVector3D>& a, const std::vector<QVector3D>& b,
                             std::vector<QVector3D>& vertices, std::vector<QVector3D>& normals,
                             int extra);
// Splits the triangle until no squared edge length exceeds maxSq; appends
// three vertices per triangle, winding kept.
void subdivideTriangle(const QVector3D& a, const QVector3D& b, const QVector3D& c, float maxSq,
                       std::vector<QVector3D>& out);
// Index triples covering a triangle cut by a plane: onCut[k] is the index to
// use when corner k lies on the cut, edgeCut[k] the new vertex on the edge
// from corner k to k + 1 (-1: none). Appends two or three triples.
void splitTriangleByCut(const int32_t v[3], const int32_t onCut[3], const int32_t edgeCut[3],
                        std::vector<IndexTriple>& out);

} // namespace printerHelper
