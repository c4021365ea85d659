#pragma once

#include <QPoint>
#include <QVector2D>

#include <cstdint>
#include <memory>
#include <vector>

#include "geometry/ConvexHull2D.h"
#include "layout/LayoutItem.h"
#include "layout/LayoutPart.h"
#include "layout/LayoutPlacement.h"
#include "layout/LayoutResult.h"

class LayoutGrid;

// The node-packing layout: every part's footprint (the points just outside
// its silhouette, their hull and an oriented rectangle) is packed into one
// cluster, the node, by docking items against its sides; parts whose shapes
// interlock are paired first. Up to three strategies are tried (a compact
// node, strips along x, strips along y) and the try whose first node holds
// the most parts wins. The node is laid on the plate (centred, or against
// its front or left edge); what did not join it goes into the room left
// around the node on the plate, or else in a row off the plate. Pure: parts in, placements out.
class NodeLayoutPacker
{
public:
    struct Settings
    {
        // Footprints become their rectangles and no pairs are made.
        bool packRectangles = false;
        // 0 centred, 1 against the plate edge of least y, 2 of least x.
        int anchor = 0;
        // The usable plate.
        float plateMinX = 0, plateMinY = 0, plateMaxX = 0, plateMaxY = 0;
        // The printer's plate depth, for parking.
        float machineDepth = 0;
        float spacing = 0.5f;
        // Radians; footprints turn by multiples of it when fixedRotation.
        float rotationStep = 0;
        bool fixedRotation = false;
        int tryCount = 1;
    };

    explicit NodeLayoutPacker(const Settings& settings);
    ~NodeLayoutPacker();

    // False when the settings leave no usable plate; nothing is placed then.
    bool run(const std::vector<LayoutPart>& parts, std::vector<LayoutPlacement>& placements);

    int didNotFitCount() const { return didNotFit_; }
    int bestStrategy() const { return bestStrategy_; }
    // The strategies the last run tried, in order.
    const std::vector<int>& triedStrategies() const { return tried_; }

    // Bits of the grid cells.
    enum Cell : uint8_t { outlineBit = 1, hullBit = 2, rectBit = 4, silhouetteBit = 8, fenceBit = 16 };

private:
    struct SideSearch
    {
        QVector2D start, end;
        int item = -1;
        int extentA = 0, extentB = 0;
        int probeLimit = 0;
        int tolerance = 0;
        int room = 0;
    };
    struct SidePlacement
    {
        int cost = 1000000000;
        int before = 0, after = 0, outward = 0;
        bool longAlong = false;
        int offset = 0;
        int freeDepth = 0;
        int side = 0;
    };
    struct Corner
    {
        bool found = false;
        int corner = 0;
        QVector2D back, ahead;
        float diagonalRun = 0.0f;
    };

    // --- driver -----------------------------------------------------------------------
    void runLayout_();
    void clearTry_();
    int nodeSize_(int index) const;
    void applyResult_(const std::vector<LayoutResult>& results, int strategy);

    // --- footprints ---------------------------------------------------------------------
    void prepareItems_();
    bool prepareFootprint_(LayoutItem& item);
    void rotateByFixedStep_(LayoutItem& item);
    void fitOrientedRect_(LayoutItem& item);
    void edgeAlignedRect_(const std::vector<QVector2D>& hull, const QVector2D& e0, const QVector2D& e1,
                          QVector2D& a, QVector2D& b, QVector2D& across) const;
    void rebuild_(LayoutItem& item);

    // --- concave sides and empty corners ------------------------------------------
    void markOutlineSamples_(const LayoutItem& item);
    void findConcaveSides_(LayoutItem& item);
    Corner findEmptyCorner_(const LayoutItem& item, float a, float b) const;
    int probeLimitOf_(const LayoutItem& item) const;

    // --- pairs -------------------------------------------------------------------------------
    void pairConcaveItems_();
    void nestAtEmptyCorners_();
    void pairByEmptyCorners_();
    bool isSingle_(int index) const;
    void attach_(int carrier, int index);

    // --- docking ------------------------------------------------------------------------------
    bool tryMergeSmallNode4Sides_(int node, int item, int mode);
    bool searchSide_(const SideSearch& search, SidePlacement& result) const;
    bool putSmallSuccCommon_(const SidePlacement& placement, int node, int item);
    void growNodeRect_(LayoutItem& node, const QVector2D itemCorners[4], float angle, const QVector2D& offset);

    // --- strategies -------------------------------------------------------------------------
    void buildCompactNodes_();
    void buildStripNodes_();
    void fillStripEnds_(int node);
    bool putOnStripEnd_(int node, int item, float stripLength);
    bool tryMergeOnStrip_(int node, int item, int mode);
    float stripLengthLimit_() const;
    float stackLimit_() const;

    // --- grid probes --------------------------------------------------------------------------
    void stampOutline_(const LayoutItem& item);
    void stampPoints_(const std::vector<QVector2D>& points);
    void eraseOutline_(const LayoutItem& item);
    int marchFreeSteps_(const QVector2D& start, const QVector2D& step, uint8_t mask, int maxSteps) const;
    float fitDistance_(const std::vector<QVector2D>& points, const QVector2D& direction, float distance) const;
    bool inContact_(const std::vector<QVector2D>& points, const QVector2D& shift, bool& offGrid) const;
    void rasterizeSegment_(const QVector2D& p, const QVector2D& q, int i0, int j0, int i1, int j1);

    // --- what the grids missed ----------------------------------------------------------
    // The grids see the shapes only to a cell: the node is moved onto the
    // plate where it overhangs but fits, and a part that still reaches past
    // the plate or comes closer than the spacing to a larger one is parked.
    void keepPlacedApart_(const std::vector<LayoutResult>& results);
    void parkBehindPlate_(int part);
    // A part too large for a node of the plate.
    void parkTooLarge_(int part);

    // --- free space ------------------------------------------------------------------------
    // A part left beside the plate, while the plate has room for it
    // around the node, is placed there (LayoutFreeSpace).
    void placeInFreeSpace_();
    bool mayFitThePlate_(int part) const;

    Settings settings_;
    const std::vector<LayoutPart>* parts_ = nullptr;
    std::vector<LayoutPlacement>* out_ = nullptr;
    int didNotFit_ = 0;
    float parkX_ = 0, parkY_ = 0;
    int bestStrategy_ = -1;
    std::vector<int> tried_;

    std::unique_ptr<LayoutGrid> grid_;
    ConvexHull2D hull_;
    float plateWidth_ = 0, plateDepth_ = 0;
    bool widePlate_ = false;
    int strategy_ = 0;
    std::vector<LayoutItem> items_;
    std::vector<QPoint> touched_;
    std::vector<QPoint> floodQueue_;
    float sampleStep_ = 0;
    float probeStep_ = 0;
};
