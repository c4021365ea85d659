#pragma once

#include <QReadWriteLock>
#include <QThread>
#include <QVector>
#include <QVector3D>

#include <atomic>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "autosupport/SupPntGrid.h"

class Model;
class QOpenGLBuffer;
class QuadTreeBase;
class DetermSupPntTreeData;

// The support parameters a determination works with, read once when it
// starts so that worker threads never touch the settings object.
struct SupPntParams
{
    double density = 0.0;
    double middleDiameter = 1.0;
    double autoSupportAngle = 45.0;
    double tipUpDiameter = 0.5;
    double lengthMin = 1.0;
    // The larger light-source pixel of the current printer, millimetres.
    double pixelPitch = 0.05;

    static SupPntParams current();
};

// The state of one DetermineSupPnt.
struct DetermineSupPntData
{
    DetermineSupPntData();
    ~DetermineSupPntData();

    Model* model = nullptr;
    std::unique_ptr<SupPntGrid> grid;
    double cellSize = 0.1;
    float spacing = 1.0f;
    int spacingCells = 4;
    // The rays start this far below the model and end this far above it.
    float rayMargin = 5.0f;
    int neighbourOffsets[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    float overhangCosine = 0.0f;
    float coverRadius = 0.0f;
    std::vector<int> coverOffsets;
    std::vector<int> pitCoverOffsets;
    std::vector<int> regionCells;
    std::vector<int> regionCrossings;
    std::vector<LineMinimumEntry> lineMinima;
    std::vector<int> flatCells;
    QuadTreeBase* sampleTree = nullptr;
    std::vector<DetermSupPntTreeData*> samples;
    std::vector<SupPntRecord> points;
    std::vector<SupPntRecord> previousPoints;
    bool pointsStale = true;
    bool pointsDirty = false;
    QVector<float> pointVertices;
    std::vector<int64_t> pointKeys;
    QOpenGLBuffer* pointBuffer = nullptr;
    float tanAngle = 0.0f;
    bool reusePrevious = false;
    bool valid = false;
    std::vector<std::pair<int, int>> sandwichedGaps;
    std::vector<QVector3D> lowPoints;

    std::vector<SupPntRecord> savedPoints;
    bool savedPointsStale = true;
    std::vector<std::pair<int, int>> savedSandwichedGaps;
    std::vector<QVector3D> savedLowPoints;

    // Selection and thinning consider only crossings inside the user's area.
    bool areaMode = false;
    SupPntParams params;

    // Held for writing while the grid is built or a determination runs;
    // readers on other threads (the render pass, single placements) take
    // it for reading. The writing thread reads without it: a read lock
    // asked for under its own write lock would never be granted.
    QReadWriteLock gridLock{QReadWriteLock::Recursive};
    std::atomic<Qt::HANDLE> gridWriter{nullptr};
    int gridWriteDepth = 0;

    class WriteScope
    {
    public:
        explicit WriteScope(DetermineSupPntData& d) : d(d)
        {
            d.gridLock.lockForWrite();
            if (d.gridWriteDepth++ == 0)
                d.gridWriter = QThread::currentThreadId();
        }
        ~WriteScope()
        {
            if (--d.gridWriteDepth == 0)
                d.gridWriter = nullptr;
            d.gridLock.unlock();
        }
        WriteScope(const WriteScope&) = delete;
        WriteScope& operator=(const WriteScope&) = delete;

    private:
        DetermineSupPntData& d;
    };

    class ReadScope
    {
    public:
        explicit ReadScope(DetermineSupPntData& d)
            : d(d), locked(d.gridWriter.load() != QThread::currentThreadId())
        {
            if (locked)
                d.gridLock.lockForRead();
        }
        ~ReadScope()
        {
            if (locked)
                d.gridLock.unlock();
        }
        ReadScope(const ReadScope&) = delete;
        ReadScope& operator=(const ReadScope&) = delete;

    private:
        DetermineSupPntData& d;
        bool locked;
    };

    SupPntCrossing& crossing(int cell, int index) { return grid->cells[size_t(cell)].crossings[size_t(index)]; }
    SupPntCell& cell(int index) { return grid->cells[size_t(index)]; }
};
