#pragma once

#include <QPoint>
#include <QRect>
#include <QString>
#include <QVector2D>

#include <memory>
#include <vector>

#include "layout/LayoutPart.h"
#include "layout/LayoutPlacement.h"
#include "layout/PackGroup.h"

class LayoutGrid;
class LayoutRandom;

// The side and centre layout: every part is reduced to the ring of grid
// cells just outside its outline (the cell is half the minimum distance, so
// rings that touch keep their outlines that distance apart), the rings are
// packed into groups until one group is left, and that group is centred on
// the plate (Centered, Default) or set against its back (X-Side) or left
// edge (Y-Side). Default keeps the parts already placed where they are and
// packs the others around them. Parts for which the plate has no room are
// parked beside it. Pure: parts in, placements out.
class SideLayoutPacker
{
public:
    enum Method { xSide, ySide, centered, byDefault };

    struct Settings
    {
        Method method = byDefault;
        float plateWidth = 0.0f;
        float plateDepth = 0.0f;
        double minDistance = 0.0;
    };

    // "X-Side", "Y-Side" and "Centered" (exact); every other text is Default.
    static Method parseMethod(const QString& text);

    SideLayoutPacker(const Settings& settings, LayoutRandom& random);
    ~SideLayoutPacker();

    // Lays out the parts. False when nothing was laid out: the plate is not
    // usable, or Default found no part at all.
    bool run(const std::vector<LayoutPart>& parts, std::vector<LayoutPlacement>& placements);

    // Parts the last run left beside the plate: parked by it, or kept
    // where an earlier run parked them (Default).
    int didNotFitCount() const { return didNotFit_; }

    // Cell states of the footprint step.
    enum Cell : uint8_t { empty = 0, outlineCell = 1, outsideCell = 2, ringCell = 3, rowMark = 4 };

private:
    // --- set-up and footprints --------------------------------------------------
    bool initLayout_();
    void buildGroups_();
    bool buildFootprint_(int part, PackGroup& group);
    void markSegment_(const QVector2D& a, const QVector2D& b, const QRect& bounds);
    int shapeClass_(int minCX, int maxCX, int minCY, int maxCY) const;
    void clearRect_(int x0, int y0, int x1, int y1);
    void park_(int part);

    // --- packing -------------------------------------------------------------------
    void sortGroups_();
    void packingPass_();
    bool anchorPlacedModels_();
    bool tuckIntoGroup_(int index);
    int findWindow_(int start, int length, int count, int& minimum) const;
    int profileMaxIndex_() const;
    bool applyBestTuck_();
    bool joinFirstTwo_();
    void mergeGroups_(int target, int source, QPoint place);
    void markRings_(const PackGroup& group, uint8_t value);
    enum Side { left, right, bottom, top };
    struct Margins
    {
        int left, right, bottom, top;
    };
    Margins anchorMargins_(const PackGroup& group) const;
    Side roomiestSide_(const PackGroup& group) const;
    // Where the second of the first two groups goes when one of them is
    // anchored (Default): beside or below as before, unless the free group
    // would leave the plate there while another side of the anchor has room.
    QPoint besideAnchor_(const PackGroup& p, const PackGroup& q, bool sideways) const;
    static bool fitsBeside_(Side side, const Margins& m, const PackGroup& anchor, const PackGroup& free);

    // --- rows of arch-shaped footprints ------------------------------------------
    void buildArchRows_();
    bool attachToRow_(PackGroup& row, PackGroup& next);
    void slideToRow_(PackGroup& next, QPoint& place);
    void turnFootprint_(PackGroup& group);
    void clearRowMarks_(PackGroup& row);
    int groupIndexOf_(int firstPart) const;

    // --- placement -----------------------------------------------------------------
    void finishGroup_(int index);
    void placeGroupModels_(PackGroup& group);
    void parkOffPlate_(const PackGroup& group);
    bool insidePlate_(int part) const;
    void countBesidePlate_();
    // A part parked while the plate has room for it beside the placed ones
    // is placed there, as it stands.
    void placeInFreeSpace_();
    // Default's models placed before: those not standing at the plate's middle.
    bool wasPlacedBefore_(int part) const;

    Settings settings_;
    LayoutRandom& random_;
    const std::vector<LayoutPart>* parts_ = nullptr;
    std::vector<LayoutPlacement>* placements_ = nullptr;
    std::unique_ptr<LayoutGrid> grid_;
    int plateMinCellX_ = 0, plateMaxCellX_ = 0, plateMinCellY_ = 0, plateMaxCellY_ = 0;
    float spacing_ = 0.5f;
    float cellSize_ = 0.25f;
    const float minFillRatio_ = 0.2f;
    std::vector<std::unique_ptr<PackGroup>> groups_;
    std::vector<QPoint> floodQueue_;
    std::vector<int> profile_;
    QPoint anchorOffset_;
    float bestScore_ = 0.0f;
    int bestIndex_ = -1;
    Side bestSide_ = left;
    QPoint bestOffset_;
    int rowLimit_ = 0;
    // A group has been placed on the plate; any later one does not fit.
    bool plateTaken_ = false;
    int didNotFit_ = 0;
};
