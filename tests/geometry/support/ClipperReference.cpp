/*
 * Converts integer paths to the clipping library's form, runs one boolean or offset operation, and
 * sums the signed areas of the result. Even-odd and union areas share one route and differ only in
 * fill rule. Each call builds its own clipper, so no state carries over.
 */
#include "ClipperReference.h"

#include <polyclipping/clipper.hpp>

namespace ClipperReference {

static ClipperLib::Paths toClipper(const IntPaths& paths)
{
    ClipperLib::Paths out;
    for (const std::vector<Vec2i>& path : paths) {
        ClipperLib::Path p;
        for (const Vec2i& v : path)
            p.push_back(ClipperLib::IntPoint(v.x, v.y));
        out.push_back(p);
    }
    return out;
}

// Outer boundaries come back with positive area and holes with negative, so a 10 by 10 square with
// a 4 by 4 hole gives 100 - 16 = 84.
static double totalArea(const ClipperLib::Paths& paths)
{
    double area = 0.0;
    for (const ClipperLib::Path& p : paths)
        area += ClipperLib::Area(p);
    return area;
}

static double combinedArea(const IntPaths& paths, ClipperLib::PolyFillType fill)
{
    ClipperLib::Clipper clipper;
    clipper.AddPaths(toClipper(paths), ClipperLib::ptSubject, true);
    ClipperLib::Paths solution;
    clipper.Execute(ClipperLib::ctUnion, solution, fill, fill);
    return totalArea(solution);
}

double evenOddArea(const IntPaths& paths)
{
    return combinedArea(paths, ClipperLib::pftEvenOdd);
}

double unionArea(const IntPaths& paths)
{
    // Two identical counter-clockwise squares wind to 2 and count once here, but give 0 under
    // even-odd.
    return combinedArea(paths, ClipperLib::pftPositive);
}

double intersectionArea(const IntPaths& a, const IntPaths& b)
{
    ClipperLib::Clipper clipper;
    clipper.AddPaths(toClipper(a), ClipperLib::ptSubject, true);
    clipper.AddPaths(toClipper(b), ClipperLib::ptClip, true);
    ClipperLib::Paths solution;
    clipper.Execute(ClipperLib::ctIntersection, solution, ClipperLib::pftPositive, ClipperLib::pftPositive);
    return totalArea(solution);
}

double roundOffsetArea(const IntPaths& paths, double delta, double arcTolerance)
{
    // The 2.0 is the miter limit, which round joins ignore.
    ClipperLib::ClipperOffset offset(2.0, arcTolerance);
    offset.AddPaths(toClipper(paths), ClipperLib::jtRound, ClipperLib::etClosedPolygon);
    ClipperLib::Paths solution;
    offset.Execute(solution, delta);
    return totalArea(solution);
}

} // namespace ClipperReference
