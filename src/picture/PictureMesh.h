#pragma once

#include "io/MeshLoaderBase.h"

// Raster pictures open into the picture designer: the picture waits in the
// designer, with its preview, to be placed and traced. No model is made.
class PictureMesh : public MeshLoaderBase
{
    Q_OBJECT
public:
    static PictureMesh* getInstance();

    [[nodiscard]] int load(const QString& path, Model* target) override;
    [[nodiscard]] int save(const QString&) override { return 0; }
    [[nodiscard]] int copy(const QString&) override { return 0; }

public slots:
    void onUiModeChanged();

private:
    PictureMesh();
};
