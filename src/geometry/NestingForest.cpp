/*
 * Selects outlines of a containment forest by walking it depth-first with a running winding
 * number. At each outline the winding goes up or down by one, a rule for the operation code sets
 * flags in removed, and the value the rule returns becomes the outside winding of the children.
 * Flags are only ever set here, so a later visit can drop an outline but not bring it back.
 */
#include "geometry/NestingForest.h"

namespace {

void removeAt(std::vector<bool>& removed, int index)
{
    // Lets the rules name the parent of a root, -1, without testing for it.
    if (index >= 0 && size_t(index) < removed.size())
        removed[size_t(index)] = true;
}

bool isRemoved(const std::vector<bool>& removed, int index)
{
    return index >= 0 && size_t(index) < removed.size() && removed[size_t(index)];
}

void removeSubtree(int i, const std::vector<std::vector<int>>& children, std::vector<bool>& removed)
{
    removeAt(removed, i);
    for (int c : children[size_t(i)])
        removeSubtree(c, children, removed);
}

// Applies one rule; returns the winding handed to the children.
int applyRule(int i, int parent, int op, int d, bool p, bool pos, std::vector<bool>& removed)
{
    switch (op) {
    case 0:
        if (pos == p)
            removeAt(removed, i);
        break;
    case 1:
        // A hole directly in a hole drops the outer one, while material directly in material drops
        // itself.
        if (!pos && !p)
            removeAt(removed, parent);
        else if (pos && p)
            removeAt(removed, i);
        break;
    case 2:
        if (!pos && parent >= 0 && !p) {
            removeAt(removed, parent);
            // With its parent dropped, the hole stands in for it and the parent's step is taken
            // back: a hole at -1 hands 0 to its children.
            return d + 1;
        }
        if (d < 0)
            removeAt(removed, i);
        break;
    case 3:
        // Keeps only crossings between 0 and 1: material that arrives at 1 and holes that return
        // to 0.
        if (!((pos && d == 1) || (!pos && d == 0)))
            removeAt(removed, i);
        break;
    case 4:
        if (!((pos && d == 2) || (!pos && d > 0)))
            removeAt(removed, i);
        break;
    case 5:
        if (pos) {
            if (d < 2)
                removeAt(removed, i);
            else
                removeAt(removed, parent);
        } else if (d <= 0 || !p || isRemoved(removed, parent)) {
            // The parent's flag may come from an earlier sibling: material at winding 2 or more
            // drops the parent, and a hole visited after it then goes too. The order of children
            // therefore matters.
            removeAt(removed, i);
        }
        break;
    case 6:
        if (d > 0)
            removeAt(removed, i);
        break;
    case 7:
        if (d == 0)
            removeAt(removed, i);
        break;
    default:
        break;
    }
    return d;
}

// Codes other than 0, 2 and 3 mark nothing here and pass the winding on unchanged.
int applyDropOrphanRule(int i, int parent, int op, int d, bool p, bool pos, std::vector<bool>& removed)
{
    switch (op) {
    case 0:
    case 3:
        return applyRule(i, parent, op, d, p, pos, removed);
    case 2:
        if (d == 2) {
            removeAt(removed, i);
            // The children are judged as if the dropped outline were not there.
            return 1;
        }
        if (d == -1) {
            removeAt(removed, parent);
            return 0;
        }
        break;
    default:
        break;
    }
    return d;
}

void markSubtree(int i, int parent, int op, int a, bool parentPositive, const std::vector<bool>& positive,
                 const std::vector<std::vector<int>>& children, std::vector<bool>& removed)
{
    const bool pos = positive[size_t(i)];
    const int d = a + (pos ? 1 : -1);
    // Must run before the descent, since the children need the winding it returns and may read the
    // flag it sets.
    const int inner = applyRule(i, parent, op, d, parentPositive, pos, removed);
    for (int c : children[size_t(i)])
        markSubtree(c, i, op, inner, pos, positive, children, removed);
}

void markSubtreeDropOrphanHoles(int i, int parent, int op, int a, bool parentPositive,
                                const std::vector<bool>& positive,
                                const std::vector<std::vector<int>>& children, std::vector<bool>& removed)
{
    const bool pos = positive[size_t(i)];
    if (parent < 0 && !pos) {
        removeSubtree(i, children, removed);
        return;
    }
    const int d = a + (pos ? 1 : -1);
    const int inner = applyDropOrphanRule(i, parent, op, d, parentPositive, pos, removed);
    for (int c : children[size_t(i)])
        markSubtreeDropOrphanHoles(c, i, op, inner, pos, positive, children, removed);
}

} // namespace

void NestingForest::markByOperation(int index, int parentIndex, int op, int windingOutside, bool parentPositive)
{
    // parentPositive counts for roots too: with op 0, passing true drops every positive root.
    markSubtree(index, parentIndex, op, windingOutside, parentPositive, positive, children, removed);
}

void NestingForest::markByOperationDropOrphanHoles(int index, int parentIndex, int op, int windingOutside,
                                                   bool parentPositive)
{
    markSubtreeDropOrphanHoles(index, parentIndex, op, windingOutside, parentPositive, positive, children,
                               removed);
}

void NestingForest::resetForest_(size_t count)
{
    parent.resize(count);
    // A root is marked by being its own parent, whereas the marking calls expect -1 for it.
    // positive and removed are left untouched.
    for (size_t i = 0; i < count; ++i)
        parent[i] = int(i);
    children.assign(count, {});
    depth.assign(count, 0);
}
