#pragma once

#include <polyclipping/clipper.hpp>

#include <array>
#include <functional>
#include <vector>

class Job;
class QIODevice;
class SliceLayer;
class SlicerJob;
struct SliceContour;

// A closed loop in integer micrometres.
using ToolpathPath = ClipperLib::Path;
// The loops of one perimeter, in Clipper's order.
using ToolpathShell = ClipperLib::Paths;

struct ToolpathPoint
{
    ClipperLib::cInt x = 0;
    ClipperLib::cInt y = 0;
    bool extrude = false;
};

struct ToolpathLayer
{
    std::array<ToolpathShell, 3> shells;
    float z = 0.0f;
    float thickness = 0.0f;
};

// Exports the model outlines of a slice result as a simple extrusion
// toolpath: three perimeters per layer inside the outlines. Temperatures,
// fan, feeds, line width and extrusion factor are fixed.
class ToolpathGcodeWriter
{
public:
    // The layer at an index, sliced on demand; null when it cannot be had.
    using LayerSource = std::function<const SliceLayer*(int index)>;

    static constexpr double lineWidthMm = 0.4;
    static constexpr double filamentArea = 9.62112750161874;

    // Perimeter k lies (k + 0.5) line widths inside the outlines.
    static std::array<ToolpathShell, 3> shellsOf(const std::vector<SliceContour*>& contours);
    // The moves of one layer: each loop starts with a travel and is closed.
    static std::vector<ToolpathPoint> pointsOf(const ToolpathLayer& layer);

    // Writes the whole file; stops after the current layer when the job is
    // cancelled (the footer is still written). False on a write error.
    [[nodiscard]] static bool write(QIODevice& out, int layerCount, float layerHeight, const LayerSource& layers, Job& job);
};

// The toolpath of the main slicing job's current result.
[[nodiscard]] bool writeToolpathGcode(QIODevice& out, SlicerJob& mainJob, Job& job);
