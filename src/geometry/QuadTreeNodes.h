#pragma once

#include <unordered_set>
#include <vector>

// Node storage shared by the float and the integer quadtree: a complete tree
// of fixed depth kept in one array, node k having the children 4k+1 .. 4k+4.
// Rect must offer a free function meets(const Rect&, const Rect&) (closed
// test: touching rectangles meet).
template <typename Rect, typename Item>
class QuadTreeNodes
{
public:
    struct Node
    {
        Rect rect;
        std::vector<Item*> bucket;
    };

    // split(parent, quadrant 0..3) gives the rectangle of child 4k+1+quadrant.
    template <typename Split>
    void build(const Rect& bounds, int depth, Split split)
    {
        size_t count = 0;
        size_t levelSize = 1;
        for (int level = 0; level < depth; ++level) {
            if (level == depth - 1)
                firstLeaf_ = count;
            count += levelSize;
            levelSize *= 4;
        }
        nodes_.resize(count);
        nodes_[0].rect = bounds;
        // Parents come before their children, so one forward sweep fills all.
        for (size_t k = 0; k < firstLeaf_; ++k)
            for (int q = 0; q < 4; ++q)
                nodes_[4 * k + 1 + q].rect = split(nodes_[k].rect, q);
    }

    size_t nodeCount() const { return nodes_.size(); }
    size_t firstLeaf() const { return firstLeaf_; }
    const Node& node(size_t k) const { return nodes_[k]; }

    void insert(Item* item, const Rect& rect) { insertAt_(0, item, rect); }
    // The bucket of leaf number `leaf` (0 for the first leaf), for trees
    // that find their leaves without walking the nodes.
    std::vector<Item*>& leafBucket(size_t leaf) { return nodes_[firstLeaf_ + leaf].bucket; }
    // What search collects from one leaf, for such trees.
    template <typename Test>
    void collectLeaf(size_t leaf, bool& stop, std::vector<Item*>& result, Test test)
    {
        collectBucket_(nodes_[firstLeaf_ + leaf].bucket, stop, result, test);
    }

    // Collects every not yet visited item of the leaves meeting rect, marking
    // it visited, and calls test(item) after appending it; stop ends the walk.
    template <typename Test>
    void search(const Rect& rect, bool& stop, std::vector<Item*>& result, Test test)
    {
        for (Item* item : result)
            item->visited = false;
        result.clear();
        stop = false;
        searchAt_(0, rect, stop, result, test);
    }

    void clear()
    {
        for (Node& n : nodes_)
            n.bucket.clear();
    }

    // Deletes every distinct stored item once, however many leaves hold it.
    void deleteItems()
    {
        std::unordered_set<Item*> seen;
        for (Node& n : nodes_) {
            for (Item* item : n.bucket)
                if (item && seen.insert(item).second)
                    delete item;
            n.bucket.clear();
        }
    }

private:
    bool isLeaf_(size_t k) const { return k >= firstLeaf_; }

    void insertAt_(size_t k, Item* item, const Rect& rect)
    {
        Node& n = nodes_[k];
        if (!meets(n.rect, rect))
            return;
        if (isLeaf_(k)) {
            n.bucket.push_back(item);
            return;
        }
        for (size_t c = 4 * k + 1; c <= 4 * k + 4; ++c)
            insertAt_(c, item, rect);
    }

    template <typename Test>
    void searchAt_(size_t k, const Rect& rect, bool& stop, std::vector<Item*>& result, Test& test)
    {
        if (stop)
            return;
        Node& n = nodes_[k];
        if (!meets(n.rect, rect))
            return;
        if (!isLeaf_(k)) {
            for (size_t c = 4 * k + 1; c <= 4 * k + 4 && !stop; ++c)
                searchAt_(c, rect, stop, result, test);
            return;
        }
        collectBucket_(n.bucket, stop, result, test);
    }

    template <typename Test>
    static void collectBucket_(const std::vector<Item*>& bucket, bool& stop, std::vector<Item*>& result, Test& test)
    {
        for (Item* item : bucket) {
            if (stop)
                return;
            if (item->visited)
                continue;
            item->visited = true;
            result.push_back(item);
            test(item);
        }
    }

    std::vector<Node> nodes_;
    size_t firstLeaf_ = 0;
};
