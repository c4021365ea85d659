#pragma once

#include <QVector3D>

#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

class Model;

// Keeps a hollowed model's inner shell (the cavity's surface and whatever
// the hollowing filled it with) in its own elements across an edit that
// rebuilds the mesh, so that the element range the model records for it
// names those triangles again afterwards; automatic supports skip that
// range. The cavity's triangles are noted, in scene coordinates, before the
// edit; afterwards every triangle lying on one of them (kept whole or cut
// into pieces) counts as the inner shell. A hole's wall lies on neither
// shell and counts as outside: it is open to the outside through the hole.
class InnerShellKeeper
{
public:
    // Notes the triangles of the model's inner shell range; nothing when it
    // records none or one beyond its mesh. Takes the model's lock.
    void note(Model* model);
    // Rebuilds the model's mesh with the triangles on the noted shell last,
    // in elements of their own, and sets the range to those elements (or
    // clears it when no triangle is left there). Takes the model's lock.
    void regroup(Model* model) const;

private:
    using Triangle = std::array<QVector3D, 3>;
    using CellKey = std::uint64_t;

    bool onShell_(const Triangle& t) const;
    CellKey cellOf_(const QVector3D& p) const;
    void addToGrid_(int index);

    std::vector<Triangle> shell_;
    float cell_ = 1.0f;
    std::unordered_map<CellKey, std::vector<int>> grid_;
};
