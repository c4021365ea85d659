#pragma once

#include <QVector2D>

#include <vector>

#include "core/Vec2i.h"

// Whether points and closed paths lie inside closed paths. The boundary counts
// as inside: a point on an edge or at a vertex is inside.
namespace printerHelper {

bool pointInPolygon2f(QVector2D p, const std::vector<QVector2D>& path);
bool pointInPolygonInt(Vec2i p, const std::vector<Vec2i>& path);

// Judged by one test point just inside inner's first real edge; interiorOnLeft
// tells on which side of its edges inner's interior lies.
bool pathContainPath(const std::vector<QVector2D>& outer, const std::vector<QVector2D>& inner,
                     bool interiorOnLeft);

// Exact, also for paths that share vertices: inconsistent input answers false
// and writes an error line.
bool pathContainPathInt(const std::vector<Vec2i>& outer, const std::vector<Vec2i>& inner);

} // namespace printerHelper
