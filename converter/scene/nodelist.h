#pragma once
// The nodes of one model instance (or any selection of nodes) with a cached
// box of their world boxes. The cache is rebuilt only by del_filter_node and
// grown by add_nodelist; appending leaves it alone.

#include "scene/tool_node_info.h"
#include "trimesh/TriMesh.h"

#include <functional>
#include <list>
#include <memory>
#include <vector>

template <class T>
class nodelist
{
public:
    std::list<std::shared_ptr<T>> nodes;
    trimesh::Box<3, float> bbox;

    void push_back(std::shared_ptr<T> node) { nodes.push_back(std::move(node)); }
    std::size_t size() const { return nodes.size(); }

    void clear()
    {
        nodes.clear();
        bbox.valid = false;
    }

    // first_only: pick id of the first match or -1; otherwise the match count.
    int check_filter_node(std::function<bool(T&)> pred, bool first_only) const
    {
        int count = 0;
        for (const std::shared_ptr<T>& node : nodes) {
            if (!pred(*node)) continue;
            if (first_only) return node->pick_id;
            ++count;
        }
        return first_only ? -1 : count;
    }

    // Removes the matches (only the first with first_only) and returns their
    // tool records in removal order; the box then covers the members left.
    template <class U>
    std::vector<std::shared_ptr<tool_node_info>> del_filter_node(std::function<bool(U&)> pred, bool first_only)
    {
        bbox.valid = false;
        std::vector<std::shared_ptr<tool_node_info>> removed;
        for (auto it = nodes.begin(); it != nodes.end();) {
            if ((!first_only || removed.empty()) && pred(**it)) {
                removed.push_back((*it)->get_toolnode_info());
                it = nodes.erase(it);
                continue;
            }
            bbox += (*it)->nodeverts.bbox;
            ++it;
        }
        return removed;
    }

    void add_nodelist(nodelist other)
    {
        for (std::shared_ptr<T>& node : other.nodes) {
            nodes.push_back(node);
            bbox += node->nodeverts.bbox;
        }
    }
};
