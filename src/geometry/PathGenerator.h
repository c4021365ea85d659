#pragma once

#include <QList>
#include <QVector>
#include <QVector2D>

#include "geometry/SectionSeg.h"

struct SectionTriangleSource;

// Joins an unordered list of section segments into paths: first along
// exactly shared end points (taking the straightest way on at a point where
// several meet), then by distance until every path is closed. A closed path
// repeats its first point.
class PathGenerator
{
public:
    // paths should be empty on entry; false only for an empty segment list.
    // With a source, paths that must be closed by distance are first left
    // in the developer's debug list unless it is already shown.
    static bool segsToPath(const QVector<SectionSeg>& segs, QList<QVector<QVector2D>>& paths,
                           const QVector2D& offset, bool join, const SectionTriangleSource* source = nullptr);
    // One pass of joining open paths whose ends lie within about t.
    static void joinOpenPathsByDistance(QList<QVector<QVector2D>*>& open, float t);
};
