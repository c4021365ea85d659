#include "io/PrjMesh.h"
#include "core/DiskSpace.h"

#include "support/SupportEngine.h"
#include "core/ElementMesh.h"
#include "core/MeshIterator.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "io/LittleEndianFloat.h"
#include "io/MeshReadNotes.h"
#include "io/PreviewImageCoderPort.h"
#include "io/MeshLoaderProxy.h"
#include "io/ModelFileHelper.h"
#include "support/SupportGroup.h"
#include "support/SupportPart.h"
#include "core/SupportSetPort.h"
#include "settings/ModelListPort.h"
#include "slicer/SlicerJob.h"
#include "core/ViewStatePort.h"
#include "jobs/GuiThreadBake.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {
const int vertexBytes = 12;
const int triangleBytes = 36;
const qint64 maxOffset = std::numeric_limits<qint32>::max();

// Record fields.
const int recPositionX = 256, recPositionY = 260, recLift = 264, recSupportOffset = 268, recMeshOffset = 272,
          recMeshLengthLow = 276, recColour = 280, recMeshLengthHigh = 284;
// Support block head and part item fields.
const int supCount = 0, supItemOffset = 4, supStateOffset = 8, supStateSize = 12;
const int itemMagic = 0, itemType = 4, itemStart = 8, itemEnd = 20, itemSizeStart = 32, itemSizeEnd = 36,
          itemVertexOffset = 40, itemVertexLength = 44, itemFirstValue = 48, itemSecondValue = 52;



void putPoint(char* at, const QVector3D& p)
{
    putFloat(at, p.x());
    putFloat(at + 4, p.y());
    putFloat(at + 8, p.z());
}

QVector3D pointAt(const char* at)
{
    return QVector3D(floatAt(at), floatAt(at + 4), floatAt(at + 8));
}

// An offset or length that a 32-bit signed field can hold.
bool fitsField(qint64 value)
{
    return value >= 0 && value <= maxOffset;
}

// Whether the name the model shows is the one the scene gave it: its file's
// name numbered, once or, for a copy of a copy, more often ("a.stl #2 #1").
bool isNumberedFileName(const QString& shown, const QString& fileName)
{
    static const QRegularExpression numbers(QStringLiteral("^( #[0-9]+)+$"));
    return shown.startsWith(fileName) && numbers.match(shown.mid(fileName.size())).hasMatch();
}

// What the model's record calls it: the name the user gave it, or else its
// file's name, cut to 255 UTF-8 bytes without splitting a character.
QByteArray storedName(const Model& model)
{
    const QString fileName = QFileInfo(model._m_name).fileName();
    const QString& shown = model._m_displayName;
    const bool renamed = !shown.isEmpty() && !isNumberedFileName(shown, fileName);
    QByteArray utf8 = (renamed ? shown : fileName).toUtf8();
    if (utf8.size() <= PrjMesh::nameSize - 1)
        return utf8;
    int cut = PrjMesh::nameSize - 1;
    while (cut > 0 && (uchar(utf8[cut]) & 0xC0) == 0x80)
        --cut;
    return utf8.left(cut);
}

// A stored name that names no model file is one the user gave: the model
// shows it as it stands unless another model shows it already. A file's
// name is numbered as any opened file is.
void restoreShownName(Model* model, const QString& stored)
{
    if (stored.isEmpty() || MeshLoaderProxy::getInstance()->loaderForPath(stored))
        return;
    if (!ModelSet::getInstance()->getModelByName(stored))
        model->_m_displayName = stored;
}

// The model's own colour. The colour it shows may be a passing mark (red
// for a collision the last slice found, a repair list's highlight, a colour
// being picked): stored, it became the model's colour for good when the
// project was opened. A model not yet given a colour of its own keeps the
// one it shows.
quint32 storedColour(const Model& model)
{
    return model._m_baseColour != 0 ? model._m_baseColour : model._m_colour.load();
}

bool writeMeshVertices(QIODevice& file, ElementMesh& mesh)
{
    MeshIterator iterator(&mesh);
    QVector3D v;
    char bytes[vertexBytes];
    while (iterator.nextVertex(&v)) {
        putPoint(bytes, v);
        if (file.write(bytes, vertexBytes) != vertexBytes)
            return false;
    }
    return true;
}

