#pragma once

#include <QObject>

#include <memory>

#include "support/SupportEngine.h"

class AddSupportCtx;
class SupportGroup;

// The automatic support engine of one support group. It also carries the
// group's raft footprint in and out of project files.
class zqAddSupport : public QObject, public SupportEngine
{
    Q_OBJECT
public:
    zqAddSupport();
    ~zqAddSupport() override;

    // The model's raft footprint box (minimum x, maximum x, minimum y,
    // maximum y) and raft thickness; size becomes 20 (bytes).
    std::unique_ptr<float[]> raftFootprintRecord(int modelId, int& size) override;
    // Takes such a record back only when all five values lie within
    // [-1e6, 1e6]; returns the model's group.
    SupportGroup* restoreRaftFootprint(int modelId, const float* block) override;

    // The collision probes, answered by the context for the engine's model.
    bool segmentCollides(const QVector3D& a, const QVector3D& b, float radius) override;
    double rayHitDistance(float length, const QVector3D& point, const QVector3D& direction) override;
    bool crossSegmentCollides(const QVector3D& a, const QVector3D& b, float radius);
    bool pillarCollides(const QVector3D& p, float radius, float bottomZ);
    bool tipCollides(const QVector3D& a, const QVector3D& b, float radius, float ratio, bool isTip, bool raw);

    AddSupportCtx& context() { return *ctx; }

signals:
    void loadingProgressSig(float progress);
    void loadingDone();

private:
    std::unique_ptr<AddSupportCtx> ctx;
};
