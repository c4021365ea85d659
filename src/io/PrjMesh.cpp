#include "io/PrjMesh.h"

#include "core/ElementMesh.h"
#include "core/MeshIterator.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "formats/ZelDlp.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QtEndian>

#include <cstring>
#include <limits>
#include <vector>

namespace {
const int vertexBytes = 12;
const int triangleBytes = 36;
const qint64 maxOffset = std::numeric_limits<qint32>::max();

// Record fields.
const int recPositionX = 256, recPositionY = 260, recLift = 264, recSupportOffset = 268, recMeshOffset = 272,
          recMeshLengthLow = 276, recColour = 280, recMeshLengthHigh = 284;

void putFloat(char* at, float value)
{
    quint32 word;
    std::memcpy(&word, &value, sizeof word);
    qToLittleEndian(word, at);
}

float floatAt(const char* at)
{
    const quint32 word = qFromLittleEndian<quint32>(at);
    float value;
    std::memcpy(&value, &word, sizeof value);
    return value;
}

// The file-name part of the model's name, cut to 255 UTF-8 bytes without
// splitting a character.
QByteArray storedName(const QString& name)
{
    QByteArray utf8 = QFileInfo(name).fileName().toUtf8();
    if (utf8.size() <= PrjMesh::nameSize - 1)
        return utf8;
    int cut = PrjMesh::nameSize - 1;
    while (cut > 0 && (uchar(utf8[cut]) & 0xC0) == 0x80)
        --cut;
    return utf8.left(cut);
}

bool writeMeshVertices(QIODevice& file, ElementMesh& mesh)
{
    MeshIterator iterator(&mesh);
    QVector3D v;
    char bytes[vertexBytes];
    while (iterator.nextVertex(&v)) {
        putFloat(bytes, v.x());
        putFloat(bytes + 4, v.y());
        putFloat(bytes + 8, v.z());
        if (file.write(bytes, vertexBytes) != vertexBytes)
            return false;
    }
    return true;
}

// Triangles of 36 bytes at the device's position, at most count of them.
template <typename AddTriangle>
void readTriangles(QIODevice& device, qint64 count, const Job* job, AddTriangle add)
{
    char bytes[triangleBytes];
    QVector3D corners[3];
    for (qint64 t = 0; t < count; ++t) {
        if (job && job->cancelRequested)
            return;
        if (device.read(bytes, triangleBytes) != triangleBytes)
            return;
        for (int k = 0; k < 3; ++k)
            corners[k] = QVector3D(floatAt(bytes + 12 * k), floatAt(bytes + 12 * k + 4), floatAt(bytes + 12 * k + 8));
        add(corners);
    }
}
} // namespace

PrjMesh* PrjMesh::getInstance()
{
    static PrjMesh* instance = new PrjMesh();
    return instance;
}

PrjMesh::PrjMesh()
{
    suffixList = QStringList{QStringLiteral("volmirax")};
}

void PrjMesh::readModelTriangles(QIODevice& device, qint64 floatCount, Model* model)
{
    model->_m_mesh.expectedTriangles = floatCount / 9;
    readTriangles(device, floatCount / 9, nullptr, [model](const QVector3D* v) { model->_m_mesh.addTriangleArray(v); });
}

void PrjMesh::readPartTriangles(QIODevice& device, qint64 floatCount, ElementMesh* mesh, const Job* loader)
{
    readTriangles(device, floatCount / 9, loader, [mesh](const QVector3D* v) { mesh->addTriangleArray(v); });
}

int PrjMesh::save(const QString& path)
{
    // The user's file is replaced only once the new one is complete.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return errWrite;
    const std::vector<Model*> models = ModelSet::getInstance()->models();
    const int count = int(models.size());
    char head[headSize] = {};
    qToLittleEndian(magic, head);
    qToLittleEndian(qint32(count), head + 4);
    qToLittleEndian(qint32(headSize), head + 12);
    bool ok = file.write(head, headSize) == headSize;
    // No view capture reaches the job thread here: the preview is empty.
    ok = ok && ZelDlp::writePreviewImage(QImage(), file, false, true, QSize());
    const qint64 tableOffset = file.pos();
    qToLittleEndian(qint32(tableOffset), head + 8);
    std::vector<char> table(size_t(count) * recordSize, 0);
    ok = ok && file.write(table.data(), qint64(table.size())) == qint64(table.size());

    for (int r = 0; ok && r < count; ++r) {
        if (cancelRequested)
            break;
        setProgress(float(r) / float(count) + 0.2f);
        ok = writeModel_(file, models[size_t(r)], table.data() + size_t(r) * recordSize);
    }
    if (cancelRequested) {
        file.cancelWriting();
        return 0;
    }
    ok = ok && file.seek(0) && file.write(head, headSize) == headSize && file.seek(tableOffset)
         && file.write(table.data(), qint64(table.size())) == qint64(table.size());
    if (!ok || !file.commit())
        return errWrite;
    return 0;
}

