#pragma once

#include <cstdint>

#include "core/Vec3d.h"
#include "core/Vec3i.h"

// Exact tests of the mesh boolean on integer points against triangles whose
// normals are kept in 64 bits; products are summed in 128 bits.
namespace TrisBoolOpMath {

// Nearest integer to c * scale, halves away from zero.
int32_t roundToGrid(float c, double scale);
// (b - a) x (c - b).
void triangleNormal(const Vec3i& a, const Vec3i& b, const Vec3i& c, int64_t* normal);
bool isZero(const int64_t* v);
// Sign of d . n.
int dotSign(const Vec3i& d, const int64_t* n);
// Sign of the dot product of two 64-bit vectors.
int dotSign(const int64_t* a, const int64_t* b);
// m on the line through a and b, strictly between them.
bool strictlyBetween(const Vec3i& a, const Vec3i& m, const Vec3i& b);
// p coplanar with the triangle and strictly inside all three of its edges.
bool pointInTriangle(const Vec3i& p, const Vec3i* triangle, const int64_t* normal);
// The open segment PQ crosses the triangle's interior in one point.
// `exact` gets the crossing before rounding, which lies in the triangle's plane.
bool segmentCrossesTriangle(const Vec3i& P, const Vec3i& Q, const Vec3i* triangle,
                            const int64_t* normal, Vec3i& crossing, Vec3d& exact);
// Where the lines through two crossing segments PQ and RO meet, on PQ.
Vec3d crossingOnFirst(const Vec3i& P, const Vec3i& Q, const Vec3i& R, const Vec3i& O);
// The closed x, y and z ranges of two point sets meet.
bool rangesMeet(const Vec3i* a, int countA, const Vec3i* b, int countB);

} // namespace TrisBoolOpMath
