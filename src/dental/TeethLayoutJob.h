#pragma once

#include <QString>
#include <QVector2D>

#include <memory>
#include <vector>

#include "core/ModelSetHold.h"
#include "dental/ToothLayoutTypes.h"
#include "jobs/Job.h"

class ConvexHull2D;
class LayoutGrid;
class TeethLayoutOp;

// One run of the tooth arch layout on the job worker: every model becomes a
// footprint on a cell raster, recognised as a full arch, a shallow arch, a
// plain shape or a small piece; full arches are nested in pairs; rows of
// these shapes fill the plate, and the models are turned and moved to their
// places. Models that find no place are parked beside the plate.
class TeethLayoutJob : public Job
{
    Q_OBJECT
    friend class TestTeethLayoutJob;

public:
    // spacing: mm wanted between models (> 0); method "X-Side", "Y-Side" or
    // anything else for both passes, centred.
    TeethLayoutJob(TeethLayoutOp* op, float spacing, const QString& method);
    ~TeethLayoutJob() override;

    void exec() override;

public slots:
    void layout();
    void teethLayoutJobDone_Slot(void* dat);

private:
    // Set-up, footprints and recognition.
    void collectItems_();
    void traceFootprints_();
    void rasterizeSegment_(const QVector2D& p, const QVector2D& q);
    void classifyArch_(ToothLayoutItem& item);
    void baseEdgeOf_(const std::vector<QVector2D>& points, QVector2D& start, QVector2D& end);
    void orientItem_(ToothLayoutItem& item);
    void orientOutline_(const std::vector<QVector2D>& points, const QVector2D& start, const QVector2D& end,
                        const QVector2D& reference, float& angle, ToothCells& cells, ToothCell& startCell,
                        ToothCell& endCell) const;
    static void cellBounds_(const ToothCells& cells, int& minX, int& maxX, int& minY, int& maxY);
    void sortItems_();
    ToothCell cellOf_(const QVector2D& p) const;
    QVector2D cellCentre_(const ToothCell& c) const;

    // Nesting full arches.
    void pairFullArches_();
    int maxInsertDepth_(const ToothCells& cells, const ToothCell& base, const ToothCell& step, int limit) const;
    static std::vector<QVector2D> rotatePoints_(const std::vector<QVector2D>& points, float angle);
    void sortPairs_();

    // Stamps, slides and row helpers. A stamped cell holds occupiedCell.
    static constexpr uint8_t occupiedCell = 3;
    bool insideGrid_(int col, int row) const;
    uint8_t cellValue_(int col, int row) const;
    void stampCells_(const ToothCells& cells);
    void unstampLast_(int n);
    void clearStamps_();
    int slideSteps_(const ToothCells& cells, const ToothCell& shift, const ToothCell& step, int bound) const;
    int areaOfLastEntries_(const ToothLayoutRow& row, int n) const;
    void setPairPlaced_(ArchPair& pair, uint8_t value);

