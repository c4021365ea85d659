#pragma once

#include <QMutex>
#include <QVector3D>

#include <array>
#include <unordered_map>
#include <vector>

class Model;
class QOpenGLBuffer;

// One drawable set of hint vertices with its GPU copy.
struct HintSlot
{
    // Model frame, placed by the model when drawn.
    std::vector<QVector3D> vertices;
    // 0xRRGGBB per vertex, or empty.
    std::vector<int> colours;
    bool dirty = false;
    // Owned; made by the hint pass on the render thread.
    QOpenGLBuffer* buffer = nullptr;
    int floatCount = 0;
};

// The hints of one model, map and kind (1 points, 2 lines, 3 triangles):
// slot A holds the support guide marks, slot B the hover hints of the
// support editor.
struct HintRecord
{
    HintSlot slotA;
    HintSlot slotB;
    // Slot A holds guide marks the area selection may pick.
    bool pickable = false;
    // The marks of slot A in their pick colours, one id per mark; made by
    // the nearest-point search of the area selection, owned.
    QOpenGLBuffer* pickBuffer = nullptr;
    int pickFloatCount = 0;
};

// Guide marks and hover hints drawn per model: map 0 with depth test, map 1
// over everything. Written on the GUI and job threads, read by the hint
// pass on the render thread, all under `mutex`. One per process.
class ModelHintData
{
public:
    using Records = std::array<HintRecord, 4>;

    static ModelHintData* getInstance();

    // The record of that kind for the model in that map, made (empty) when
    // missing. The caller holds the mutex.
    HintRecord* record(int kind, int modelId, int map);
    // Appends to slot B of the record and marks it for upload.
    void setHint(int kind, int modelId, const std::vector<QVector3D>& vertices,
                 const std::vector<int>& colours, int map);
    // In support mode with the guide lines shown: replaces the model's marks
    // by a grey vertical mark of 0.3 below each of the automatic-support
    // engine's points (passed in by the engine, which owns them).
    void refreshModel(const Model* model, const std::vector<QVector3D>& supportPoints,
                      bool guideLinesShown);
    // keepEntries empties slot B of the model's records; otherwise the
    // model's records go.
    void removeModel(int modelId, bool keepEntries);
    void clearAll(bool keepEntries);

    // Buffers of removed slots, freed by the hint pass where the GL context
    // is current (the removals may run on other threads).
    std::vector<QOpenGLBuffer*> takeRetiredBuffers();

    QMutex mutex;
    // The area selection numbers the pickable marks down from this id.
    quint32 pickIdBase;
    std::unordered_map<int, Records> maps[2];

private:
    ModelHintData();
    void emptySlot_(HintSlot& slot);
    void retirePickBuffer_(HintRecord& record);

    std::vector<QOpenGLBuffer*> retiredBuffers_;
};