// Triangles of 36 bytes at the device's position, at most count of them.
template <typename AddTriangle>
void readTriangles(QIODevice& device, qint64 count, const Job* job, MeshReadNotes* notes, AddTriangle add)
{
    MeshReadNotes unused;
    if (!notes)
        notes = &unused;
    char bytes[triangleBytes];
    QVector3D corners[3];
    for (qint64 t = 0; t < count; ++t) {
        if (job && job->cancelRequested)
            return;
        if (device.read(bytes, triangleBytes) != triangleBytes)
            return;
        for (int k = 0; k < 3; ++k)
            corners[k] = pointAt(bytes + 12 * k);
        if (notes->takeTriangle(corners[0], corners[1], corners[2]))
            add(corners);
    }
}

// A stored placement value, 0 when it is not a finite number.
float placementAt(const char* at, MeshReadNotes& notes)
{
    const float value = floatAt(at);
    if (std::isfinite(value))
        return value;
    ++notes.placementsReset;
    return 0.0f;
}

bool isFinitePart(const SupportPart& part)
{
    return MeshReadNotes::isFinite(part.start) && MeshReadNotes::isFinite(part.end) && std::isfinite(part.sizeStart)
           && std::isfinite(part.sizeEnd) && std::isfinite(part.touchDepthStart) && std::isfinite(part.touchDepthEnd);
}

// What a stored length can really hold: never more than follows its offset.
qint64 boundedLength(const QIODevice& file, qint64 offset, quint64 length)
{
    if (offset <= 0 || offset >= file.size())
        return 0;
    return qint64(std::min<quint64>(length, quint64(file.size() - offset)));
}

// Triangles a stored length declares but the file ends before: the file
// was cut short (a copy broken off, a full disk), and the user must learn
// that the model is not whole before saving over it.
void noteCutData(quint64 declaredBytes, qint64 heldBytes, MeshReadNotes& notes)
{
    const quint64 declared = declaredBytes / triangleBytes;
    const quint64 held = quint64(std::max<qint64>(0, heldBytes)) / triangleBytes;
    if (held >= declared)
        return;
    // Lengths of crafted files add up beyond any count: the sums stop at
    // the largest.
    const auto add = [](qint64& sum, quint64 more) {
        const quint64 room = quint64(std::numeric_limits<qint64>::max() - sum);
        sum += qint64(std::min(more, room));
    };
    add(notes.trianglesMissing, declared - held);
    add(notes.trianglesDeclared, declared);
}

// The 32-bit value of a float, kept bit for bit.
quint32 bitsOf(float value)
{
    quint32 word;
    std::memcpy(&word, &value, sizeof word);
    return word;
}

float floatOfBits(quint32 word)
{
    float value;
    std::memcpy(&value, &word, sizeof value);
    return value;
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

void PrjMesh::readModelTriangles(QIODevice& device, qint64 floatCount, Model* model, MeshReadNotes* notes)
{
    model->_m_mesh.expectedTriangles = floatCount / 9;
    readTriangles(device, floatCount / 9, nullptr, notes,
                  [model](const QVector3D* v) { model->_m_mesh.addTriangleArray(v); });
}

void PrjMesh::readPartTriangles(QIODevice& device, qint64 floatCount, ElementMesh* mesh, const Job* loader,
                                MeshReadNotes* notes)
{
    readTriangles(device, floatCount / 9, loader, notes, [mesh](const QVector3D* v) { mesh->addTriangleArray(v); });
}

// A model flagged deleted is on its way out of the scene and is never written.
std::vector<Model*> PrjMesh::modelsToWrite(bool selectionSave)
{
    std::vector<Model*> written;
    for (Model* model : ModelSet::getInstance()->models()) {
        if (model->_m_deleted)
            continue;
        if (selectionSave && !(model->_m_selected && model->_m_visible))
            continue;
        written.push_back(model);
    }
    return written;
}

int PrjMesh::save(const QString& path)
{
    const int code = writeProject_(path);
    ModelFileHelper::clearSelectionRequests(true);
    return code;
}

int PrjMesh::writeProject_(const QString& path)
{
    // The user's file is replaced only once the new one is complete.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        DiskSpace::noteFailedWrite(path);
        return errWrite;
    }
    const bool selectionSave =
        ModelFileHelper::selectionSaveRequested() || !ModelListPort::instance()->getSaveProjMode();
    const std::vector<Model*> models = modelsToWrite(selectionSave);
    const int count = int(models.size());
    char head[headSize] = {};
    qToLittleEndian(magic, head);
    qToLittleEndian(qint32(count), head + 4);
    qToLittleEndian(qint32(headSize), head + 12);
    bool ok = file.write(head, headSize) == headSize && writePreview_(file, selectionSave);
    const qint64 tableOffset = file.pos();
    qToLittleEndian(qint32(tableOffset), head + 8);
    std::vector<char> table(size_t(count) * recordSize, 0);
    ok = ok && file.write(table.data(), qint64(table.size())) == qint64(table.size());

    for (int r = 0; ok && r < count; ++r) {
        if (cancelRequested)
            break;
        setProgress(float(r) / float(count) + 0.2f);
        const int state = writeModel_(file, models[size_t(r)], table.data() + size_t(r) * recordSize, r, count);
        ok = state >= 0;
        if (state == 0)
            break;
    }
    if (cancelRequested) {
        file.cancelWriting();
        return 0;
    }
    ok = ok && file.seek(0) && file.write(head, headSize) == headSize && file.seek(tableOffset)
         && file.write(table.data(), qint64(table.size())) == qint64(table.size());
    return DiskSpace::finishSave(file, ok) ? 0 : errWrite;
}

