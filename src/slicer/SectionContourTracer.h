#pragma once

#include "core/Vec2i.h"
#include "slicer/SectionGraphAdjacency.h"
#include "slicer/TracedPointTable.h"

#include <QVector2D>
#include <QVector3D>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class PolygonOffsetter;

// Turns the section of one mesh at one height into closed contours: walks
// the graph of cut points, joins the polylines that stay open and rebuilds
// crossing or overlapping contours by their nesting. Keeps only scratch
// from one section to the next, so each slicing worker has its own.
class SectionContourTracer
{
public:
    using Path = std::vector<QVector2D>;
    using PathList = std::vector<Path>;

    // Grid of the integer rebuild: 1/500 mm.
    static constexpr int intScale = 500;
    // Faces this close to horizontal add nothing to a section.
    static constexpr float horizontalNormalZ = 0.99999887f;

    SectionContourTracer();
    ~SectionContourTracer();
    SectionContourTracer(const SectionContourTracer&) = delete;
    SectionContourTracer& operator=(const SectionContourTracer&) = delete;

    // The contours of the cut points, each point with its neighbours and
    // the normal of the face they share; open polylines are joined.
    void traceSectionContours(const std::vector<QVector2D>& points, const SectionGraphAdjacency& adjacency,
                              PathList& outContours);
    // Rebuilds the contours on the integer grid, keeping those that bound
    // material; numbers gets the nesting number of each. Low layers
    // (cutHeight under 2 mm) without holes count windings down the nesting.
    void regularizeContours(PathList& contours, float cutHeight, std::vector<int32_t>& numbers);
    // Joins open polylines into closed contours: tolerant mutual-nearest
    // passes while many remain, then greedy nearest-gap joining.
    void closeOpenContours(PathList& open, PathList& outContours);
    void joinOpenEnds(PathList& open, float tolerance, PathList& outContours);
    // Gives the scratch's memory back; the next section makes it again.
    void releaseScratch();

private:
    // Every traced point under its grid point (given by the grid paths),
    // the last one on it kept.
    void fillTracedPoints_(const PathList& traced, const std::vector<char>& closed);
    // The loop's points as traced where a traced point lies on them, else
    // as the grid gives them.
    void appendLookedUpPoints_(const std::vector<Vec2i>& loop, Path& out) const;
    static void appendKeptTracedPoints_(const std::vector<Vec2i>& gridPath, const Path& contour, bool closes,
                                        Path& out);

    std::unique_ptr<PolygonOffsetter> offsetter_;
    // Traced point of every grid point of the outlines being cleaned.
    TracedPointTable tracedPoints_;
    // Lists of the walks and of the rebuild, kept from one section to the
    // next for their memory.
    std::vector<char> walkVisited_;
    std::vector<int> walkSeq_;
    std::vector<uint32_t> startKeys_, startOrder_;
    std::vector<uint64_t> startEntries_, startSorted_;
    std::vector<std::vector<Vec2i>> gridPaths_;
};
