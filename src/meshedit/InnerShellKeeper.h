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
    // How far a piece may lie from the cavity triangle it was cut from: far
    // above the rounding a cut or a move back and forth leaves, far below
    // any wall.
    static constexpr float cutTolerance = 1e-3f;

    // An edit that moves corners by more than a cut does (a boolean rounds
    // them to its grid) gives that distance. With wholeClosedCavities, a
    // closed shell facing inward that holds a piece of a noted shell counts
    // whole: another surface can close a cavity it runs into, as a model
    // united with the hollowed one does.
    explicit InnerShellKeeper(float tolerance = cutTolerance, bool wholeClosedCavities = false);

    // Notes the triangles of the model's inner shell range, to those of
    // models noted before; nothing when it records none or one beyond its
    // mesh. Takes the model's lock.
    void note(Model* model);
    bool empty() const { return shell_.empty(); }
    // Rebuilds the model's mesh with the triangles on the noted shell last,
    // in elements of their own, and sets the range to those elements (or
    // clears it when no triangle is left there). Takes the model's lock.
    void regroup(Model* model) const;
    // As regroup, for a mesh whose corners lie at `placedAt` from where the
    // noted triangles were (an edit that recentred it without moving the
    // model the same way).
    void regroup(Model* model, const QVector3D& placedAt) const;

    using Triangle = std::array<QVector3D, 3>;

private:
    using CellKey = std::uint64_t;

    bool onShell_(const Triangle& t) const;
    CellKey cellOf_(const QVector3D& p) const;
    void addToGrid_(int index);
    // Moves to `inside` the triangles of `outside` on closed inward shells
    // that hold one of `inside`.
    static void takeWholeCavities_(std::vector<Triangle>& inside, std::vector<Triangle>& outside);

    float tolerance_;
    bool wholeClosedCavities_;
    std::vector<Triangle> shell_;
    float cell_ = 1.0f;
    std::unordered_map<CellKey, std::vector<int>> grid_;
};