// The render pass answers the main slicing job's capture request in its
// next frame. A minimised window paints none: the wait is bounded, and an
// unanswered request is withdrawn so no later frame takes it up.
QImage PrjMesh::captureView_()
{
    ViewStatePort* view = ViewStatePort::instance();
    SlicerJob* job = MeshLoaderProxy::getInstance()->mainSlicerJob;
    if (!job || !view->firstFramePainted)
        return QImage();
    job->screenshotRequested = true;
    emit view->updateRequestSig();
    QElapsedTimer waited;
    waited.start();
    while (job->screenshotRequested && view->firstFramePainted && waited.elapsed() < captureWaitLimitMs)
        QThread::msleep(captureWaitStepMs);
    if (job->screenshotRequested) {
        job->screenshotRequested = false;
        return QImage();
    }
    return job->result()->scenePicture;
}

// The picture of the scene, without the unselected models for a selection
// save; none while a project replaces the scene (its models are set aside).
bool PrjMesh::writePreview_(QIODevice& file, bool selectionSave)
{
    QImage picture;
    if (!ModelSet::getInstance()->hasHiddenModels()) {
        ModelListPort* list = ModelListPort::instance();
        if (selectionSave)
            list->backVisible();
        picture = captureView_();
        if (selectionSave)
            list->restoreVisible();
    }
    return PreviewImageCoderPort::instance()->writeProjectPreview(picture, file, false, true, QSize());
}

int PrjMesh::writeModel_(QFileDevice& file, Model* model, char* record, int index, int count)
{
    bakeOnGuiThread(model);
    QMutexLocker lock(&model->_m_mutex);
    const QByteArray name = storedName(*model);
    std::memcpy(record, name.constData(), size_t(name.size()));
    putFloat(record + recPositionX, model->_m_position.x());
    putFloat(record + recPositionY, model->_m_position.y());
    putFloat(record + recLift, model->_m_lift);
    const qint64 length = model->_m_mesh.indexCount() * vertexBytes;
    qToLittleEndian(quint32(length & 0xffffffff), record + recMeshLengthLow);
    qToLittleEndian(quint32(quint64(length) >> 32), record + recMeshLengthHigh);
    qToLittleEndian(storedColour(*model), record + recColour);

    SupportGroup* group = SupportSetPort::instance()->getSupportGroup(model->_m_id);
    qint64 supportOffset = -1;
    if (!group->parts.isEmpty()) {
        if (cancelRequested)
            return 0;
        supportOffset = file.pos();
        if (!fitsField(supportOffset) || writeSupportBlock_(file, model, group, index, count) < 0)
            return -1;
    }
    qToLittleEndian(qint32(supportOffset), record + recSupportOffset);
    const qint64 meshOffset = file.pos();
    if (!fitsField(meshOffset))
        return -1;
    qToLittleEndian(qint32(meshOffset), record + recMeshOffset);
    return writeMeshVertices(file, model->_m_mesh) ? 1 : -1;
}

