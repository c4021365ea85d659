#pragma once

#include <QObject>

#include <memory>

struct AddSupportCtx;
class SupportGroup;

// The automatic support engine of one support group. It also carries the
// group's raft footprint in and out of project files.
class zqAddSupport : public QObject
{
    Q_OBJECT
public:
    zqAddSupport();
    ~zqAddSupport() override;

    static constexpr int raftRecordFloats = 5;
    static constexpr int raftRecordBytes = raftRecordFloats * 4;

    // The model's raft footprint box (minimum x, maximum x, minimum y,
    // maximum y) and raft thickness; size becomes 20 (bytes).
    std::unique_ptr<float[]> raftFootprintRecord(int modelId, int& size);
    // Takes such a record back only when all five values lie within
    // [-1e6, 1e6]; returns the model's group.
    SupportGroup* restoreRaftFootprint(int modelId, const float* block);

signals:
    void loadingProgressSig(float progress);
    void loadingDone();

private:
    std::unique_ptr<AddSupportCtx> ctx;
};
