#pragma once

#include <QImage>
#include <QMatrix4x4>
#include <QRect>
#include <QVector>
#include <QVector3D>

#include <array>
#include <utility>
#include <vector>

#include "core/Box3f.h"
#include "meshedit/MeshEditJob.h"

class Model;
class SelMissTrisOp;

// What the completion needs of the view and the selection, copied on the
// GUI thread when the request is run.
struct SelectionStep
{
    Model* model = nullptr;
    QVector<char> mask;
    // Slot and corners of each triangle that meets the step's box, read
    // while the highlight was out of the mesh (the slots the mask names).
    std::vector<std::pair<int, std::array<QVector3D, 3>>> faces;
    QVector<int> changedFaces;
    Box3f box;
    bool removing = false;
    QImage maskImage;
    QRect maskRect;
    int pickWidth = 0, pickHeight = 0;
    int viewportWidth = 0, viewportHeight = 0;
    // Model coordinates to clip coordinates.
    QMatrix4x4 toClip;
};

// The walk from the changed faces to the hidden ones, on the worker thread;
// the done slot writes them into the selection.
class SelMissTrisJob : public MeshEditJob
{
    Q_OBJECT
public:
    SelMissTrisJob(SelMissTrisOp* op, const OperationRecord& record, SelectionStep step);

    void exec() override;

    // Copies the triangles of the step's model that meet the step's box.
    static void readFaces(SelectionStep& step);
    // Whether the point of the model projects into the drawn mask.
    static bool insideMask(const SelectionStep& step, const QVector3D& p);

protected:
    void finish(SceneEdit& edit) override;

private:
    SelectionStep step_;
    QVector<int> reached_;
    Box3f grownBox_;
};