int PrjMesh::writeSupportBlock_(QFileDevice& file, Model* model, SupportGroup* group, int index, int count)
{
    QMutexLocker lock(&group->mutex);
    int stateSize = 0;
    const std::unique_ptr<float[]> state =
        group->engine ? group->engine->raftFootprintRecord(model->_m_id, stateSize) : nullptr;
    const qint64 blockOffset = file.pos();
    const int partCount = group->parts.size();
    char head[supportHeadSize] = {};
    qToLittleEndian(qint32(partCount), head + supCount);
    qToLittleEndian(qint32(blockOffset + supportHeadSize + stateSize), head + supItemOffset);
    qToLittleEndian(qint32(blockOffset + supportHeadSize), head + supStateOffset);
    qToLittleEndian(qint32(stateSize), head + supStateSize);
    std::vector<char> stateBytes(size_t(stateSize), 0);
    for (int i = 0; i < stateSize / 4; ++i)
        putFloat(stateBytes.data() + 4 * i, state[size_t(i)]);
    std::vector<char> items(size_t(partCount) * partItemSize, 0);
    const qint64 itemOffset = blockOffset + supportHeadSize + stateSize;
    bool ok = file.write(head, supportHeadSize) == supportHeadSize
              && file.write(stateBytes.data(), stateSize) == stateSize
              && file.write(items.data(), qint64(items.size())) == qint64(items.size())
              && writeParts_(file, group, items, index, count);
    const qint64 end = file.pos();
    ok = ok && file.seek(itemOffset) && file.write(items.data(), qint64(items.size())) == qint64(items.size())
         && file.seek(end);
    return ok ? 1 : -1;
}

// Fills the items and appends each part's vertices. Parts the editor only
// shows while a support is being placed stay all-zero items.
bool PrjMesh::writeParts_(QFileDevice& file, SupportGroup* group, std::vector<char>& items, int index, int count)
{
    const std::vector<SupportPart*> transient = SupportSetPort::instance()->highlightParts;
    const int partCount = group->parts.size();
    for (int i = 0; i < partCount; ++i) {
        setProgress((float(i) / float(partCount) + float(index)) / float(count));
        SupportPart* part = group->parts[i];
        if (std::find(transient.begin(), transient.end(), part) != transient.end())
            continue;
        const qint64 vertexOffset = file.pos();
        const qint64 length = part->mesh.indexCount() * vertexBytes;
        if (!fitsField(vertexOffset) || !fitsField(length))
            return false;
        char* item = items.data() + size_t(i) * partItemSize;
        qToLittleEndian(partMagic, item + itemMagic);
        qToLittleEndian(qint32(part->type), item + itemType);
        putPoint(item + itemStart, part->start);
        putPoint(item + itemEnd, part->end);
        putFloat(item + itemSizeStart, part->sizeStart);
        putFloat(item + itemSizeEnd, part->sizeEnd);
        qToLittleEndian(qint32(vertexOffset), item + itemVertexOffset);
        qToLittleEndian(qint32(length), item + itemVertexLength);
        qToLittleEndian(bitsOf(part->touchDepthStart), item + itemFirstValue);
        qToLittleEndian(bitsOf(part->touchDepthEnd), item + itemSecondValue);
        if (!writeMeshVertices(file, part->mesh))
            return false;
    }
    return true;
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
    if (count > maxModels) {
        errorText = tr("The project cannot be opened: it holds %1 models, more than a plate can (%2).")
                        .arg(count)
                        .arg(maxModels);
        return errOwnMessage;
    }
    MeshReadNotes notes;
    char record[recordSize];
    for (qint32 i = 0; i < count; ++i) {
        if (cancelRequested)
            break;
        setProgress(float(i) / float(count));
        // A count larger than the table ends at the first incomplete record.
        if (!file.seek(qint64(tableOffset) + qint64(i) * recordSize) || file.read(record, recordSize) != recordSize) {
            notes.modelsMissing = count - i;
            notes.modelsDeclared = count;
            break;
        }
        Model* model = readModel_(file, record, i, count, notes);
        // Marked before it joins the scene: from then on the render thread
        // uploads and clears these marks.
        model->setBufferDirty(true);
        ModelSet::getInstance()->addModel(model);
    }
    if (reportProgress) {
        progress = 0.0f;
        emit pogressSig(0.0f);
    }
    loadNote = notes.text();
    return 0;
}

Model* PrjMesh::readModel_(QIODevice& file, const char* record, int index, int count, MeshReadNotes& notes)
{
    const QString name = QString::fromUtf8(record, int(qstrnlen(record, nameSize)));
    Model* model = new Model(name);
    restoreShownName(model, name);
    const qint32 meshOffset = qFromLittleEndian<qint32>(record + recMeshOffset);
    const quint64 length = quint64(qFromLittleEndian<quint32>(record + recMeshLengthLow))
                           | (quint64(qFromLittleEndian<quint32>(record + recMeshLengthHigh)) << 32);
    const qint64 bytes = boundedLength(file, meshOffset, length);
    noteCutData(length, bytes, notes);
    if (bytes > 0 && file.seek(meshOffset))
        readModelTriangles(file, bytes / 4, model, &notes);
    model->_m_mesh.finishBuilding();
    model->_m_position.setX(placementAt(record + recPositionX, notes));
    model->_m_position.setY(placementAt(record + recPositionY, notes));
    model->_m_lift = placementAt(record + recLift, notes);
    model->_m_colour = model->_m_baseColour = qFromLittleEndian<quint32>(record + recColour);

    const qint32 supportOffset = qFromLittleEndian<qint32>(record + recSupportOffset);
    if (supportOffset > 0)
        readSupportBlock_(file, supportOffset, model, index, count, notes);
    if (model->_m_mesh.indexCount() >= 3)
        model->finishMeshUpdate(true, false);
    SupportGroup* group = SupportSetPort::instance()->getSupportGroup(model->_m_id);
    {
        QMutexLocker lock(&group->mutex);
        group->normalizeLoadedParts();
    }
    model->saveLoadedSize();
    return model;
}

