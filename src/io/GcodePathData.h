#pragma once

#include "io/GcodePoint.h"

#include <QHash>
#include <QList>
#include <vector>

class Job;
class QIODevice;
struct GcodeLine;

// The points a G-code file visits, grouped by height. Only straight moves,
// homing, positioning modes, position reset and tool selection matter;
// every other command is ignored.
class GcodePathData
{
public:
    GcodePathData();

    // What a move without an extrusion word is: a travel in printer G-code;
    // a drawn line in the picture designer's files, which carry no E words.
    enum class BareMoves { travel, draw };

    // Reads from the device's current position to its end, or until the
    // job is cancelled (the caller then drops the result).
    void readFile(QIODevice& file, Job& job, BareMoves bareMoves = BareMoves::travel);

    std::vector<GcodePoint> points;
    QHash<float, std::vector<int>> pointsByHeight;
    QList<float> heights;  // heights that received extrusion, ascending
    float maxZ = 0.0f;
    float minX, minY, maxX, maxY;
    float centreX = 0.0f;
    float centreY = 0.0f;

private:
    struct MachineState;
    void clear_();
    void applyMove_(const GcodeLine& line, MachineState& state);
};
