#pragma once

#include <QImage>

#include <vector>

// Edge analysis and straight-line detection for the picture designer. Holds
// no state: every call works on arrays of its own, so it is reentrant.
class ImageEdgeTools
{
public:
    static ImageEdgeTools* getInstance();

    // Edges of the picture scaled to fit 300 x 300. Edge mode: the weak-edge
    // map, white on black, w x h. Panel mode: five w-wide panels side by side
    // (suppressed magnitude, magnitude, strong, weak, hysteresis result).
    QImage edgeImage(const QImage& picture, bool edgeMode) const;

    // Straight lines of an edge picture, white on black, each drawn only
    // between its outermost supporting edge pixels.
    QImage lineImage(const QImage& edges) const;

    // Whether accumulator cell (d, k) of a rows x 180 table is a line peak.
    // Ties along the angle axis go to the smaller angle index.
    static bool isHoughPeak(const std::vector<int>& accumulator, int rows, int d, int k);

    static constexpr int angleCount = 180;
    // More than twenty fully white pixels must vote for a line.
    static constexpr int peakVotes = 20 * 255;

private:
    ImageEdgeTools() = default;
};
