#pragma once

#include <QHash>
#include <QMutex>
#include <QVector3D>
#include <QVector>

#include <memory>

class ElementMesh;
class Model;

// What an operation that moves or turns models keeps so that its undo puts
// them back exactly: per recorded step, each model's position, and for a
// turn its mesh and box as they were. Models are named by id and serial, so
// a model that left the scene meanwhile is passed over. The step's key is
// handed out when the request is gathered and kept in the record.
class PlacementUndoStore
{
public:
    PlacementUndoStore();
    ~PlacementUndoStore();
    PlacementUndoStore(const PlacementUndoStore&) = delete;
    PlacementUndoStore& operator=(const PlacementUndoStore&) = delete;

    int newStepKey();
    // Replaces what the step holds for the model (a redo saves again).
    void savePosition(int step, Model* model);
    // Under the model's mutex.
    void saveMeshAndPosition(int step, Model* model);
    // Puts every saved model of the step back; false when the step has
    // nothing saved.
    bool restore(int step);
    bool holds(int step) const;

private:
    struct Saved
    {
        int modelId = -1;
        quint64 serial = 0;
        QVector3D position;
        std::shared_ptr<ElementMesh> mesh;
        QVector3D boxMin, boxMax, boxSize, boxCentre;
    };

    void put_(int step, Saved saved);
    static void restoreModel_(Model* model, const Saved& saved);

    mutable QMutex mutex_;
    QHash<int, QVector<Saved>> steps_;
    int nextKey_ = 1;
};