    // The placement passes.
    using RowBuilder = bool (TeethLayoutJob::*)(int, ToothLayoutRow&, int&);
    void layoutPass_(int& bestArea, bool passAlongX);
    void runRepeated_(RowBuilder builder, std::vector<ToothLayoutRow>& stack, int& usedDepth, int& placedArea);
    void truncateStack_(std::vector<ToothLayoutRow>& stack, size_t keep, int& usedDepth, int& placedArea);
    void unplaceEntry_(const ToothLayoutEntry& entry);
    bool fillPairRowX_(int remainingDepth, ToothLayoutRow& row, int& added);
    bool fillPairRowY_(int remainingDepth, ToothLayoutRow& row, int& added);
    bool fillPairRow_(bool useX, int remainingDepth, ToothLayoutRow& row, int& added);
    bool fillArchRow_(int remainingDepth, ToothLayoutRow& row, int& added);
    bool fillTurnedArchRow_(int remainingDepth, ToothLayoutRow& row, int& added);
    bool fillBandRow_(int remainingDepth, ToothLayoutRow& row, int& added);
    bool fillSmallRow_(int remainingDepth, ToothLayoutRow& row, int& added);
    void enterItem_(ToothLayoutRow& row, int index, uint8_t useX, uint8_t orient, int col, int rowShift,
                    int& added);
    void enterPair_(ToothLayoutRow& row, int index, bool useX, int col, int rowShift, int& added);
    // Where an arch goes in its row: slid left against the previous one as
    // far as the stamps let it.
    struct ArchPlace
    {
        int col = 0, rowShift = 0, slide = 0, newEnd = 0;
    };
    void enterArch_(ToothLayoutRow& row, int index, uint8_t useX, uint8_t orient, const ArchPlace& place,
                    int& added);
    // Adds the row's last n entries to the count and the row's area.
    void countEntered_(ToothLayoutRow& row, int n, int& added) const;
    // Fills the block after the row's last arch up to the pass's end.
    void closeRow_(int endCol, ToothLayoutRow& row, int& added);
    // Enters the first unplaced full arch of list that fits as the row's
    // lead; its index in list, or list.size() when none fits.
    size_t startArchRow_(const std::vector<int>& list, bool turned, int remainingDepth, ToothLayoutRow& row,
                         int& endCol, int& added);
    ArchPlace nextArchPlace_(const ToothLayoutItem& item, int o, int topRow, int endCol) const;

    // Band, column and block fillers.
    enum class BandKind { band, turnedBand, column, turnedColumn, smallBand };
    // A band or small row over the whole pass.
    bool fillRunRow_(BandKind kind, int remainingDepth, ToothLayoutRow& row, int& added);
    bool fillRun_(BandKind kind, int& x, int& topLine, int& length, int& depth, ToothLayoutRow& row, int& added);
    bool chooseRun_(BandKind kind, const std::vector<int>& list, int runSize, int otherSize,
                    std::vector<int>& run) const;
    int fillBandGaps_(int firstCol, int lastCol, int bottomRow, int topRow, ToothLayoutRow& row);
    void fillBlock_(int x, int topLine, int length, int depth, ToothLayoutRow& row, int& added);

    // Gap fillers.
    enum class GapKind { up, turnedUp, turnedDown, left };
    std::vector<int> profileUp_(int firstCol, int lastCol, int bottomRow, int height) const;
    std::vector<int> profileDown_(int firstCol, int lastCol, int bottomRow, int topRow) const;
    std::vector<int> profileLeft_(int firstCol, int lastCol, int bottomRow, int topRow) const;
    void fillGaps_(GapKind kind, const std::vector<int>& list, int firstCol, int lastCol, int bottomRow,
                   int topRow, std::vector<int>& profile, int minimum, ToothLayoutRow& row, int& added);
    static std::vector<int> slidingMinimum_(const std::vector<int>& values, int w);

    // Applying the result.
    void applyLayout_();

    TeethLayoutOp* op;
    float spacing;
    QString method;
    int plateCols = 0, plateRows = 0;
    int passCols = 0, passRows = 0, passLastCol = 0;
    std::vector<ToothLayoutItem> items;
    std::vector<int> fullByLength, fullByDepth;
    std::vector<int> archByLength, archByDepth;
    std::vector<int> smallByLength, smallByDepth;
    std::vector<int> pairsByDepthY, pairsByDepthX;
    std::vector<ArchPair> pairs;
    std::unique_ptr<LayoutGrid> grid;
    float cellSize = 0.0f;
    float sampleStep = 0.0f;
    std::vector<QVector2D> samplePoints;
    std::unique_ptr<ConvexHull2D> hull;
    std::vector<ToothCells> stamps;
    std::vector<ToothLayoutRow> rows;
    bool alongX = true;
    float plateWidth = 0.0f, plateDepth = 0.0f;
    // Taken with the job on the GUI thread: a model deleted while the run
    // works on it stays allocated until the job is gone.
    ModelSetHold sceneHold_;
};
