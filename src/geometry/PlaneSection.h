#pragma once

#include <QVector>
#include <QVector2D>
#include <QVector3D>

#include <vector>

#include "geometry/SectionSeg.h"

struct SectionTriangleSource;

// Cutting triangles by a horizontal plane z = h. The triangle's corners come
// ordered by z (first and last are the extremes), as the plane query of the
// mesh iterator delivers them.
namespace PlaneSection {

// The xy of the edge v-w at height h; a horizontal edge gives its midpoint.
QVector2D cutEdgeZ(const QVector3D& v, const QVector3D& w, float h);
bool intersectTriangleZ(const QVector3D tri[3], float h, SectionSeg& seg);
// Appends the triangle's segment with its ends snapped to the 0.005 grid, so
// that the two triangles on a shared edge give bit-identical ends.
bool sliceTriangle(const QVector3D tri[3], float h, QVector<SectionSeg>& segs);
// Joined closed paths as plain vectors, appended to out. The source, when
// given, is for diagnostics (see PathGenerator::segsToPath).
bool segsToStdPaths(QVector<SectionSeg>& segs, std::vector<std::vector<QVector2D>>& out,
                    const QVector2D& offset, bool join, const SectionTriangleSource* source = nullptr);

} // namespace PlaneSection
