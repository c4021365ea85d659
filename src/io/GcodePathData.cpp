/*
 * Replays G-code line by line against a small model of the machine and keeps each position that a
 * straight move reaches. readFile drops the last result, feeds the parsed lines to a MachineState
 * that lives for that one read, and hands the moves to applyMove_, which stores the points and
 * grows the bounds and the set of layer heights. The heights list and the centre are derived from
 * these only after the loop has ended.
 */
#include "io/GcodePathData.h"

#include "io/GcodeLine.h"
#include "jobs/Job.h"

#include <QIODevice>

#include <algorithm>
#include <cfloat>
#include <set>

namespace {
constexpr int maxLineLength = 4095;
}

// What earlier lines leave behind for the next one. It starts afresh with each read, at the
// origin, with tool 0 and absolute positioning.
struct GcodePathData::MachineState
{
    float x = 0.0f, y = 0.0f, z = 0.0f;
    float extruder[3] = {0.0f, 0.0f, 0.0f};
    int tool = 0;
    float feed = 0.0f;
    bool absolute = true;
    GcodePathData::BareMoves bareMoves = GcodePathData::BareMoves::travel;
    // Sorted and free of duplicates, so many moves at 0.2 yield one layer.
    std::set<float> layerHeights;

    // Extruder values exist for tools 0 to 2 only; E under any other tool
    // moves nothing that is kept.
    float* currentExtruder()
    {
        // Null for a tool such as T5, so callers test the pointer before writing.
        return tool >= 0 && tool < 3 ? &extruder[tool] : nullptr;
    }
};

GcodePathData::GcodePathData()
{
    clear_();
}

void GcodePathData::clear_()
{
    points.clear();
    pointsByHeight.clear();
    heights.clear();
    maxZ = 0.0f;
    // Inverted bounds, so that the first counted point replaces all four.
    minX = minY = FLT_MAX;
    maxX = maxY = -FLT_MAX;
    centreX = centreY = 0.0f;
}

void GcodePathData::readFile(QIODevice& file, Job& job, BareMoves bareMoves)
{
    clear_();
    MachineState state;
    state.bareMoves = bareMoves;
    char buffer[maxLineLength + 1];
    const qint64 size = file.size();
    GcodeLine line;

    while (!job.cancelRequested) {
        if (job.reportProgress && size > 0)
            job.setProgress(float(double(file.pos()) / double(size)));
        const qint64 length = file.readLine(buffer, sizeof buffer);
        if (length <= 0)
            break;
        parseGcodeLine(buffer, int(length), line);

        if (line.command == 'T') {
            state.tool = line.code;
            continue;
        }
        if (line.command != 'G')
            continue;
        switch (line.code) {
        case 0:
        case 1:
            applyMove_(line, state);
            break;
        // Homing zeroes the named axes, or all three when none is named: from (10, 20, 5), G28 X
        // leads to (0, 20, 5). No point is stored.
        case 28: {
            const bool any = GcodeLine::isSet(line.x) || GcodeLine::isSet(line.y)
                             || GcodeLine::isSet(line.z);
            if (!any || GcodeLine::isSet(line.x)) state.x = 0.0f;
            if (!any || GcodeLine::isSet(line.y)) state.y = 0.0f;
            if (!any || GcodeLine::isSet(line.z)) state.z = 0.0f;
            break;
        }
        case 90:
            state.absolute = true;
            break;
        case 91:
            state.absolute = false;
            break;
        // Renames the current position without storing a point; later relative moves count from
        // the new values. At x 50, G92 X0 followed by a relative X5 ends at 5.
        case 92:
            if (GcodeLine::isSet(line.x)) state.x = line.x;
            if (GcodeLine::isSet(line.y)) state.y = line.y;
            if (GcodeLine::isSet(line.z)) state.z = line.z;
            if (GcodeLine::isSet(line.e))
                if (float* extruder = state.currentExtruder())
                    *extruder = line.e;
            if (GcodeLine::isSet(line.a)) state.extruder[0] = line.a;
            if (GcodeLine::isSet(line.b)) state.extruder[1] = line.b;
            if (GcodeLine::isSet(line.c)) state.extruder[2] = line.c;
            break;
        default:
            break;
        }
    }

    heights.reserve(int(state.layerHeights.size()));
    for (float height : state.layerHeights)
        heights.append(height);
    // If no move counted, the bounds still hold plus and minus FLT_MAX, which add up to 0, and so
    // the centre is 0.
    centreX = (maxX + minX) * 0.5f;
    centreY = (maxY + minY) * 0.5f;
}

void GcodePathData::applyMove_(const GcodeLine& line, MachineState& state)
{
    // An I word overrides the positioning mode for this move only.
    bool absolute = state.absolute;
    if (GcodeLine::isSet(line.i))
        absolute = line.iInt > 0;
    // Printer moves without an extrusion word deposit nothing and so never
    // count towards the layer heights or the bounds; a drawn move holds the
    // lowest float, which is set but no amount.
    float extrusion = state.bareMoves == BareMoves::draw ? -FLT_MAX : gcodeUnsetFloat;
    int pointTool = state.tool;

    // An axis without a word stays where it was. From x 10, the word X5 leads to 5 in absolute
    // mode and to 15 in relative mode.
    auto coordinate = [absolute](float& axis, float word) {
        if (GcodeLine::isSet(word))
            axis = absolute ? word : axis + word;
    };
    coordinate(state.x, line.x);
    coordinate(state.y, line.y);
    coordinate(state.z, line.z);

    if (GcodeLine::isSet(line.e)) {
        if (float* extruder = state.currentExtruder())
            *extruder = absolute ? line.e : *extruder + line.e;
        // Set even when the tool has no stored extruder, so such a move can still open a layer.
        extrusion = line.e;
    }
    const float extruderWords[3] = {line.a, line.b, line.c};
    for (int k = 0; k < 3; ++k) {
        if (!GcodeLine::isSet(extruderWords[k]))
            continue;
        if (absolute) {
            state.extruder[k] = extruderWords[k];
            extrusion = line.e;
        } else {
            state.extruder[k] += extruderWords[k];
            extrusion = state.extruder[k];
        }
        // The point gets the tool of the last such word, while the selected tool stays as it is.
        pointTool = k;
    }
    if (GcodeLine::isSet(line.f))
        state.feed = line.f;

    GcodePoint point;
    point.x = state.x;
    point.y = state.y;
    point.z = state.z;
    point.extrusion = extrusion;
    point.feed = state.feed;
    point.tool = pointTool;
    // Must come before the push below: the current size is the index that the new point is about
    // to get.
    pointsByHeight[point.z].push_back(int(points.size()));
    points.push_back(point);
    // Travels count here too, so maxZ can lie above the last entry of heights.
    maxZ = std::max(maxZ, point.z);

    if (GcodeLine::isSet(extrusion) && (GcodeLine::isSet(line.x) || GcodeLine::isSet(line.y))) {
        minX = std::min(minX, point.x);
        maxX = std::max(maxX, point.x);
        minY = std::min(minY, point.y);
        maxY = std::max(maxY, point.y);
        state.layerHeights.insert(point.z);
    }
}