void PrjMesh::readSupportBlock_(QIODevice& file, qint64 offset, Model* model, int index, int count,
                                MeshReadNotes& notes)
{
    char head[supportHeadSize];
    if (!file.seek(offset) || file.read(head, supportHeadSize) != supportHeadSize)
        return;
    const qint32 storedCount = qFromLittleEndian<qint32>(head + supCount);
    const qint64 itemOffset = qFromLittleEndian<qint32>(head + supItemOffset);
    const qint64 stateOffset = qFromLittleEndian<qint32>(head + supStateOffset);
    const qint32 stateSize = qFromLittleEndian<qint32>(head + supStateSize);
    if (storedCount <= 0 || itemOffset <= 0)
        return;
    SupportGroup* group = SupportSetPort::instance()->getSupportGroup(model->_m_id);
    group->clearParts();
    // Never more items than the file holds after their offset.
    const qint64 fitting = std::max<qint64>(0, (file.size() - itemOffset) / partItemSize);
    const int partCount = int(std::min<qint64>(storedCount, fitting));
    std::vector<char> items(size_t(partCount) * partItemSize, 0);
    if (!file.seek(itemOffset) || file.read(items.data(), qint64(items.size())) != qint64(items.size()))
        return;
    char state[SupportEngine::raftRecordBytes];
    if (stateSize >= SupportEngine::raftRecordBytes && stateOffset > 0 && file.seek(stateOffset)
        && file.read(state, sizeof state) == qint64(sizeof state)) {
        float values[SupportEngine::raftRecordFloats];
        for (int k = 0; k < SupportEngine::raftRecordFloats; ++k)
            values[k] = floatAt(state + 4 * k);
        group->restoreRaftBox(values);
    }
    readParts_(file, items, partCount, group, index, count, notes);
}

void PrjMesh::readParts_(QIODevice& file, const std::vector<char>& items, int partCount, SupportGroup* group,
                         int index, int count, MeshReadNotes& notes)
{
    const quint32 rgb = SupportSetPort::instance()->supportColorRgb;
    for (int j = 0; j < partCount; ++j) {
        setProgress((float(j) / float(partCount) + float(index)) / float(count));
        const char* item = items.data() + size_t(j) * partItemSize;
        if (qFromLittleEndian<quint32>(item + itemMagic) != partMagic)
            continue;
        auto* part = new SupportPart();
        part->type = qFromLittleEndian<qint32>(item + itemType);
        part->start = pointAt(item + itemStart);
        part->end = pointAt(item + itemEnd);
        part->sizeStart = floatAt(item + itemSizeStart);
        part->sizeEnd = floatAt(item + itemSizeEnd);
        part->touchDepthStart = floatOfBits(qFromLittleEndian<quint32>(item + itemFirstValue));
        part->touchDepthEnd = floatOfBits(qFromLittleEndian<quint32>(item + itemSecondValue));
        if (!isFinitePart(*part)) {
            ++notes.partsLeftOut;
            delete part;
            continue;
        }
        part->color[0] = float((rgb >> 16) & 0xff) / 255.0f;
        part->color[1] = float((rgb >> 8) & 0xff) / 255.0f;
        part->color[2] = float(rgb & 0xff) / 255.0f;
        const qint64 vertexOffset = qFromLittleEndian<qint32>(item + itemVertexOffset);
        const quint32 length = qFromLittleEndian<quint32>(item + itemVertexLength);
        const qint64 bytes = boundedLength(file, vertexOffset, length);
        noteCutData(length, bytes, notes);
        if (bytes > 0 && file.seek(vertexOffset))
            readPartTriangles(file, bytes / 4, &part->mesh, this, &notes);
        part->mesh.finishBuilding();
        part->setDirty(true);
        QMutexLocker lock(&group->mutex);
        group->parts.append(part);
    }
}
