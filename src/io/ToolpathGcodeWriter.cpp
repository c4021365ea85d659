/*
 * Turns slice contours into G-code text: write fetches a layer, shellsOf offsets its contours into
 * loops, pointsOf flattens those into travel and extruding moves, and write prints them. Geometry
 * stays in integer micrometres until a line is printed. The extrusion total and the previous point
 * carry over between layers, so layers must be written in order.
 */
#include "io/ToolpathGcodeWriter.h"

#include "jobs/Job.h"
#include "slicer/SliceContour.h"
#include "slicer/SliceLayer.h"
#include "slicer/SlicerJob.h"

#include <QIODevice>
#include <QTextStream>

#include <cmath>

namespace {

constexpr double micrometresPerMm = 1000.0;
constexpr double plateOriginMm = 100.0;
constexpr int extrudeFeed = 3000;
constexpr int travelFeed = 6000;
constexpr int layerMoveFeed = 1800;

ToolpathPath toIntegerPath(const SliceContour& contour)
{
    ToolpathPath path;
    path.reserve(contour.points.size());
    for (const QVector2D& p : contour.points)
        path.push_back(ClipperLib::IntPoint(ClipperLib::cInt(double(p.x()) / 0.001),
                                            ClipperLib::cInt(double(p.y()) / 0.001)));
    return path;
}

QString pointLine(const ToolpathPoint& p)
{
    return QString::asprintf("G1 X%.3f Y%.3f ", double(p.x) / micrometresPerMm + plateOriginMm,
                             double(p.y) / micrometresPerMm + plateOriginMm);
}

} // namespace

std::array<ToolpathShell, 3> ToolpathGcodeWriter::shellsOf(const std::vector<SliceContour*>& contours)
{
    std::array<ToolpathShell, 3> shells;
    for (int k = 0; k < 3; ++k) {
        // 200, 600 and 1000 micrometres, so neighbouring paths lie one line width apart.
        const double distance = (k + 0.5) * lineWidthMm * micrometresPerMm;
        ToolpathShell collected;
        for (const SliceContour* contour : contours) {
            // Each contour is offset alone because the sign of the distance depends on its outer
            // flag. An outline narrower than twice the distance leaves no loop.
            ClipperLib::ClipperOffset offset(2.0, 0.25);
            offset.AddPath(toIntegerPath(*contour), ClipperLib::jtRound, ClipperLib::etClosedPolygon);
            ToolpathShell loops;
            // Outer outlines shrink, holes grow: both move into the material.
            offset.Execute(loops, contour->outer ? -distance : distance);
            collected.insert(collected.end(), loops.begin(), loops.end());
        }
        // Resolves overlaps between the separately offset loops; under even-odd filling a hole's
        // loop inside an outer one stays a hole.
        ClipperLib::SimplifyPolygons(collected, shells[size_t(k)], ClipperLib::pftEvenOdd);
    }
    return shells;
}

std::vector<ToolpathPoint> ToolpathGcodeWriter::pointsOf(const ToolpathLayer& layer)
{
    std::vector<ToolpathPoint> points;
    for (const ToolpathShell& shell : layer.shells) {
        for (const ToolpathPath& path : shell) {
            if (path.empty())
                continue;
            points.push_back(ToolpathPoint{path.front().X, path.front().Y, false});
            for (size_t i = 1; i < path.size(); ++i)
                points.push_back(ToolpathPoint{path[i].X, path[i].Y, true});
            // Clipper leaves the closing edge implicit: a square of four points gives one travel
            // and four extruding moves.
            if (!(path.back() == path.front()))
                points.push_back(ToolpathPoint{path.front().X, path.front().Y, true});
        }
    }
    return points;
}

bool ToolpathGcodeWriter::write(QIODevice& out, int layerCount, float layerHeight, const LayerSource& layers,
                                Job& job)
{
    QTextStream stream(&out);
    stream << "M109 S200\nG21\nG90\nG28\nG1 Z15.0 F9000\nG92 E0\n";

    // Bead cross-section over filament cross-section: a layer height of 0.1 gives 0.1 * 0.4 /
    // 9.6211, about 0.00416, so a 10 mm line adds 0.0416 to E.
    const float extrusionPerMm = layerHeight * float(lineWidthMm) / float(filamentArea);
    // E is printed as a running total from the G92 E0 above, so it is not reset per layer.
    float extruded = 0.0f;
    ToolpathPoint previous;
    float z = 0.0f;
    const float firstZ = 0.0f;
    for (int i = 0; i < layerCount && !job.cancelRequested; ++i) {
        ToolpathLayer layer;
        // A null layer keeps empty shells, yet z still rises, so later layers stay at their
        // height.
        if (const SliceLayer* slice = layers(i))
            layer.shells = shellsOf(slice->modelContours);
        if (i > 0)
            z += layerHeight;
        layer.z = z;
        layer.thickness = layerHeight;
        if (job.reportProgress)
            job.setProgress(float((i + 0.5) / layerCount));

        stream << ";Layer " << i << "\n";
        stream << (i == 0 ? "M107\n" : "M106\n");
        // With a layer height of 0.1, layer 0 prints at 0.1 and layer 1 at 0.2.
        stream << "G0 Z" << (layerHeight + firstZ + layer.z) << " F" << layerMoveFeed << "\n";
        stream << "G0 F" << travelFeed << "\n";
        for (const ToolpathPoint& point : pointsOf(layer)) {
            if (point.extrude) {
                const double length =
                    std::hypot(double(point.x - previous.x), double(point.y - previous.y)) / micrometresPerMm;
                extruded += float(length) * extrusionPerMm;
                stream << QString::asprintf("G1 X%.3f Y%.3f E%.4f", double(point.x) / micrometresPerMm + plateOriginMm,
                                            double(point.y) / micrometresPerMm + plateOriginMm, double(extruded));
            } else {
                stream << pointLine(point);
            }
            // Feed is printed only when the kind of move changes; the file's first travel relies
            // on the G0 F line above.
            if (point.extrude != previous.extrude)
                stream << " F" << (point.extrude ? extrudeFeed : travelFeed);
            stream << "\n";
            previous = point;
        }
    }
    stream << "M104 S0\nM140 S0\nM84\n";
    // Buffered text must reach the device before the status can show a failed write.
    stream.flush();
    return stream.status() == QTextStream::Ok;
}

bool writeToolpathGcode(QIODevice& out, SlicerJob& mainJob, Job& job)
{
    return ToolpathGcodeWriter::write(out, mainJob.layerCount(), mainJob.layerHeight,
                                      [&mainJob](int index) -> const SliceLayer* { return mainJob.getLayer(index); },
                                      job);
}
