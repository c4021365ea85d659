#pragma once

#include "io/MeshLoaderBase.h"

#include <QImage>

#include <vector>

class ElementMesh;
class Model;
class QFileDevice;
class QIODevice;
class SupportGroup;
struct MeshReadNotes;

// The project file: every model's name, placement, colour and mesh with its
// supports, and a preview picture of the scene. Offsets are absolute, 32-bit
// signed, so a project stays below 2 GiB.
class PrjMesh : public MeshLoaderBase
{
    Q_OBJECT
public:
    static PrjMesh* getInstance();

    // Adds the stored models and their supports to the scene.
    [[nodiscard]] int load(const QString& path, Model* target) override;
    // Writes the scene, or only the selected models of a selection save.
    [[nodiscard]] int save(const QString& path) override;

    // floatCount / 9 triangles of 36 bytes into the model's main mesh;
    // stops at a short read. Triangles with coordinates that are not finite
    // are left out and counted in *notes.
    static void readModelTriangles(QIODevice& device, qint64 floatCount, Model* model, MeshReadNotes* notes = nullptr);
    static void readPartTriangles(QIODevice& device, qint64 floatCount, ElementMesh* mesh, const Job* loader,
                                  MeshReadNotes* notes = nullptr);

    // The models a save writes, in scene order.
    static std::vector<Model*> modelsToWrite(bool selectionSave);

    static constexpr quint32 magic = 0xAB231243u;
    static constexpr quint32 partMagic = 0xEA342389u;
    static constexpr int headSize = 412;
    static constexpr int recordSize = 680;
    static constexpr int nameSize = 256;
    static constexpr int supportHeadSize = 416;
    static constexpr int partItemSize = 72;
    // The wait for the view's capture of the scene.
    static constexpr int captureWaitStepMs = 50;
    static constexpr int captureWaitLimitMs = 5000;
    // Models a project may hold: far more than fit on the largest plate of
    // the catalogue (219 x 123 mm) at the smallest size a print keeps.
    static constexpr qint32 maxModels = 10000;

private:
    PrjMesh();
    int writeProject_(const QString& path);
    bool writePreview_(QIODevice& file, bool selectionSave);
    // The view's capture of the scene; empty when the view has never painted
    // or does not answer within captureWaitLimitMs.
    static QImage captureView_();
    // 1 written, 0 stopped by cancel, -1 write error or file too large.
    int writeModel_(QFileDevice& file, Model* model, char* record, int index, int count);
    int writeSupportBlock_(QFileDevice& file, Model* model, SupportGroup* group, int index, int count);
    bool writeParts_(QFileDevice& file, SupportGroup* group, std::vector<char>& items, int index, int count);
    Model* readModel_(QIODevice& file, const char* record, int index, int count, MeshReadNotes& notes);
    void readSupportBlock_(QIODevice& file, qint64 offset, Model* model, int index, int count, MeshReadNotes& notes);
    void readParts_(QIODevice& file, const std::vector<char>& items, int partCount, SupportGroup* group, int index,
                    int count, MeshReadNotes& notes);
};
