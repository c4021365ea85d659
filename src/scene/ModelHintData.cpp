/*
 * Keeps the hint vertices of each model under one mutex and hands their GPU buffers back for
 * freeing. Writers fill a slot and set its dirty flag; the removals empty the slots and only
 * collect the buffers, which takeRetiredBuffers later gives to its caller. emptySlot_ and
 * retirePickBuffer_ take no lock themselves, so their callers hold the mutex already.
 */
#include "scene/ModelHintData.h"

#include <QMutexLocker>
#include <QOpenGLBuffer>

#include "core/Model.h"
#include "core/ViewStatePort.h"
#include "scene/PickId.h"

ModelHintData* ModelHintData::getInstance()
{
    static ModelHintData* instance = new ModelHintData();
    return instance;
}

// Mark ids start at the top of the id range, where triangle ids never
// reach: the alpha byte tells a mark from a triangle.
ModelHintData::ModelHintData()
    : pickIdBase(PickId::hintBase)
{
}

HintRecord* ModelHintData::record(int kind, int modelId, int map)
{
    // Checked before the lookup, because operator[] below makes an entry for a model id it does
    // not find.
    if (kind < 0 || kind > 3 || map < 0 || map > 1)
        return nullptr;
    return &maps[map][modelId][size_t(kind)];
}

void ModelHintData::setHint(int kind, int modelId, const std::vector<QVector3D>& vertices,
                            const std::vector<int>& colours, int map)
{
    QMutexLocker lock(&mutex);
    HintRecord* target = record(kind, modelId, map);
    if (!target)
        return;
    HintSlot& slot = target->slotB;
    // Earlier hints of the slot stay in place; a caller that wants to replace them empties slot B
    // first, as removeModel with keepEntries does.
    slot.vertices.insert(slot.vertices.end(), vertices.begin(), vertices.end());
    slot.colours.insert(slot.colours.end(), colours.begin(), colours.end());
    slot.dirty = true;
}

void ModelHintData::refreshModel(const Model* model, const std::vector<QVector3D>& supportPoints,
                                 bool guideLinesShown)
{
    if (!model || !ViewStatePort::instance()->isSupportMode || !guideLinesShown)
        return;
    const int id = model->_m_id;
    // Comes before the lock: removeModel locks the same mutex, which is not recursive, so the
    // thread would wait for itself for ever.
    removeModel(id, false);
    QMutexLocker lock(&mutex);
    HintRecord* marks = record(2, id, 0);
    HintSlot& slot = marks->slotA;
    for (const QVector3D& point : supportPoints) {
        // Two vertices make one mark: a point at height 5 gives a line from 5 down to 4.7, with a
        // colour for each end.
        slot.vertices.push_back(point);
        slot.vertices.push_back(point - QVector3D(0, 0, 0.3f));
        slot.colours.push_back(0xAAAAAA);
        slot.colours.push_back(0xAAAAAA);
    }
    slot.dirty = true;
    marks->pickable = true;
}

void ModelHintData::emptySlot_(HintSlot& slot)
{
    slot.vertices.clear();
    slot.colours.clear();
    slot.dirty = false;
    // Listed instead of deleted, since this may run without the GL context; the pointer is cleared
    // below so that the buffer is listed once.
    if (slot.buffer)
        retiredBuffers_.push_back(slot.buffer);
    slot.buffer = nullptr;
    slot.floatCount = 0;
}

void ModelHintData::retirePickBuffer_(HintRecord& record)
{
    if (record.pickBuffer)
        retiredBuffers_.push_back(record.pickBuffer);
    record.pickBuffer = nullptr;
    record.pickFloatCount = 0;
}

void ModelHintData::removeModel(int modelId, bool keepEntries)
{
    QMutexLocker lock(&mutex);
    for (auto& map : maps) {
        auto entry = map.find(modelId);
        if (entry == map.end())
            continue;
        for (HintRecord& hint : entry->second) {
            emptySlot_(hint.slotB);
            if (!keepEntries) {
                emptySlot_(hint.slotA);
                retirePickBuffer_(hint);
            }
        }
        if (!keepEntries)
            map.erase(entry);
    }
}

void ModelHintData::clearAll(bool keepEntries)
{
    QMutexLocker lock(&mutex);
    for (auto& map : maps) {
        for (auto& entry : map) {
            for (HintRecord& hint : entry.second) {
                emptySlot_(hint.slotB);
                if (!keepEntries) {
                    emptySlot_(hint.slotA);
                    retirePickBuffer_(hint);
                }
            }
        }
        if (!keepEntries)
            map.clear();
    }
}

std::vector<QOpenGLBuffer*> ModelHintData::takeRetiredBuffers()
{
    QMutexLocker lock(&mutex);
    std::vector<QOpenGLBuffer*> buffers;
    // The swap leaves the member list empty, so each buffer is handed out once.
    buffers.swap(retiredBuffers_);
    return buffers;
}
