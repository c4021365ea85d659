#pragma once

#include <QVector3D>

#include <unordered_map>
#include <vector>

class Model;

// Keeps a boolean's result where its sources stood. The mesh boolean
// recentres the result's mesh about the result's own box without moving the
// model, so on the plate the result would jump by that box's offset (half
// the offset between two sources of a union). The sources' corners, taken
// in the result's frame before the run, tell by how much: the result's
// corners that are sources' corners lie on them again when moved back.
class BoolResultPlacement
{
public:
    // Both models' transforms baked already; first is the model that will
    // hold the result.
    void takeSources(Model* first, Model* second);
    // The shift the recentring gave the result's mesh (in its own frame);
    // false when no shift brings enough of its corners onto the sources'.
    bool findShift(Model* result, QVector3D& shift) const;
    // Where the result goes back over the plate as far as the recentring
    // moved its mesh: its position with x and y moved (z as it is); false
    // when the shift is not found. Only reads the result, so a job can find
    // it and leave the move to the GUI thread.
    bool restoredPosition(Model* result, QVector3D& position) const;
    // Moves the result there, on the GUI thread.
    bool restore(Model* result) const;

private:
    using CellKey = quint64;
    static CellKey cellOf_(int x, int y, int z);
    int countMatches_(const std::vector<QVector3D>& sample, const QVector3D& shift, int enough) const;
    bool isSourceCorner_(const QVector3D& p) const;
    void addSource_(const QVector3D& p);

    std::vector<QVector3D> sources_;
    std::unordered_map<CellKey, std::vector<int>> cells_;
};
