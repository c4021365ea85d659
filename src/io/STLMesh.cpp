#include "io/STLMesh.h"

#include "core/DiskSpace.h"
#include "core/ElementMesh.h"
#include "core/HugePages.h"
#include "core/MeshElement.h"
#include "core/MeshIterator.h"
#include "core/Model.h"
#include "io/IoLog.h"
#include "io/LittleEndianFloat.h"
#include "io/MeshReadNotes.h"
#include "io/ModelFileHelper.h"
#include "io/StlRecordReader.h"
#include "io/TextLineReader.h"
#include "io/TextNumberScanner.h"
#include "slicer/SignalHubPort.h"

#include <QFileInfo>
#include <QIODevice>
#include <QSaveFile>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {
const int stlLineBufferSize = 1024;
// The size test allows files up to 40 % shorter than their count says.
const int minimumBytesPerTriangle = 30;
// A facet as exporters lay it out takes 200 to 250 bytes: the corners
// reserved ahead for a text file of a given size (untouched room costs
// no memory).
const int typicalBytesPerAsciiCorner = 64;
const char exportHeader[] = "VOLMIRAX_Engine_export";
// Records judged before a binary file is read: half of them at least must have
// finite coordinates within a size no real model reaches (a thousand
// kilometres in millimetres). Random bytes give such a record once in
// some seventy.
const qint32 sampledRecords = 64;
const float plausibleCoordinate = 1e9f;

// Triangles that the mesh puts into one element from now: the room left in
// the element being filled, or a new element's when it is full.
qint64 trianglesBeforeNextElement(const ElementMesh& mesh)
{
    const qint64 limit = ElementMesh::elementIndexLimit;
    const qint64 used = mesh.current ? mesh.current->indexCount() : 0;
    return (limit - (used < limit ? used : 0) + 2) / 3;
}

// The word "vertex" opening a line (after blanks), or null: a solid named
// "my vertex part" on the line that opens or ends it is no corner, and
// taking it for one shifted every triangle after it by a corner.
const char* vertexWord(const char* line)
{
    while (*line == ' ' || *line == '\t')
        ++line;
    return std::strncmp(line, "vertex", 6) == 0 ? line : nullptr;
}

// "endloop" or "endfacet" opening a line (after blanks).
bool closesFacet(const char* line)
{
    while (*line == ' ' || *line == '\t')
        ++line;
    return std::strncmp(line, "endloop", 7) == 0 || std::strncmp(line, "endfacet", 8) == 0;
}

// Text editors of some systems put a byte order mark before "solid".
const QByteArray utf8ByteOrderMark("\xEF\xBB\xBF");

bool isWhiteSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// Some tools indent "solid" or open the file with empty lines. Passing over
// them costs a binary file nothing it needs: its count and records are read
// from fixed places.
void skipWhiteSpace(QIODevice& file)
{
    const qint64 chunk = 4096;
    for (;;) {
        const QByteArray ahead = file.peek(chunk);
        const auto text = std::find_if_not(ahead.begin(), ahead.end(), isWhiteSpace);
        file.skip(text - ahead.begin());
        if (text != ahead.end() || ahead.isEmpty())
            return;
    }
}

} // namespace

STLMesh* STLMesh::getInstance()
{
    static STLMesh* instance = new STLMesh();
    return instance;
}

STLMesh::STLMesh()
{
    suffixList = QStringList{QStringLiteral("stl")};
}

int STLMesh::load(const QString& path, Model* target)
{
    MeshReadNotes notes;
    const int code = ModelFileHelper::loadModel(path, target, &STLMesh::readTriangles, false, this, &notes);
    loadNote = notes.text();
    if (code == 0 && target && reportProgress) {
        emit pogressSig(0.0f);
        emit infoSig(QString());
    }
    return code;
}

int STLMesh::save(const QString& path)
{
    SignalHubPort* proxy = SignalHubPort::instance();
    if (proxy->exportPartsFlag)
        return exportParts(path);
    const int code = writeScene_(path);
    ModelFileHelper::clearSelectionRequests(false);
    return code;
}

int STLMesh::writeScene_(const QString& path)
{
    // The user's file is replaced only once the new one is complete.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !writeHeader(file, 0))
        return errWrite;
    qint64 count = 0;
    const bool written = ModelFileHelper::writeSceneMeshes(
        [&](ElementMesh& mesh, const QVector3D& offset) {
            return writeTriangles(file, mesh, offset.x(), offset.y(), offset.z(), &count);
        },
        this);
    if (cancelRequested) {
        file.cancelWriting();
        return 0;
    }
    if (written && count == 0) {
        file.cancelWriting();
        return ModelFileHelper::refuseNothingToSave(this, false);
    }
    if (!DiskSpace::finishSave(file, written && patchCount_(file, count)))
        return errWrite;
    return 0;
}

