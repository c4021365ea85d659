#pragma once

#include <QVector>
#include <QVector2D>
#include <QVector3D>

#include <memory>
#include <utility>
#include <vector>

#include "autosupport/DetermineSupPntData.h"

class Job;
class Model;
class QOpenGLBuffer;

// Finds the points of a model's underside that need support tips. A grid of
// vertical rays is cast through the model; every column keeps the height
// intervals between its surface crossings, linked to the matching intervals
// of the eight neighbouring columns. The determination marks these
// intervals, adds the model's low points and chooses points lowest first,
// each covering its surroundings so that the next keeps about the support
// spacing away.
//
// Used from one job thread at a time. The grid lock is held for writing
// while a determination or a grid rebuild runs, so readers on other threads
// never see a half-built grid: the queries wait for the rebuild (single
// placements run on the render pass's thread), the point display skips the
// frame.
class DetermineSupPnt
{
public:
    DetermineSupPnt();
    ~DetermineSupPnt();
    DetermineSupPnt(const DetermineSupPnt&) = delete;
    DetermineSupPnt& operator=(const DetermineSupPnt&) = delete;

    DetermineSupPntData& data() { return *d; }
    const DetermineSupPntData& data() const { return *d; }
    const std::vector<SupPntRecord>& points() const { return d->points; }
    const std::vector<QVector3D>& lowPoints() const { return d->lowPoints; }
    const SupPntGrid* grid() const { return d->grid.get(); }
    bool isValid() const { return d->valid; }
    void setValid(bool valid) { d->valid = valid; }

    // --- lifecycle -----------------------------------------------------------
    void reset(bool stale, bool keepLineMinima);
    void invalidate();
    void freeGrid();
    void clearGrid();
    void clearSelectionFlags();
    void saveState();
    void restoreState();

    // --- display (render thread) ---------------------------------------------
    // Null and 0 while the grid is being rebuilt: the frame skips the points.
    QOpenGLBuffer* pointsVertexBuffer();
    int pointCount();

    // --- flags through the point keys ----------------------------------------
    void setPointMarks(bool on);
    // indices name entries of the point vertex array.
    void applyAreaSelection(const std::vector<int>& indices, bool on);

    // --- grid primitives -------------------------------------------------------
    // Offsets of the cells within a disk of r cells, centre excluded.
    void diskOffsets(std::vector<int>& out, int r) const;
    // Fills the region of linked crossings around the seed inside the window
    // of offsets and sets (or clears) mask on it; regionCells lists it.
    void markRegion(int seedCell, int seedIndex, const std::vector<int>& offsets, uint32_t mask,
                    bool recordCrossings, bool noHeightGate, bool clear);

    // --- ray casting -----------------------------------------------------------
    void prepareGrid();
    void castRays(Job* job, int fromPercent, int toPercent);
    void linkUnderside(SupPntCrossing& r, int cell, float zLimit);
    void linkTopside(SupPntCrossing& r, int cell);
    // Grid and rays of the model without choosing points.
    void setup(Model* model, bool reusePrevious, Job* job);

    // --- determination -------------------------------------------------------
    void determine(Model* model, bool reusePrevious, Job* job, float fromPercent, float toPercent);
    void markSandwichedGaps();
    void markEdgePatches();
    void findLineMinima();
    void runLowPointSearch(Job* job, int fromPercent, int toPercent);
    void selectSupportPoints();
    void buildSampleTree();
    void buildPointList();
    void markExistingSupport(const QVector3D& contact);

    bool isInPit(int cell, int index);
    bool findFlatCentre(int cell, int index, int& outCell, int& outIndex);
    bool besideSteepWall(const QVector3D& p);
    bool isInsideModel(const QVector3D& p, QVector<QVector3D>& buffer, bool ignoreLength) const;

    // --- queries of the space around the model (never concurrently) ---------
    void collectLandingPoints(const QVector2D& p, float zMin, float zMax, float radius,
                              std::vector<std::pair<QVector3D, QVector3D>>& out);
    bool locateCrossing(const QVector3D& p, int& cell, int& index) const;
    void findFreeColumns(const QVector3D& p, const std::vector<QVector2D>& offsets, float scale, int size,
                         std::vector<QVector2D>& out);
    void findEscapePoint(const QVector3D& p, const QVector2D& direction, float step, float maxDistance,
                         float minZ, std::vector<QVector2D>& out) const;

private:
    // Builds the mesh's XY triangle grid when the model has none yet.
    void ensureMeshGrid_() const;
    void buildCrossings_(int cell, std::vector<std::pair<QVector3D, QVector3D>>& hits);
    void classifyAndLink_(int cell);
    void rebuildPointVertices_();
    void chooseAt_(int cell, int index, const std::vector<int>& offsets, uint32_t mask);
    // Whether the surface, followed through the links from a crossing
    // straight towards another column, falls off an edge on the way.
    bool fallsOffAnEdgeTowards_(int fromCell, int fromIndex, int toCell) const;
    void deleteSamples_();

    std::unique_ptr<DetermineSupPntData> d;
};
