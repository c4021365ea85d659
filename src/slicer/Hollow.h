#pragma once

#include <QMutex>
#include <QVector2D>
#include <QVector3D>

#include <deque>
#include <memory>
#include <vector>

#include "jobs/SerialTaskLane.h"
#include "slicer/HollowLayer.h"
#include "slicer/SlicerElement.h"

class ContourNesting;
class Job;
class PolygonOffsetter;
class Triangulate;
class TwoLayerMatchPaths;
class TwoLayerSegsPrepro;

// Inner surface of a hollowed model, one wall thickness inside its outer
// surface. The model is cut into levels; each level's contours are eroded
// by those of the levels within one thickness above and below it (offset
// by the height of a ball of that radius there), and the eroded contours of
// consecutive levels are stitched into walls, with flat caps where a cavity
// starts or ends. Two sweeps, one climbing and one descending, run in
// parallel; each holds only 2n + 1 levels at a time. Where they meet is fixed
// by the level count alone, and each writes its own triangles, so the result
// is the same however the threads are scheduled. The surface faces into the
// cavity.
class Hollow
{
public:
    using Path = std::vector<QVector2D>;
    static constexpr double scale = 500.0;

    Hollow();
    ~Hollow();
    Hollow(const Hollow&) = delete;
    Hollow& operator=(const Hollow&) = delete;

    void reset();
    // precision 0..1 gives 3..13 levels per wall thickness.
    void setWallProfile(float precision, float thickness);
    // Fills result; empty when nothing could be hollowed. job (optional)
    // receives progress and is polled for cancelling. With openBottom the
    // cavity runs down to 0.2 mm above the lowest point, where the model is
    // cut, and is capped flat there.
    void run(const SlicerElement& element, Job* job, bool openBottom);

    int levelsPerWall() const { return n_; }
    float levelStep() const { return h_; }
    const std::vector<float>& profile() const { return profile_; }
    const std::vector<float>& levels() const { return levels_; }

    // Three corners per triangle.
    std::vector<QVector3D> result;

    // Walls between the inner contours of two consecutive levels of a
    // sweep (a flat cap of current when previous is empty), appended to
    // result.
    void triangulateTwoLayerPaths_(const SlicerElement& element, int sweep, const std::vector<Path>& previous,
                                   float previousZ, const std::vector<Path>& current, float currentZ);
    // The last middle level of the climbing sweep; the descending sweep
    // ends one level above it.
    int meetingLevel() const { return meetingLevel_; }

private:
    struct Sweep
    {
        Sweep();
        ~Sweep();
        std::deque<std::unique_ptr<HollowLayer>> window;
        int middle = 0; // window position of the middle record
        int nextLevel = 0;
        // Middle levels still to process, this one included.
        int remaining = 0;
        // Only the climbing sweep: its first middle is still to come.
        bool firstStep = false;
        QMutex mutex;
        // This sweep's triangles, in the order it made them: pieces, each a
        // wall or a cap, joined once the walls stitched in the pool are done.
        std::vector<QVector3D> triangles;
        std::deque<std::vector<QVector3D>> pieces;
        // Stitches and caps, in the order the sweep makes them: they share
        // the sweep's triangulator.
        SerialTaskLane lane;
        std::vector<std::vector<int>> groupLists;
        std::vector<bool> taken;
        std::unique_ptr<PolygonOffsetter> offsetter;
        std::unique_ptr<TwoLayerMatchPaths> matcher;
        std::unique_ptr<TwoLayerSegsPrepro> prepro;
        std::unique_ptr<Triangulate> triangulate;
        std::unique_ptr<ContourNesting> nesting;
    };

    void buildLevels_(float zmin, float zmax);
    void fillWindow_(const SlicerElement& element, int s);
    std::unique_ptr<HollowLayer> loadLevel_(const SlicerElement& element, int s, float z);
    void sliceLevel_(const SlicerElement& element, int s, HollowLayer& layer);
    void analyse_(int s, HollowLayer& layer);
    void link_(int s, HollowLayer& prev, HollowLayer& next);
    void runSweep_(int s, SlicerElement element);
    bool reportAndPoll_();
    bool continueSweep_(int s);
    void planMeeting_();
    void stitchMeeting_(std::vector<QVector3D>& out);
    static void stitch_(int s, TwoLayerSegsPrepro& prepro, Triangulate& tri, const std::vector<Path>& previous,
                        float previousZ, const std::vector<Path>& current, float currentZ,
                        std::vector<QVector3D>& out);
    void stitchOnLane_(int s, std::vector<Path> previous, float previousZ, std::vector<Path> current,
                       float currentZ);
    void joinPieces_(int s);
    void processMiddle_(int s);
    bool continues_(int s, int contour) const;
    void collectGroup_(int s, int contour);
    ClipperLib::Paths groupPaths_(int s, int k) const;
    void makeErosions_(int s);
    void erodeGroup_(int s, std::vector<Path>& out);
    void previousInner_(int s, std::vector<Path>& out);
    void capUntaken_(int s, const HollowLayer& previous);
    bool cancelled_() const;

    int n_ = 3;
    float h_ = 0.0f;
    float thickness_ = 0.0f;
    float precision_ = 0.0f;
    std::vector<float> profile_;
    std::vector<float> levels_;
    Sweep sweeps_[2];
    QMutex meshReadLock_;
    QMutex progressLock_;
    Job* job_ = nullptr;
    bool openBottom_ = false;
    int meetingLevel_ = -1;
};
