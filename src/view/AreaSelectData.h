#pragma once

#include <QVector>

#include "core/AreaSelectionPort.h"

class Model;

// The area selection of the 3D view: the model whose triangles are picked
// and the faces that the selection changed. One per process.
class AreaSelectData : public AreaSelectionPort
{
public:
    static AreaSelectData* getInstance();

    // Forgets the selection; operations that do not work on it call this first.
    void reset() override;

    Model* currentModel = nullptr; // borrowed
    QVector<int> changedFaces;
    bool selectModelOnly = false;

private:
    AreaSelectData() = default;
};