// Fills the record and appends the mesh; false on a write error or when the
// file grew past what a 32-bit offset can address.
bool PrjMesh::writeModel_(QFileDevice& file, Model* model, char* record)
{
    model->applyTransform(false, nullptr, nullptr);
    QMutexLocker lock(&model->_m_mutex);
    const QByteArray name = storedName(model->_m_name);
    std::memcpy(record, name.constData(), size_t(name.size()));
    putFloat(record + recPositionX, model->_m_position.x());
    putFloat(record + recPositionY, model->_m_position.y());
    putFloat(record + recLift, model->_m_lift);
    const qint64 length = model->_m_mesh.indexCount() * vertexBytes;
    qToLittleEndian(quint32(length & 0xffffffff), record + recMeshLengthLow);
    qToLittleEndian(quint32(quint64(length) >> 32), record + recMeshLengthHigh);
    qToLittleEndian(model->_m_colour, record + recColour);
    qToLittleEndian(qint32(-1), record + recSupportOffset);
    const qint64 meshOffset = file.pos();
    if (meshOffset > maxOffset)
        return false;
    qToLittleEndian(qint32(meshOffset), record + recMeshOffset);
    return writeMeshVertices(file, model->_m_mesh);
}

int PrjMesh::load(const QString& path, Model* target)
{
    Q_UNUSED(target);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return errOpen;
    char head[headSize];
    if (file.read(head, headSize) != headSize || qFromLittleEndian<quint32>(head) != magic)
        return errInvalid;
    const qint32 count = qFromLittleEndian<qint32>(head + 4);
    const qint32 tableOffset = qFromLittleEndian<qint32>(head + 8);
    if (count < 0 || tableOffset < 0)
        return errInvalid;
    char record[recordSize];
    for (qint32 i = 0; i < count; ++i) {
        if (cancelRequested)
            break;
        setProgress(float(i) / float(count));
        // A count larger than the table ends at the first incomplete record.
        if (!file.seek(qint64(tableOffset) + qint64(i) * recordSize) || file.read(record, recordSize) != recordSize)
            break;
        Model* model = readModel_(file, record);
        ModelSet::getInstance()->addModel(model);
        model->setBufferDirty(true);
    }
    if (reportProgress) {
        progress = 0.0f;
        emit pogressSig(0.0f);
    }
    return 0;
}

Model* PrjMesh::readModel_(QIODevice& file, const char* record)
{
    const QByteArray name(record, int(qstrnlen(record, nameSize)));
    Model* model = new Model(QString::fromUtf8(name));
    const qint32 meshOffset = qFromLittleEndian<qint32>(record + recMeshOffset);
    const quint64 length = quint64(qFromLittleEndian<quint32>(record + recMeshLengthLow))
                           | (quint64(qFromLittleEndian<quint32>(record + recMeshLengthHigh)) << 32);
    // The mesh cannot be longer than what follows its offset in the file.
    if (meshOffset > 0 && file.seek(meshOffset)) {
        const quint64 available = quint64(file.size() - meshOffset);
        const qint64 bytes = qint64(std::min(length, available));
        readModelTriangles(file, bytes / 4, model);
    }
    model->_m_mesh.finishBuilding();
    if (model->_m_mesh.indexCount() >= 3)
        model->finishMeshUpdate(false, false);
    model->_m_position.setX(floatAt(record + recPositionX));
    model->_m_position.setY(floatAt(record + recPositionY));
    model->_m_lift = floatAt(record + recLift);
    model->_m_colour = model->_m_baseColour = qFromLittleEndian<quint32>(record + recColour);
    model->saveLoadedSize();
    return model;
}
