#pragma once

#include <QHash>
#include <QMutex>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <limits>

#include "tools/ToolsBase.h"

class Model;

// "modelPreView": where a plane square to one axis would cut the models.
// The caller sets the fields, then runs the operation by name; each run
// queues one ModelPreViewJob that writes hatch and outline lines into the
// models' preview buffers. A run ends early as soon as it sees cutValue
// changed, so a caller moving the plane simply queues the next run.
class ModelPreViewOp : public ToolsBase
{
public:
    static ModelPreViewOp* getInstance();

    bool gatherOperation(OperationRecord& record, QString type, QString value) override;
    void redo(OperationRecord& record) override;
    void undo(OperationRecord& record) override;

    // Whether the plane at value along axis (0 x, 1 y, 2 z, world mm) meets
    // the model's placed box, bounds included. Reads the box the model keeps
    // for its placed mesh, so the model itself is left as it is.
    static bool checkModelCut(const Model* model, int axis, float value);

    // Which buffers of a model a run took: index axis * 2 + slot.
    std::array<uint8_t, 6> shownSlots(const Model* model) const;
    void markShown(const Model* model, int index);

    // Makes the next run of mode 1 section even at the last value, for a
    // caller that asks for the preview afresh (another axis, moved models).
    void forgetLastRun() { lastCutValue = std::numeric_limits<float>::quiet_NaN(); }
    // Called on the GUI thread after each run, finished or cut short.
    std::function<void()> runDone;

    // 0: plane x = cutValue, 1: y, 2: z.
    std::atomic<signed char> cutAxis{2};
    std::atomic<int> bufferSlot{0};
    // 0: only changed models, all buffers; 1: every model, skipped when
    // the value is that of the last finished run; 2: every model's buffers
    // of this axis and slot, changed models sectioned.
    std::atomic<signed char> selectMode{2};
    std::atomic<float> cutValue{0.0f};
    // The cut value of the last run that reached its end; none at first,
    // so that the first run of mode 1 always sections.
    std::atomic<float> lastCutValue{std::numeric_limits<float>::quiet_NaN()};

private:
    ModelPreViewOp();

    // By model serial, so a newer model at a freed address starts clean.
    QHash<quint64, std::array<uint8_t, 6>> shown_;
    mutable QMutex shownMutex_;
};
