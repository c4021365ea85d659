#pragma once

#include <vector>

// How one layer of a G-code-style slice file moves and exposes: the lift
// from where the layer starts, its feed, the return's feed, the exposure.
// Heights in mm, feeds in mm/min, seconds.
struct WowLayerMotion
{
    float lift = 0.0f;
    float liftSpeed = 0.0f;
    float returnSpeed = 0.0f;
    float exposure = 0.0f;

    // Lifts come from differences of rounded heights: a few thousandths
    // apart they are the same lift.
    bool sameAs(const WowLayerMotion& other) const;
};

// The lifts, feeds and exposures of every layer as a file's commands give
// them, and what they tell of the print: the bottom layers are those that
// move and expose as the first one does, until a layer differs.
class WowLayerMotions
{
public:
    // A "G91" line makes the heights of the moves after it relative, "G90"
    // absolute again.
    void setRelative(bool relative) { relative_ = relative; }
    void startLayer();
    // A "G1 Z" line of the current layer: the first lifts, the second returns.
    void move(float z, float feed);
    // A "G4 S" line of the current layer; the first is its exposure.
    void expose(float seconds);

    bool empty() const { return layers_.empty(); }
    // 0 when every layer is the same: nothing sets bottom layers apart.
    int bottomCount() const;
    WowLayerMotion bottom() const;
    // The last layer's: any layers stepping from the bottom values to the
    // normal ones lie before it.
    WowLayerMotion normal() const;

private:
    std::vector<WowLayerMotion> layers_;
    int moves_ = 0;
    bool exposed_ = false;
    bool relative_ = false;
    // Where the current layer starts, and where the last return went, in
    // absolute heights; the first layer starts at the plate.
    float layerStart_ = 0.0f;
    float returnZ_ = 0.0f;
};
