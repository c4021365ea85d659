#pragma once

#include <QPoint>
#include <QVector2D>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "geometry/ConvexHull2D.h"
#include "layout/LayoutPart.h"
#include "layout/LayoutPlacement.h"
#include "layout/RowPackItem.h"

class LayoutGrid;
class LayoutRandom;
class ProgressSink;

// The hull-packing layout: every movable part is traced on a grid into the
// ring of cells just outside its silhouette, turned through a set of angles
// (the footprints), and the footprints are packed in rows from one side of
// the plate to the other, with the gaps under and beside each row filled and
// four passes along the packed region at the end. Fixed parts are obstacles
// and decide from which side the packing starts. Parts that find no place
// are parked beyond the plate's front edge. Pure: parts in, placements out.
class HullLayoutPacker
{
public:
    struct Settings
    {
        // Footprints are the parts' bounding rectangles, turned by quarter
        // turns only.
        bool boxMode = false;
        // 0: centred in x, against the back edge; 1: against the left edge,
        // centred in y; 2 and 3: centred.
        int alignMode = 2;
        // The usable plate: min x, min y, max x, max y.
        float plateMinX = 0, plateMinY = 0, plateMaxX = 0, plateMaxY = 0;
        // The printer's plate, for parking.
        float machineWidth = 0, machineDepth = 0;
        float spacing = 0;
        bool fixedAngle = false;
        // Degrees.
        float fixedAngleStep = 0;
    };

    // Rotation angles taken at most, whatever the fixed step.
    static constexpr int maxAngles = 360;

    HullLayoutPacker(const Settings& settings, LayoutRandom& random, ProgressSink* progress = nullptr);
    ~HullLayoutPacker();

    // False when the settings leave no usable plate; nothing is placed then.
    bool run(const std::vector<LayoutPart>& parts, std::vector<LayoutPlacement>& placements);

    int didNotFitCount() const { return didNotFit_; }
    // The rotation angles tried for every part (radians), the first 0.
    const std::vector<float>& globalAngles() const { return globalAngles_; }

    // Grid values while tracing and packing.
    enum Cell : uint8_t { free = 0, raster = 1, outside = 2, occupied = 3 };

private:
    struct OrderEntry
    {
        int item;
        int sizeKey;
        int group;
        bool placed;
    };
    struct Placement
    {
        int item, footprint, x, y;
    };
    struct Chosen
    {
        int orderPos = -1, item = -1, footprint = -1, x = none, y = 0;
    };
    struct Candidate
    {
        bool found = false;
        float score = 0.0f;
        int footprint = -1, x = 0, y = 0;
    };
    static constexpr int none = 1000000000;

    // --- settings, grid and tracing -------------------------------------------
    bool readSettings_();
    void buildAngles_();
    void collectModels_();
    bool traceModel_(RowPackItem& item);
    void markSegmentCells_(const QVector2D& a, const QVector2D& b, int i0, int j0, int i1, int j1);
    void dilateKeys_();
    void hullAndEdgeAngles_(RowPackItem& item);
    void buildFootprints_(RowPackItem& item);
    bool finishFootprint_(RowPackFootprint& footprint);
    void chooseReferences_(RowPackItem& item);
    void buildOrder_();

    // --- the row packer ----------------------------------------------------------
    void setRanges_(int orientation, bool flip, int& xlo, int& xhi, int& ylo, int& yhi) const;
    void chooseOrientation_();
    bool markFixedModels_();
    void packRows_();
    bool pickRowStarter_(bool towardHighX, int startX, int endX);
    bool pickNextInRow_(bool towardHighX);
    float contactScore_(const RowPackFootprint& f, int x, int y, bool towardHighX, bool checkGrid,
                        bool& blocked) const;
    bool cellsFree_(const RowPackFootprint& f, int x, int y) const;
    void commitChosen_(bool towardHighX, bool rowUpdate);
    void commitAt_(bool towardHighX, int orderPos, int item, int footprint, int x, int y, bool gapUpdate);
    void commit_(bool towardHighX, int orderPos, int item, int footprint, int x, int y);
    void reportPlacing_();

    // --- gap filling and side passes --------------------------------------------
    void listUnplaced_();
    void beginRowFill_();
    bool groupUnplaced_();
    void groupSearch_(const std::function<bool(int item)>& fits, const std::function<bool(int orderPos)>& place);
    void fillRowGaps_(bool towardHighX);
    bool placeInRowGap_(bool towardHighX, int orderPos);
    bool fitsRowGap_(bool towardHighX, int item) const;
    bool fitsBesideRow_(bool towardHighX, int item) const;
    Candidate bestUnderLast_(bool towardHighX, int item) const;
    Candidate bestBesideRow_(bool towardHighX, int item) const;
    void sidePassY_(bool high);
    void sidePassX_(bool high);
    // Positions against the occupied region; visit returns true to stop.
    void forEachAgainstY_(bool high, const RowPackFootprint& f, const std::function<bool(int x, int y)>& visit) const;
    void forEachAgainstX_(bool high, const RowPackFootprint& f, const std::function<bool(int x, int y)>& visit) const;
    bool placeAgainst_(bool alongY, bool high, int orderPos);
    float sideGapY_(const RowPackFootprint& f, int x, int y, bool high) const;
    float sideGapX_(const RowPackFootprint& f, int x, int y, bool high) const;

    // --- applying ----------------------------------------------------------------------
    void applyPlacements_();
    void parkOffPlate_(int part);
    // Parts the rows left parked go where their boxes still find room.
    void placeByBoxes_();

    // Profile lookups that answer "empty" outside the grid.
    int rowMaxAt_(int y) const;
    int rowMinAt_(int y) const;
    int colMaxAt_(int x) const;
    int colMinAt_(int x) const;
    // Y that puts f just below everything in its columns at offset x.
    int dropBelow_(const RowPackFootprint& f, int x) const;

    Settings settings_;
    LayoutRandom& random_;
    ProgressSink* progress_;
    const std::vector<LayoutPart>* parts_ = nullptr;
    std::vector<LayoutPlacement>* out_ = nullptr;
    int didNotFit_ = 0;
    float lastProgress_ = -1.0f;

    std::unique_ptr<LayoutGrid> grid_;
    float stepLength_ = 0.0f;
    int xlo0_ = 0, xhi0_ = 0, ylo0_ = 0, yhi0_ = 0;
    std::vector<RowPackItem> items_;
    bool anyFixed_ = false;
    std::vector<float> globalAngles_;
    std::vector<float> extraAngles_;
    std::vector<OrderEntry> order_;
    std::vector<Placement> placements_;

    int orientation_ = 0;
    bool flip_ = false;
    int xlo_ = 0, xhi_ = 0, ylo_ = 0, yhi_ = 0;
    std::vector<int> rowMaxX_, rowMinX_, colMaxY_, colMinY_, rowLimit_;
    int rowFrontX_ = 0;
    int starterFloorY_ = 0;
    int rowCapY_ = 0;
    int bandLow_ = 0, bandHigh_ = 0;
    int gapBandLow_ = 0, gapBandHigh_ = 0;
    int lastSpanLo_ = 0, lastSpanHi_ = 0;
    Chosen chosen_;
    std::vector<int> unplaced_, groupHeads_, groupStarts_;

    // Scratch.
    std::vector<int64_t> keys_, grown_;
    std::vector<QPoint> cellList_;
    std::vector<QPoint> halo_;
    std::vector<QPoint> queue_;
    std::vector<QVector2D> outlinePoints_;
    std::vector<QVector2D> longEdges_;
    ConvexHull2D hull_;
};
