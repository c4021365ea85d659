#pragma once

#include <QVector3D>

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

// The ways on from every point of a section: the neighbour's index and the
// normal of the face the two share, in the order they were added. Nearly
// every point of a section has two, so those live in the point's own place,
// side by side with the other points' in one array: building the graph and
// walking it read one place per point, not a list of its own somewhere on
// the heap. A point with more moves them to a list of its own. The array
// and the lists keep their memory from one section to the next.
class SectionGraphAdjacency
{
public:
    using Edge = std::pair<int, QVector3D>;

    // One point's ways on, as a range.
    class Neighbours
    {
    public:
        Neighbours(const Edge* first, size_t count) : first_(first), count_(count) {}
        const Edge* begin() const { return first_; }
        const Edge* end() const { return first_ + count_; }
        size_t size() const { return count_; }
        bool empty() const { return count_ == 0; }
        const Edge& operator[](size_t k) const { return first_[k]; }

    private:
        const Edge* first_;
        size_t count_;
    };

    Neighbours operator[](size_t point) const
    {
        const Node& node = nodes_[point];
        if (node.spill < 0)
            return {node.held, node.count};
        const std::vector<Edge>& list = spills_[size_t(node.spill)];
        return {list.data(), list.size()};
    }

    // Forgets every point's ways; the memory stays.
    void clear()
    {
        used_ = 0;
        spillsUsed_ = 0;
    }

    // Room for one more point, with no ways on yet.
    void addPoint()
    {
        if (used_ == nodes_.size())
            nodes_.emplace_back();
        Node& node = nodes_[used_++];
        node.count = 0;
        node.spill = -1;
    }

    // Room for `count` more points, with no ways on yet.
    void addPoints(size_t count)
    {
        if (used_ + count > nodes_.size())
            nodes_.resize(used_ + count);
        for (size_t k = used_; k < used_ + count; ++k) {
            nodes_[k].count = 0;
            nodes_[k].spill = -1;
        }
        used_ += count;
    }

    // The first way from `point` to `to`, or null.
    Edge* find(int point, int to)
    {
        Node& node = nodes_[size_t(point)];
        Edge* first = node.spill < 0 ? node.held : spills_[size_t(node.spill)].data();
        const size_t count = node.spill < 0 ? node.count : spills_[size_t(node.spill)].size();
        for (size_t k = 0; k < count; ++k)
            if (first[k].first == to)
                return first + k;
        return nullptr;
    }

    void add(int point, int to, const QVector3D& normal)
    {
        Node& node = nodes_[size_t(point)];
        if (node.spill >= 0) {
            spills_[size_t(node.spill)].emplace_back(to, normal);
        } else if (node.count < inPlace) {
            node.held[node.count++] = Edge(to, normal);
        } else {
            spill_(node).emplace_back(to, normal);
        }
    }

    // Removes every way from `point` to `to`, keeping the others' order.
    void remove(int point, int to)
    {
        Node& node = nodes_[size_t(point)];
        if (node.spill >= 0) {
            std::vector<Edge>& list = spills_[size_t(node.spill)];
            size_t kept = 0;
            for (const Edge& e : list)
                if (e.first != to)
                    list[kept++] = e;
            list.resize(kept);
            return;
        }
        uint32_t kept = 0;
        for (uint32_t k = 0; k < node.count; ++k)
            if (node.held[k].first != to)
                node.held[kept++] = node.held[k];
        node.count = kept;
    }

    // Gives the memory back.
    void release()
    {
        std::vector<Node>().swap(nodes_);
        std::vector<std::vector<Edge>>().swap(spills_);
        clear();
    }

private:
    static constexpr uint32_t inPlace = 2;

    struct Node
    {
        Edge held[inPlace];
        uint32_t count = 0;
        // The list holding this point's ways once they outgrew its own place.
        int32_t spill = -1;
    };

    // Moves the point's ways into a list of its own, reusing one left from
    // an earlier section where there is one.
    __attribute__((noinline)) std::vector<Edge>& spill_(Node& node)
    {
        if (spillsUsed_ == spills_.size())
            spills_.emplace_back();
        std::vector<Edge>& list = spills_[spillsUsed_];
        node.spill = int32_t(spillsUsed_++);
        list.assign(node.held, node.held + node.count);
        return list;
    }

    std::vector<Node> nodes_;
    size_t used_ = 0;
    std::vector<std::vector<Edge>> spills_;
    size_t spillsUsed_ = 0;
};