int STLMesh::exportParts(const QString& path)
{
    SignalHubPort::instance()->exportPartsFlag = false;
    QString base;
    QString suffix;
    ModelFileHelper::splitSuffix(path, &base, &suffix);
    const std::vector<Model*> models = ModelFileHelper::exportedModels();
    if (models.empty())
        return ModelFileHelper::refuseNothingToSave(this, true);
    int index = 0;
    for (Model* model : models) {
        const QString name = QStringLiteral("%1_%2_%3.%4")
                                 .arg(base, QFileInfo(model->_m_name).completeBaseName())
                                 .arg(index++)
                                 .arg(suffix);
        const int code = writeModelFile_(name, model);
        if (code != 0)
            return code;
    }
    return 0;
}

int STLMesh::writeModelFile_(const QString& path, Model* model)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !writeHeader(file, 0))
        return errWrite;
    qint64 count = 0;
    const bool written = ModelFileHelper::writeModelMeshes(model, [&](ElementMesh& mesh, const QVector3D& offset) {
        return writeTriangles(file, mesh, offset.x(), offset.y(), offset.z(), &count);
    });
    if (!DiskSpace::finishSave(file, written && patchCount_(file, count)))
        return errWrite;
    return 0;
}

bool STLMesh::patchCount_(QIODevice& file, qint64 count)
{
    char countBytes[4];
    qToLittleEndian(quint32(count), countBytes);
    return file.seek(headerSize) && file.write(countBytes, 4) == 4;
}

int STLMesh::readTriangles(QIODevice& file, ElementMesh* mesh, Job* job, MeshReadNotes* notes)
{
    MeshReadNotes unused;
    if (!notes)
        notes = &unused;
    if (file.peek(utf8ByteOrderMark.size()) == utf8ByteOrderMark)
        file.skip(utf8ByteOrderMark.size());
    skipWhiteSpace(file);
    const QByteArray first = file.readLine(8); // at most 7 bytes
    if (first.isEmpty())
        return errInvalid;
    if (first.contains("solid")) {
        // The rest of the solid line is its name, never a corner, even one
        // that reads "solid  vertex".
        const bool nameFollows = !first.endsWith('\n');
        const int code = readAsciiTriangles_(file, mesh, job, *notes, nameFollows);
        if (code != 0)
            return code;
    }
    // "solid" also starts many binary headers: no usable vertex line means binary.
    if (!mesh->elements.isEmpty() || notes->nonFiniteTriangles > 0)
        return 0;
    return readBinaryTriangles_(file, mesh, job, *notes);
}

int STLMesh::readAsciiTriangles_(QIODevice& file, ElementMesh* mesh, Job* job, MeshReadNotes& notes,
                                 bool skipFirstLine)
{
    TextLineReader lines(file, stlLineBufferSize);
    if (skipFirstLine)
        lines.nextLine();
    // Corners are merged a batch at a time, as binary records are: the
    // same vertices and index words as adding each triangle in turn. Each
    // batch fills what is left of the element, so it is merged on all cores.
    std::vector<QVector3D> corners;
    size_t batchCorners = size_t(trianglesBeforeNextElement(*mesh)) * 3;
    corners.reserve(std::min<size_t>(batchCorners, size_t(file.size() / typicalBytesPerAsciiCorner) + 3));
    HugePages::advise(corners.data(), corners.capacity() * sizeof(QVector3D));
    size_t triangleEnd = 0;
    // Whether the text closes its facets at all, and whether the last one
    // is still open: a text cut short ends inside a facet.
    bool closesFacets = false;
    bool facetOpen = false;
    while (const char* line = lines.nextLine()) {
        if (Job::isCancelled(job))
            return errOwnMessage;
        const char* word = vertexWord(line);
        if (!word && facetOpen && closesFacet(line)) {
            closesFacets = true;
            facetOpen = false;
        }
        if (word) {
            facetOpen = true;
            // The word and the one character after it.
            TextNumberScanner scanner(word + 7 <= line + std::strlen(line) ? word + 7 : word + 6);
            scanner.skipBlanks();
            const float x = scanner.readCoordinate();
            const float y = scanner.readCoordinate();
            const float z = scanner.readCoordinate();
            corners.emplace_back(x, y, z);
            if (corners.size() - triangleEnd == 3) {
                const QVector3D* t = corners.data() + triangleEnd;
                if (notes.takeTriangle(t[0], t[1], t[2]))
                    triangleEnd = corners.size();
                else
                    corners.resize(triangleEnd);
            }
            if (triangleEnd == batchCorners) {
                mesh->addTriangles(corners.data(), qint64(triangleEnd / 3));
                corners.clear();
                triangleEnd = 0;
                batchCorners = size_t(trianglesBeforeNextElement(*mesh)) * 3;
            }
        }
        if (job)
            job->setProgress(lines.fractionRead());
    }
    // Corners of an unfinished last triangle are left out.
    mesh->addTriangles(corners.data(), qint64(triangleEnd / 3));
    notes.textCutShort = closesFacets && facetOpen;
    return 0;
}

