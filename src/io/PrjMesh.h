#pragma once

#include "io/MeshLoaderBase.h"

// The project file: every model's name, placement, colour and mesh.
class PrjMesh : public MeshLoaderBase
{
    Q_OBJECT
public:
    static PrjMesh* getInstance();

    static constexpr quint32 magic = 0xAB231243u;
    static constexpr int headSize = 412;
    static constexpr int recordSize = 680;

private:
    PrjMesh();
};
