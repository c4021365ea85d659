#pragma once

#include <QHash>
#include <QQuaternion>
#include <QSet>
#include <QVector2D>
#include <QVector3D>

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "core/Box2f.h"
#include "core/Vec2i.h"
#include "core/ModelSetHold.h"
#include "dental/GenTeethLineTypes.h"
#include "jobs/Job.h"
#include "jobs/OperationRecord.h"

class ConvexHull2D;
class MinSpanningTree;
class Model;
class QuadTreeBase;

// One run of the teeth line on the job worker. For each target arch it
// works on a private copy of the mesh with the model's transform baked in:
// it turns the copy so that the arch's open side runs along +X, gathers
// notch points from vertical sections, links them into paths, chains the
// paths from the front along the outer side, round the rear and back along
// the inner side, closes the chain along a horizontal section and shows the
// closed line in DebugLineList. The live model is never changed, so a cancel
// leaves it as it was.
class GenTeethLineJob : public Job
{
    Q_OBJECT
    friend class TestGenTeethLineJob;

public:
    explicit GenTeethLineJob(const OperationRecord& record);
    ~GenTeethLineJob() override;

    void exec() override;

    // Closed lines shown by this run (world coordinates), one per model.
    int linesShown() const { return linesShown_; }

public slots:
    void genTeethLineJobDone_Slot(void* dat);

private:
    using Graph = QHash<int, QSet<int>>;
    using Selection = std::vector<uint8_t>;
    enum class ExtractMode { spanning, tree };
    // Per scan: path key (region << 32 | index) -> segment numbers met.
    using CrossingMap = QHash<quint64, std::vector<int>>;

    // Driver.
    void genTeethLine_();
    static QVector3D placedAt_(const Model* target);
    bool prepareWorkCopy_(Model* target);
    void clearModelData_();
    void rotateWork_(const QQuaternion& q);
    void preProcessWork_();

    // Orientation and arm reference points.
    bool orientArch_();
    static int findTopCrossing_(const std::vector<QVector2D>& points);
    void armPoints_(const std::vector<QVector2D>& outline);
    QVector2D armPoint_(const std::vector<QVector2D>& outline, bool left, float level, bool upper) const;

    // Candidate notch points.
    bool collectCandiPntsY_();
    bool collectCandiPntsX_();
    bool startScan_(int state, const QQuaternion& rotation, float progressAt, float& zmin, float& zmax, int& steps);
    void sectionPaths_(float z, std::vector<std::vector<QVector2D>>& paths);
    void addCandiPnts_(const std::vector<QVector2D>& path, float z);
    // The notch tests walk a path in the hull's counter-clockwise sense.
    static void toCounterClockwise_(std::vector<QVector2D>& path);
    // Index of the path point the hull point came from; -1 when unknown.
    int hullSource_(const Vec2i& hullPoint) const;
    // Width + height of the points' bounds: how the steps compare outlines.
    static float outlineSize_(const std::vector<QVector2D>& points);
    void buildCandiTree_();
    void reportScanProgress_(int n, int steps, int offset, int& lastM);

    // Horizontal sections and closing.
    bool sliceHori_();
    void sliceLargestPath_(float z, std::vector<QVector2D>& out);
    bool findClosingHeight_(const std::vector<QVector3D>& notches, float& height);

    // Candidate linking.
    void connectCandiPnts_();
    void linkNearCandiPnts_(int first, float radius, Graph& graph);
    void extractLongestPaths_(const Graph& graph, std::vector<std::vector<int>>& paths, ExtractMode mode,
                              Graph& branchGraph);
    void appendApartBranches_(const std::vector<std::vector<int>>& branches, std::vector<std::vector<int>>& paths);
    void buildEndPnts_(const std::vector<std::vector<int>>& paths);

    // Path records, valleys and regions.
    uint8_t regionOf_(const QVector3D& p) const;
    bool isPathValley_(const std::vector<QVector3D>& pnts, int i, int& before, int& after) const;
    bool risingSide_(const std::vector<QVector3D>& pnts, int start, int step) const;
    void findPathValleys_(GenTeethLinePath& record) const;
    uint8_t classifyPath_(const GenTeethLinePath& record) const;
    GenTeethLinePath makePath_(const std::vector<int>& ids) const;

