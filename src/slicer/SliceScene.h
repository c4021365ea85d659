#pragma once

#include "slicer/LayerWalkInputs.h"

#include <QMatrix4x4>
#include <QString>
#include <QtGlobal>
#include <QVector3D>

#include <memory>
#include <vector>

class ElementMesh;

// The models and supports of the scene as they stood when a slicing run was
// requested: copies of their meshes with the placement still to bake. The
// copies share their vertex arrays with the scene until either side writes,
// so taking them is cheap; the run bakes and bins only its own copies and
// never reads a model the interface may be editing meanwhile.
class SliceScene
{
public:
    struct Support
    {
        std::shared_ptr<ElementMesh> mesh;
        bool raft = false;
    };
    struct Item
    {
        int id = -1;
        QString name;
        std::shared_ptr<ElementMesh> mesh, auxMesh1, auxMesh2;
        QVector3D position;
        float lift = 0.0f;
        QVector3D boxMin, boxMax, boxSize;
        std::vector<Support> supports;

        // The bake the model's placement asks for (rotation and own-axis
        // scale), and what decides whether it drops to the plate afterwards.
        bool bakePending = false;
        QMatrix4x4 bakeMatrix;
        bool forceDrop = false;
        bool dropUnchangedScale = false;
        bool dropRotationIdentity = false;
        bool dropLiftUnchanged = false;
        float dropSizeZ = 0.0f;

        // Position with the lift: where the mesh's origin stands on the plate.
        QVector3D origin() const { return QVector3D(position.x(), position.y(), position.z() + lift); }
        void bake();
    };

    // GUI thread: the scene's live models now. Every model gets its support
    // group here, so later steps find one.
    static std::shared_ptr<SliceScene> capture();

    // Places every copy as the model's own bake would; done once.
    void bake();
    bool empty() const { return items.empty(); }
    // The heights the layer walk goes through.
    std::vector<LayerWalkModel> walkModels() const;

    std::vector<Item> items;
    // How many times the main slicing job had seen the plate or the print
    // settings change when this copy was taken: a later count means the
    // copy no longer stands for what the user has.
    quint64 plateChanges = 0;

private:
    bool baked_ = false;
};
