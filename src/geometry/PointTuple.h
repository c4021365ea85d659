#pragma once

#include <QVector3D>

#include <tuple>

// A point as an exactly compared, ordered key: maps of points and of edges
// between them find a corner only where its coordinates are bit for bit equal.
using PointTuple = std::tuple<float, float, float>;

inline PointTuple pointTupleOf(const QVector3D& v)
{
    return {v.x(), v.y(), v.z()};
}

inline QVector3D vectorOf(const PointTuple& p)
{
    return QVector3D(std::get<0>(p), std::get<1>(p), std::get<2>(p));
}