    // Extension search helpers.
    void pathTailZRange_(const GenTeethLinePath& path, bool backward, float& zMin, float& zMax) const;
    static int nearestPntIdx_(const QVector3D& p, const std::vector<QVector3D>& list, float& squared);
    static float nearestPntPair_(const std::vector<QVector3D>& a, const std::vector<QVector3D>& b, int& i, int& j);
    static float nearestEndPair_(const std::vector<QVector3D>& a, const std::vector<QVector3D>& b, bool fromLastA,
                                 bool fromLastB, int& i, int& j);
    static float nearestTopPair_(const std::vector<QVector3D>& a, const std::vector<QVector3D>& b, int& i, int& j);
    // A path segment of the selected regions that spans a value along x or y.
    struct SpanningSegment
    {
        uint8_t region;
        int path;
        int segment; // index of the segment's second point
        const QVector3D& a;
        const QVector3D& b;
    };
    // Calls visit for every segment of the selected regions' paths that spans
    // value along the axis (0 x, 1 y); with a height gate only paths whose
    // height range meets zMin .. zMax count.
    void forEachSpanningSegment_(const Selection& selection, int axis, float value, bool heightGate, float zMin,
                                 float zMax, const std::function<void(const SpanningSegment&)>& visit) const;
    bool scanHoriCross_(const Selection& selection, float y, float zMin, float zMax, bool takeLeast, uint8_t& region,
                        int& pathIdx, int& segment) const;
    int findInnerTurnSeg_(const Selection& selection, float yStart, bool takeLeast, float yLow, uint8_t region,
                          int pathIdx, int excluded) const;

    // Extension and assembly.
    void extendTeethLine_();
    void extendDwPathConn_(const GenTeethLinePathLink& endLink, int side, const QVector3D& apex,
                           const QVector3D& endPnt, GenTeethLineChain& chain);
    bool scanVertCross_(const Selection& selection, float x, float zMin, float zMax, uint8_t& region, int& pathIdx,
                        int& segment) const;
    void assembleTeethLine_(const GenTeethLineChain& left, const GenTeethLineChain& right);
    void appendRun_(const GenTeethLinePath& path, int from, int to);

    // Side and rear extension.
    void extendLlOrRrPathConn_(const Selection& selection, GenTeethLineChain& chain);
    void extendLrOrRlPathConn_(const Selection& selection, GenTeethLineChain& chain);
    void extendSide_(const Selection& selection, GenTeethLineChain& chain, bool rearwards);
    void extendBackTurning_(const Selection& selection, GenTeethLineChain& chain);
    float tailY_(const GenTeethLinePath& path, const GenTeethLinePathLink& link, bool greatest) const;
    bool recordCrossing_(CrossingMap& map, std::vector<quint64>& found, uint8_t region, int pathIdx, int segment,
                         const GenTeethLinePathLink& current) const;

    GenTeethLinePath& pathOf_(const GenTeethLinePathLink& link) { return regionPaths[link.region][size_t(link.pathIdx)]; }
    GenTeethLinePath& pathOf_(quint64 key) { return regionPaths[size_t(key >> 32)][size_t(quint32(key))]; }
    static quint64 pathKey_(uint8_t region, int pathIdx) { return (quint64(region) << 32) | quint32(pathIdx); }

public:
    // The work copy of the model in process: not in the scene.
    std::unique_ptr<Model> work;
    Model* model = nullptr;
    QVector2D leftLineUpper, leftLineLower, rightLineUpper, rightLineLower;
    Box2f candiBox;
    float midX = 0;
    float frontY = 0;
    int frameState = -1;
    std::unique_ptr<ConvexHull2D> hull;
    std::unique_ptr<MinSpanningTree> mst;
    QQuaternion orientRot, scan1Rot, scan2Rot, orientRotInv, scan1RotInv, scan2RotInv;
    float footMinX = 0, footMaxX = 0, footMinY = 0, footMaxY = 0;
    float sliceStep = 0.05f;
    float linkRadius = 0;
    float pathPntTol = 0.5f;
    float scanStep = 0.5f;
    float minNotchDepth = 0.04f;
    std::unique_ptr<QuadTreeBase> candiTree;
    std::vector<GenTeethLineCandiPnt*> candiPnts;
    std::array<std::vector<GenTeethLinePath>, 5> regionPaths;
    std::unique_ptr<QuadTreeBase> endTree;
    std::vector<GenTeethLineEndPnt*> endPnts;
    std::vector<QVector3D> linePnts;
    OperationRecord record;

private:
    int linesShown_ = 0;
    // Taken with the job on the GUI thread: a model deleted while the run
    // works on it stays allocated until the job is gone.
    ModelSetHold sceneHold_;
};
