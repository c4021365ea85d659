#include "io/ObjMesh.h"

#include "core/DiskSpace.h"
#include "core/ElementMesh.h"
#include "core/MeshIterator.h"
#include "core/PathUtils.h"
#include "geometry/EarClipTriangulator.h"
#include "io/MeshReadNotes.h"
#include "io/ModelFileHelper.h"
#include "io/TextLineReader.h"
#include "io/TextNumberScanner.h"
#include "slicer/SignalHubPort.h"

#include <QIODevice>
#include <QSaveFile>
#include <QVector>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {
// Whole lines up to this length: a polygon with texture and normal indices
// takes some 20 bytes a corner, and a cylinder cap of a few hundred corners
// cut at a shorter limit lost the rest of its corners unseen.
const int lineBufferSize = 1 << 20;

bool writeText(QIODevice& device, const QByteArray& text)
{
    return device.write(text) == text.size();
}
} // namespace

ObjMesh* ObjMesh::getInstance()
{
    static ObjMesh* instance = new ObjMesh();
    return instance;
}

ObjMesh::ObjMesh()
{
    suffixList = QStringList{QStringLiteral("obj")};
}

int ObjMesh::load(const QString& path, Model* target)
{
    MeshReadNotes notes;
    const int code = ModelFileHelper::loadModel(path, target, &ObjMesh::readTriangles, true, this, &notes);
    loadNote = notes.text();
    return code;
}

int ObjMesh::save(const QString& path)
{
    if (SignalHubPort::instance()->exportPartsFlag)
        return exportParts(path);
    const int code = writeScene_(path);
    ModelFileHelper::clearSelectionRequests(false);
    return code;
}

int ObjMesh::writeScene_(const QString& path)
{
    // The user's file is replaced only once the new one is complete.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !writeHeader(file))
        return errWrite;
    qint64 triangles = 0;
    bool written = ModelFileHelper::writeSceneMeshes(
        [&](ElementMesh& mesh, const QVector3D& offset) {
            return writeVertices(file, mesh, offset.x(), offset.y(), offset.z(), &triangles);
        },
        this);
    written = written && writeFaces(file, triangles, this);
    if (cancelRequested) {
        file.cancelWriting();
        return 0;
    }
    if (written && triangles == 0) {
        file.cancelWriting();
        return ModelFileHelper::refuseNothingToSave(this, false);
    }
    if (!DiskSpace::finishSave(file, written))
        return errWrite;
    sendInfo(QString());
    return 0;
}

int ObjMesh::exportParts(const QString& path)
{
    SignalHubPort::instance()->exportPartsFlag = false;
    QString base;
    QString suffix;
    ModelFileHelper::splitSuffix(path, &base, &suffix);
    const QString ext = suffix.isEmpty() ? QString() : '.' + suffix;
    const std::vector<Model*> models = ModelFileHelper::exportedModels();
    if (models.empty())
        return ModelFileHelper::refuseNothingToSave(this, true);
    int index = 0;
    for (Model* model : models) {
        const int code = writeModelFile_(QStringLiteral("%1_%2%3").arg(base).arg(index++).arg(ext), model);
        if (code != 0)
            return code;
    }
    sendInfo(QString());
    return 0;
}

int ObjMesh::writeModelFile_(const QString& path, Model* model)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !writeHeader(file))
        return errWrite;
    qint64 triangles = 0;
    bool written = ModelFileHelper::writeModelMeshes(model, [&](ElementMesh& mesh, const QVector3D& offset) {
        return writeVertices(file, mesh, offset.x(), offset.y(), offset.z(), &triangles);
    });
    written = written && writeFaces(file, triangles, nullptr);
    if (!DiskSpace::finishSave(file, written))
        return errWrite;
    return 0;
}

