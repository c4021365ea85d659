#pragma once
// A group of polylines built from point lists or from marked paths, with
// helpers to show one line or all of them.

#include "scene/polyline_node.h"

#include <list>
#include <memory>
#include <string>

class polylines_node
{
public:
    using PointLists = std::list<std::shared_ptr<polyline_object::Points>>;
    using PathList = std::list<std::shared_ptr<polyline_object::polyline_path_t>>;

    std::list<std::shared_ptr<polyline_node>> nodes;

    explicit polylines_node(PointLists& lines);
    explicit polylines_node(PathList& paths);
    polylines_node(const polylines_node&) = delete;
    polylines_node& operator=(const polylines_node&) = delete;
    virtual ~polylines_node() = default;
    virtual bool render(RenderPolyLineInterface* r);

    // Random colours from the C library's rand().
    void updatePolyLines(PointLists& lines);
    // Marked paths red, the others blue.
    void updatePolyTrees(PathList& paths);
    // Shows only line index and paints every line red; false for an index
    // outside the group.
    bool setPolyLineShowOnly(int index);
    void setPolyLineShowAll(bool visible);

    // Debug setting: when on, setPolyLineShowOnly writes the shown line's
    // points to "watch.txt" in a private temporary folder.
    static void set_trace_points(bool on);
    static bool trace_points();
    // Path of the trace file last written; empty when none was.
    static std::string trace_file_path();

private:
    void write_trace_(int index) const;
};
