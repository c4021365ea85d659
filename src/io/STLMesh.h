#pragma once

#include "io/MeshLoaderBase.h"

#include <QVector3D>
#include <vector>

class ElementMesh;
class QIODevice;
struct MeshReadNotes;

// Binary and ASCII STL files.
class STLMesh : public MeshLoaderBase
{
    Q_OBJECT
public:
    static STLMesh* getInstance();

    [[nodiscard]] int load(const QString& path, Model* target) override;
    // Every visible model with its supports, in printer coordinates.
    [[nodiscard]] int save(const QString& path) override;
    // One file per visible selected model: <base>_<model name>_<i>.<suffix>.
    int exportParts(const QString& path);

    // Reads the file's triangles into the mesh; 0, errInvalid or
    // errOwnMessage with no message (when job is given and cancelled).
    // Triangles with coordinates that are not finite are left out and
    // counted in *notes; a refusal that can say why says it there.
    [[nodiscard]] static int readTriangles(QIODevice& file, ElementMesh* mesh, Job* job, MeshReadNotes* notes = nullptr);

    // Appends the 50-byte record of every triangle of the mesh, moved by
    // (dx, dy, dz); false on a write error.
    // Adds the number of triangles written to *written when given.
    [[nodiscard]] static bool writeTriangles(QIODevice& device, ElementMesh& mesh, float dx, float dy, float dz,
                               qint64* written = nullptr);
    // The 80-byte header and the triangle count.
    [[nodiscard]] static bool writeHeader(QIODevice& device, quint32 count);

    static constexpr int headerSize = 80;
    static constexpr int recordSize = 50;

private:
    STLMesh();
    // skipFirstLine passes over the rest of a line already begun.
    static int readAsciiTriangles_(QIODevice& file, ElementMesh* mesh, Job* job, MeshReadNotes& notes,
                                   bool skipFirstLine);
    static int readBinaryTriangles_(QIODevice& file, ElementMesh* mesh, Job* job, MeshReadNotes& notes);
    // True when half of the binary records at least have finite coordinates
    // of a size a model can have.
    static bool plausibleRecords_(const QByteArray& records);
    int writeScene_(const QString& path);
    static int writeModelFile_(const QString& path, Model* model);
    static bool patchCount_(QIODevice& file, qint64 count);
};