int ObjMesh::readTriangles(QIODevice& file, ElementMesh* mesh, Job* job, MeshReadNotes* notes)
{
    MeshReadNotes unused;
    if (!notes)
        notes = &unused;
    // Numbering starts at 1: index 0 is a placeholder.
    QVector<QVector3D> vertices{QVector3D()};
    TextLineReader lines(file, lineBufferSize);
    // Reused from face to face: a file holds millions of them.
    std::vector<QVector3D> corners;
    // A vertex or face line ending in a backslash goes on on the next line,
    // as exporters write long polygons; its parts are gathered here.
    std::string joined;
    bool joinedCut = false;
    bool continuation = false;
    while (const char* line = lines.nextLine()) {
        if (job && job->cancelRequested)
            return errOwnMessage;
        // The rest of a line longer than the limit is no line of its own.
        if (std::exchange(continuation, lines.lineCut()))
            continue;
        bool cut = lines.lineCut();
        const bool joining = !joined.empty() || joinedCut;
        if (!cut && (joining || isMeshStatement_(line))) {
            if (const size_t kept = continuedLength_(line)) {
                joinedCut = joinedCut || joined.size() + kept > size_t(lineBufferSize);
                if (!joinedCut)
                    joined.append(line, kept).push_back(' ');
                continue;
            }
        }
        if (joining) {
            cut = cut || joinedCut || joined.size() + std::strlen(line) > size_t(lineBufferSize);
            if (!cut)
                joined.append(line);
            line = joined.c_str();
        }
        takeStatement_(line, cut, vertices, corners, mesh, *notes);
        joined.clear();
        joinedCut = false;
        if (job)
            job->setProgress(lines.fractionRead());
    }
    // A file that ends on a backslash.
    if (!joined.empty() || joinedCut)
        takeStatement_(joined.c_str(), joinedCut, vertices, corners, mesh, *notes);
    return 0;
}

void ObjMesh::takeStatement_(const char* line, bool cut, QVector<QVector3D>& vertices,
                             std::vector<QVector3D>& corners, ElementMesh* mesh, MeshReadNotes& notes)
{
    if (!isMeshStatement_(line))
        return;
    if (line[0] == 'v') {
        TextNumberScanner scanner(line + 2);
        scanner.skipBlanks();
        const float x = scanner.readCoordinate();
        const float y = scanner.readCoordinate();
        const float z = scanner.readCoordinate();
        vertices.append(QVector3D(x, y, z));
    } else if (cut) {
        ++notes.facesCut;
    } else {
        readFace_(line + 2, vertices, corners, mesh, notes);
    }
}

// "v" or "f" and a blank or tab: a vertex or a face, the lines read.
bool ObjMesh::isMeshStatement_(const char* line)
{
    return (line[0] == 'v' || line[0] == 'f') && (line[1] == ' ' || line[1] == '\t');
}

// The length of the line before its closing backslash, or 0 when it does
// not go on.
size_t ObjMesh::continuedLength_(const char* line)
{
    size_t end = std::strlen(line);
    while (end > 0 && (line[end - 1] == '\n' || line[end - 1] == '\r' || line[end - 1] == ' ' || line[end - 1] == '\t'))
        --end;
    return end > 0 && line[end - 1] == '\\' ? end - 1 : 0;
}

// Indices count from 1; a negative one counts back from the last vertex
// read (-1 is that vertex). The face ends at a missing number. A face that
// names a vertex not read (0, beyond the last, before the first) is left
// out and counted; so is each triangle with a coordinate that is not finite.
void ObjMesh::readFace_(const char* text, const QVector<QVector3D>& vertices, std::vector<QVector3D>& corners,
                        ElementMesh* mesh, MeshReadNotes& notes)
{
    corners.clear();
    qint64 outOfRange = 0;
    const int64_t read = vertices.size() - 1;
    TextNumberScanner scanner(text);
    scanner.skipBlanks();
    for (;;) {
        int64_t value = 0;
        if (!scanner.readDecimal(&value))
            break;
        if (value < 0)
            value += read + 1;
        if (value <= 0 || value > read)
            ++outOfRange;
        else
            corners.push_back(vertices[int(value)]);
        if (!scanner.skipPastNextBlank())
            break;
        scanner.skipBlanks();
    }
    if (outOfRange > 0) {
        ++notes.facesOutOfRange;
        notes.indicesOutOfRange += outOfRange;
        return;
    }
    addPolygon_(corners, mesh, notes);
}

