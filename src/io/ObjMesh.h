#pragma once

#include "io/MeshLoaderBase.h"

#include <QVector3D>

#include <vector>

class ElementMesh;
class QIODevice;
struct MeshReadNotes;

// Wavefront OBJ files: vertices and faces only.
class ObjMesh : public MeshLoaderBase
{
    Q_OBJECT
public:
    static ObjMesh* getInstance();

    [[nodiscard]] int load(const QString& path, Model* target) override;
    // Every visible model with its supports, in printer coordinates.
    [[nodiscard]] int save(const QString& path) override;
    // One file per visible selected model: <base>_<i>.<suffix>.
    int exportParts(const QString& path);

    // Reads the file's faces into the mesh; 0, or errOwnMessage with no
    // message when the job was cancelled. What was left out is counted in
    // *notes.
    [[nodiscard]] static int readTriangles(QIODevice& file, ElementMesh* mesh, Job* job, MeshReadNotes* notes = nullptr);
    // "v x y z" lines, three per live triangle of the mesh, moved by (dx, dy, dz).
    // Adds the number of triangles whose vertices were written to *triangles when given.
    [[nodiscard]] static bool writeVertices(QIODevice& device, ElementMesh& mesh, float dx, float dy, float dz,
                              qint64* triangles = nullptr);
    // "f" lines for triangleCount triangles of unshared vertices.
    [[nodiscard]] static bool writeFaces(QIODevice& device, qint64 triangleCount, const Job* job);
    [[nodiscard]] static bool writeHeader(QIODevice& device);

private:
    ObjMesh();
    int writeScene_(const QString& path);
    int writeModelFile_(const QString& path, Model* model);
    // corners: room for the face's corners, reused between faces.
    static void readFace_(const char* text, const QVector<QVector3D>& vertices, std::vector<QVector3D>& corners,
                          ElementMesh* mesh, MeshReadNotes& notes);
    static void addPolygon_(std::vector<QVector3D>& corners, ElementMesh* mesh, MeshReadNotes& notes);
    // Every fan triangle turns the polygon's way.
    static bool fanFits_(const std::vector<QVector3D>& corners);
    static bool isMeshStatement_(const char* line);
    static void takeStatement_(const char* line, bool cut, QVector<QVector3D>& vertices,
                               std::vector<QVector3D>& corners, ElementMesh* mesh, MeshReadNotes& notes);
    static size_t continuedLength_(const char* line);
};
