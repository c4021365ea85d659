#pragma once

#include <QVector>
#include <QVector3D>

// The cone-shaped marker drawn where a drain hole is about to be dug: an
// apex fan and a tapered side wall of `sides` facets around the hole axis,
// in the coloured-vertex layout with the colour (0, 1, 0). out is sized to
// sides x 108 floats; triangles with a NaN are skipped without a gap and the
// rest stays zero. freeAxis orients the facets by the axis alone; otherwise
// they line up with the view's up direction, turned by angle.
void buildHoleMarkerMesh(bool freeAxis, const QVector3D& point, const QVector3D& direction,
                         float length, float back, int sides, float angle, QVector<float>* out,
                         float taper);