// A polygon is a fan from its first corner where every fan triangle turns
// the polygon's way (every convex one). A fan over a concave polygon covers
// ground outside it with triangles facing both ways, so that one is cut
// into ears instead, in the file's winding.
void ObjMesh::addPolygon_(std::vector<QVector3D>& corners, ElementMesh* mesh, MeshReadNotes& notes)
{
    // A face that names its first corner again at the end closes on it:
    // fanned as it stands, that corner gave a triangle of no area whose
    // edge a third triangle shared, and the mesh no longer closed.
    if (corners.size() > 3 && corners.front() == corners.back())
        corners.pop_back();
    if (corners.size() > 3 && !fanFits_(corners)) {
        std::vector<QVector3D> triangles;
        std::vector<QVector3D> normals;
        const size_t expected = corners.size() - 2;
        EarClipTriangulator().triangulate(corners, printerHelper::polygonNormal3f(corners), triangles, normals);
        if (triangles.size() == 3 * expected) {
            for (size_t t = 0; t < triangles.size(); t += 3)
                mesh->addTriangle(triangles[t], triangles[t + 1], triangles[t + 2]);
            return;
        }
    }
    for (size_t k = 2; k < corners.size(); ++k) {
        const QVector3D& a = corners[0];
        const QVector3D& b = corners[k - 1];
        const QVector3D& c = corners[k];
        if (notes.takeTriangle(a, b, c))
            mesh->addTriangle(a, b, c);
    }
}

bool ObjMesh::fanFits_(const std::vector<QVector3D>& corners)
{
    // Corners that are not numbers go the fan's way, which counts them.
    for (const QVector3D& corner : corners) {
        if (!MeshReadNotes::isFinite(corner))
            return true;
    }
    const QVector3D normal = printerHelper::polygonNormal3f(corners);
    for (size_t k = 2; k < corners.size(); ++k) {
        const QVector3D turn = QVector3D::crossProduct(corners[k - 1] - corners[0], corners[k] - corners[k - 1]);
        if (QVector3D::dotProduct(turn, normal) < 0.0f)
            return false;
    }
    return true;
}

bool ObjMesh::writeHeader(QIODevice& device)
{
    return writeText(device, QByteArrayLiteral("#gerenerated by VOLMIRAX\n"));
}

bool ObjMesh::writeVertices(QIODevice& device, ElementMesh& mesh, float dx, float dy, float dz, qint64* triangles)
{
    // Three vertices per triangle, faces numbered in the same order. Triangles
    // removed by an edit that is not finalized yet are left out.
    MeshIterator iterator(&mesh);
    QVector3D corners[3];
    while (iterator.nextLiveTriangle(corners)) {
        for (const QVector3D& v : corners) {
            const QByteArray text = QByteArray("v ") + QByteArray::number(double(v.x() + dx), 'f', 6) + ' '
                                    + QByteArray::number(double(v.y() + dy), 'f', 6) + ' '
                                    + QByteArray::number(double(v.z() + dz), 'f', 6) + '\n';
            if (!writeText(device, text))
                return false;
        }
        if (triangles)
            ++*triangles;
    }
    return true;
}

bool ObjMesh::writeFaces(QIODevice& device, qint64 triangleCount, const Job* job)
{
    for (qint64 t = 0; t < triangleCount; ++t) {
        if (job && job->cancelRequested)
            return true;
        const qint64 first = 3 * t + 1;
        const QByteArray text = QByteArray("f ") + QByteArray::number(first) + ' ' + QByteArray::number(first + 1)
                                + ' ' + QByteArray::number(first + 2) + '\n';
        if (!writeText(device, text))
            return false;
    }
    return true;
}