int STLMesh::readBinaryTriangles_(QIODevice& file, ElementMesh* mesh, Job* job, MeshReadNotes& notes)
{
    char countBytes[4];
    if (!file.seek(headerSize) || file.read(countBytes, 4) != 4)
        return errInvalid;
    const qint32 count = qFromLittleEndian<qint32>(countBytes);
    if (count <= 0)
        return errInvalid;
    const qint64 available = file.size() - file.pos();
    if (available / minimumBytesPerTriangle < count)
        return errInvalid;
    // Judged before any vertex is merged: merging a large file of noise took
    // longer than a minute before it was refused.
    if (!plausibleRecords_(file.peek(qint64(std::min(count, sampledRecords)) * recordSize))) {
        notes.refusal = STLMesh::tr("The file is not an STL file: its first triangles have no plausible "
                                    "coordinates.");
        return errInvalid;
    }
    mesh->expectedTriangles = count;

    // The corners of many records are merged as one batch, which the mesh
    // spreads over every core when the batch starts an element of its own:
    // a batch running on into a partly filled element is merged corner by
    // corner, which made large files load more slowly than their size.
    StlRecordReader records(file);
    for (qint32 i = 0; i < count;) {
        if (Job::isCancelled(job))
            return errOwnMessage;
        const qint32 wanted = qint32(std::min<qint64>(trianglesBeforeNextElement(*mesh), count - i));
        StlRecordReader::CornerRoom corners(size_t(wanted) * 3);
        qint64 kept = 0;
        const qint32 whole = records.readCorners(wanted, corners.data(), &kept, &notes.nonFiniteTriangles);
        if (Job::isCancelled(job))
            return errOwnMessage;
        mesh->addTriangles(corners.data(), kept / 3);
        i += whole;
        if (job)
            job->setProgress(float(i) / float(count));
        if (whole < wanted) {
            qCWarning(ioLog).noquote() << "###!!!WARN LINE " << __LINE__ << " FILE " << __FILE__ << "  FUNC: "
                                       << "STLMesh::load";
            // A file cut short (a broken download or copy) is not the whole model.
            notes.trianglesDeclared = count;
            notes.trianglesMissing = count - i;
            break;
        }
    }
    return 0;
}

bool STLMesh::plausibleRecords_(const QByteArray& records)
{
    const qint64 count = records.size() / recordSize;
    qint64 plausible = 0;
    for (qint64 r = 0; r < count; ++r) {
        const char* corner = records.constData() + r * recordSize + 12; // after the normal
        bool fits = true;
        for (int k = 0; k < 9; ++k) {
            const float c = floatAt(corner + 4 * k);
            fits = fits && std::isfinite(c) && std::fabs(c) <= plausibleCoordinate;
        }
        plausible += fits ? 1 : 0;
    }
    return count > 0 && plausible * 2 >= count;
}

bool STLMesh::writeHeader(QIODevice& device, quint32 count)
{
    char head[headerSize + 4] = {};
    std::memcpy(head, exportHeader, sizeof exportHeader - 1);
    qToLittleEndian(count, head + headerSize);
    return device.write(head, sizeof head) == qint64(sizeof head);
}

bool STLMesh::writeTriangles(QIODevice& device, ElementMesh& mesh, float dx, float dy, float dz, qint64* written)
{
    const QVector3D offset(dx, dy, dz);
    MeshIterator iterator(&mesh);
    QVector3D corners[3];
    QVector3D normal;
    char record[recordSize] = {};
    // Triangles removed by an edit that is not finalized yet keep their slots;
    // they are not part of the model and must not reach the file.
    while (iterator.nextLiveTriangle(corners, &normal)) {
        putFloat(record, normal.x());
        putFloat(record + 4, normal.y());
        putFloat(record + 8, normal.z());
        for (int k = 0; k < 3; ++k) {
            const QVector3D p = corners[k] + offset;
            char* v = record + 12 + 12 * k;
            putFloat(v, p.x());
            putFloat(v + 4, p.y());
            putFloat(v + 8, p.z());
        }
        if (device.write(record, recordSize) != recordSize)
            return false;
        if (written)
            ++*written;
    }
    return true;
}
