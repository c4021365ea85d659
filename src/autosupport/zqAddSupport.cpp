#include "autosupport/zqAddSupport.h"

#include "autosupport/AddSupportCtx.h"
#include "support/SupportGroup.h"
#include "supportmode/SupportSet.h"

#include <cmath>

namespace {
// Beyond this the record is taken as unset (an empty box holds FLT_MAX).
const float raftRecordLimit = 1e6f;
} // namespace

zqAddSupport::zqAddSupport() : ctx(new AddSupportCtx) {}

zqAddSupport::~zqAddSupport() = default;

std::unique_ptr<float[]> zqAddSupport::raftFootprintRecord(int modelId, int& size)
{
    SupportGroup* group = SupportSet::getInstance()->getSupportGroup(modelId);
    ctx->modelId = modelId;
    ctx->group = group;
    std::unique_ptr<float[]> record(new float[raftRecordFloats]);
    record[0] = group->raftBox.minX;
    record[1] = group->raftBox.maxX;
    record[2] = group->raftBox.minY;
    record[3] = group->raftBox.maxY;
    record[4] = group->raftThickness;
    size = raftRecordBytes;
    return record;
}

SupportGroup* zqAddSupport::restoreRaftFootprint(int modelId, const float* block)
{
    SupportGroup* group = SupportSet::getInstance()->getSupportGroup(modelId);
    ctx->modelId = modelId;
    ctx->group = group;
    for (int i = 0; i < raftRecordFloats; ++i) {
        // NaN fails this test too.
        if (!(std::fabs(block[i]) <= raftRecordLimit))
            return group;
    }
    group->raftBox.minX = block[0];
    group->raftBox.maxX = block[1];
    group->raftBox.minY = block[2];
    group->raftBox.maxY = block[3];
    group->raftThickness = block[4];
    return group;
}

bool zqAddSupport::segmentCollides(const QVector3D& a, const QVector3D& b, float radius)
{
    if (!model)
        return false;
    ctx->model = model;
    return ctx->segmentCollides(a, b, radius, 1);
}

double zqAddSupport::rayHitDistance(float length, const QVector3D& point, const QVector3D& direction)
{
    if (!model)
        return length;
    ctx->model = model;
    return ctx->rayHitDistance(length, point, direction);
}

bool zqAddSupport::crossSegmentCollides(const QVector3D& a, const QVector3D& b, float radius)
{
    if (!model)
        return false;
    ctx->model = model;
    return ctx->crossSegmentCollides(a, b, radius);
}

bool zqAddSupport::pillarCollides(const QVector3D& p, float radius, float bottomZ)
{
    if (!model)
        return false;
    ctx->model = model;
    return ctx->pillarCollides(p, radius, bottomZ, false, false, false);
}

bool zqAddSupport::tipCollides(const QVector3D& a, const QVector3D& b, float radius, float ratio, bool isTip, bool raw)
{
    if (!model)
        return false;
    ctx->model = model;
    return ctx->tipCollides(a, b, radius, ratio, isTip, raw);
}
