#pragma once

#include "slicer/AppendBuffer.h"

#include <cstdint>
#include <vector>

// A layer image as runs of one grey: every row is a list of runs that
// cover its columns 0 .. width - 1 from left to right, two neighbours never
// of the same grey. A layer is mostly long runs, so writers that code runs
// spend their time on the runs and the rows, not on the pixels.
class LayerRunImage
{
public:
    struct Run
    {
        int32_t first;
        int32_t last;
        int16_t grey;
    };

    // Starts an empty image of that size (the runs' memory is kept).
    void reset(int width, int height);
    // Appends a run to the row being built; one of the grey the row ends
    // with extends that run instead.
    void add(int32_t first, int32_t last, int16_t grey)
    {
        if (runs_.size() > rowStart_.back() && runs_[runs_.size() - 1].grey == grey) {
            runs_[runs_.size() - 1].last = last;
            return;
        }
        // Field by field into the array: a run built aside and copied in
        // whole is read back in wider pieces than its fields were stored
        // in, which stalls every run of the layer.
        Run* run = runs_.extend(1);
        run->first = first;
        run->last = last;
        run->grey = grey;
    }
    // Closes the row being built; an empty row becomes one dark run.
    void endRow()
    {
        if (runs_.size() == rowStart_.back())
            add(0, width_ - 1, 0);
        rowStart_.push_back(uint32_t(runs_.size()));
    }
    // For a writer that builds the row in place, as add would: room for up
    // to `count` more runs, not initialised; endRowAt closes the row after
    // the last run written there and gives the rest of the room back.
    Run* rowRoom(size_t count) { return runs_.extend(count); }
    void endRowAt(const Run* end)
    {
        runs_.truncate(size_t(end - runs_.data()));
        endRow();
    }

    int width() const { return width_; }
    int height() const { return height_; }
    int rowCount() const { return int(rowStart_.size()) - 1; }
    const Run* rowBegin(int row) const { return runs_.data() + rowStart_[size_t(row)]; }
    const Run* rowEnd(int row) const { return runs_.data() + rowStart_[size_t(row) + 1]; }
    size_t runCount() const { return runs_.size(); }

    // The samples of the image, row after row (low byte the grey).
    void expandInto(uint16_t* samples) const;

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<uint32_t> rowStart_{0};
    AppendBuffer<Run> runs_;
};
