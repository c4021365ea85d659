#pragma once

#include "io/MeshLoaderBase.h"

class ElementMesh;
class Model;
class QFileDevice;
class QIODevice;

// The project file: every model's name, placement, colour and mesh, and a
// preview picture of the scene. Offsets are absolute, 32-bit signed.
class PrjMesh : public MeshLoaderBase
{
    Q_OBJECT
public:
    static PrjMesh* getInstance();

    // Adds the stored models to the scene.
    int load(const QString& path, Model* target) override;
    // Writes every model of the scene.
    int save(const QString& path) override;

    // floatCount / 9 triangles of 36 bytes into the model's main mesh;
    // stops at a short read.
    static void readModelTriangles(QIODevice& device, qint64 floatCount, Model* model);
    static void readPartTriangles(QIODevice& device, qint64 floatCount, ElementMesh* mesh, const Job* loader);

    static constexpr quint32 magic = 0xAB231243u;
    static constexpr int headSize = 412;
    static constexpr int recordSize = 680;
    static constexpr int nameSize = 256;

private:
    PrjMesh();
    bool writeModel_(QFileDevice& file, Model* model, char* record);
    Model* readModel_(QIODevice& file, const char* record);
};
