/*
 * Measures how far two sets of outlines overlap by converting both to integer paths and
 * intersecting them with Clipper. Bounding boxes gathered during the conversion let sides that lie
 * apart return 0 without any clipping.
 */
#include "slicer/LayerCollision.h"

#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

// Clipper works on integers, so a unit is 0.002 mm: 1.234 mm becomes 617.
constexpr double scale = 500.0;

ClipperLib::Paths toClipper(const LayerCollision::PathList& paths, float box[4])
{
    ClipperLib::Paths out;
    // The box starts inverted so that the first point sets all four sides.
    box[0] = box[1] = FLT_MAX;
    box[2] = box[3] = -FLT_MAX;
    for (const auto& p : paths) {
        ClipperLib::Path c;
        for (const QVector2D& v : p) {
            c.emplace_back(ClipperLib::cInt(std::llround(double(v.x()) * scale)),
                           ClipperLib::cInt(std::llround(double(v.y()) * scale)));
            box[0] = std::min(box[0], v.x());
            box[1] = std::min(box[1], v.y());
            box[2] = std::max(box[2], v.x());
            box[3] = std::max(box[3], v.y());
        }
        // Fewer than three points enclose no area; they have still widened the box.
        if (c.size() >= 3)
            out.push_back(std::move(c));
    }
    return out;
}

} // namespace

double LayerCollision::overlapArea(const PathList& a, const PathList& b)
{
    float boxA[4], boxB[4];
    const ClipperLib::Paths pa = toClipper(a, boxA), pb = toClipper(b, boxB);
    if (pa.empty() || pb.empty() || boxA[0] > boxB[2] || boxB[0] > boxA[2] || boxA[1] > boxB[3]
        || boxB[1] > boxA[3])
        return 0.0;
    ClipperLib::Clipper clipper;
    clipper.AddPaths(pa, ClipperLib::ptSubject, true);
    clipper.AddPaths(pb, ClipperLib::ptClip, true);
    ClipperLib::Paths common;
    // Holes wind the other way, so the non-zero rule keeps them empty.
    clipper.Execute(ClipperLib::ctIntersection, common, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    double area = 0.0;
    for (const ClipperLib::Path& p : common)
        area += ClipperLib::Area(p);
    // Area grows with the square of the scale: 250000 square units are 1 mm².
    return std::fabs(area) / (scale * scale);
}

bool LayerCollision::overlap(const PathList& a, const PathList& b)
{
    return overlapArea(a, b) > minimumOverlap;
}
