#pragma once

#include <QImage>
#include <QRect>
#include <QVector>

#include <unordered_set>
#include <vector>

#include "core/AreaSelectionPort.h"
#include "core/Box3f.h"

class Model;

// The area selection of the 3D view: a shape drawn over the view arrives as
// a mask (from SelectPainter, under the render mutex); the next frame's pick
// pass (AreaSelectPick, the view's) draws the candidates with their ids and
// selects every element whose id lies under a marked mask pixel. Outside support mode that is the
// current model's triangles (moved into a highlighted element of their own,
// cumulatively) or, with the select-models-only switch, whole models; in
// support mode's "add" state, the suggested support points of the current
// model (cumulatively, in a double-buffered point set).
// One per process; the pass runs on the render thread.
class AreaSelectData : public AreaSelectionPort
{
public:
    static AreaSelectData* getInstance();
    // The maker of the one instance, called on first use: the view's makes
    // its pick pass; without one the selection has no pass.
    static void setMaker(AreaSelectData* (*maker)());
    ~AreaSelectData() override = default;
    // Forgets the selection (the mesh goes back to its state before it);
    // operations that do not work on it call this first.
    void reset() override;
    // Gives the current model back: its mesh restored, the point cloud gone.
    void releaseModel();
    // The current model is about to be freed: forgets it without touching it.
    void forgetModel();
    // Restores the current model's mesh and marks its previously selected
    // faces in faceMask; rebuildList also lists the faces whose selection
    // changed (changedFaces) with their box (changedBoxes).
    void updateFaceMask(bool rebuildList);
    // Moves the marked triangles into a new highlighted element; unless
    // quiet, records the change as the operation "selTrisMiss".
    void applySelectionHighlight(bool quiet);
    // Shows the current point set of the current model as its point cloud.
    void updateSelectedPnts();

    // Which kind of element a mask selects.
    enum Target { noTarget = 0, triangles = 1, supportPoints = 2, supportParts = 3, models = 4, nearestPoint = 5 };
    // What the pass selects in the view's present state.
    Target targetOfView() const;

    // The last finished shape (item pixels) and its bounding rectangle.
    QImage mask;
    QRect maskRect;
    int pickWidth = 0, pickHeight = 0;
    QImage scaledMask;
    QRect scaledRect;
    bool maskReady = false;
    // 0 add (Ctrl), 1 remove (Alt), 2 replace (neither).
    int operation = 2;
    bool resetNearestRequest = false;
    bool nearestRequest = false;
    bool nearestFound = false;
    int hintIdBase = 0;
    int previousNearest = -1;
    int nearestIndex = -1;
    std::vector<int> distances;
    bool selectModelOnly = false;
    Model* currentModel = nullptr; // borrowed
    // One byte per pick id of the last pass: 1 marked.
    QVector<char> faceMask;
    std::vector<Box3f> changedBoxes;
    QVector<int> changedFaces;
    // Per element of the current model, the faces the last application
    // moved out; double-buffered.
    std::vector<int> elementCounts[2];
    int elementBuffer = 0;
    std::unordered_set<int> pointSets[2];
    int pointBuffer = 0;

protected:
    AreaSelectData() = default;
    static bool liveModel_(const Model* model);
    void startOnModel_(Model* model);
    void showSelectionInList_(const std::vector<Model*>& drawn) const;
};
