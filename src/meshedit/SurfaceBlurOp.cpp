/*
 * Parses a step length and two offsets into the record along with the selected models' ids, then
 * on the first run copies them into its members for a SurfaceBlurJob to read.
 */
#include "meshedit/SurfaceBlurOp.h"

#include <QStringList>

#include "geometry/SurfaceBlur.h"
#include "meshedit/MeshEditLog.h"
#include "meshedit/SurfaceBlurJob.h"
#include "tools/OperationHelpers.h"

SurfaceBlurOp* SurfaceBlurOp::getInstance()
{
    static SurfaceBlurOp* instance = new SurfaceBlurOp();
    return instance;
}

SurfaceBlurOp::SurfaceBlurOp() : MeshEditOperation(QStringLiteral("surfaceBlur")) {}

bool SurfaceBlurOp::gatherOperation(OperationRecord& record, QString type, QString value)
{
    qCDebug(meshEditLog) << "gather" << type << value;
    const QStringList parts = value.split(QLatin1Char(','));
    if (parts.size() != 3)
        return false;
    // For 0.2,0.5,0 the record holds step 0.2, outward 0.5 and inward 0; a part that is no number
    // becomes 0, which the check below refuses for the step.
    for (int i = 0; i < 3; ++i)
        record.params[i] = double(parts[i].toFloat());
    qCDebug(meshEditLog) << "params " << record.params[0] << record.params[1] << record.params[2];
    if (!SurfaceBlur::validStep(float(record.params[0]))) {
        qCWarning(meshEditLog) << "surfaceBlur: the step length must be above 0:" << value;
        return false;
    }
    selectedModelIdsText(record.text);
    return true;
}

void SurfaceBlurOp::redo(OperationRecord& record)
{
    if (!isFirstRun()) {
        replayRun(record);
        return;
    }
    stepLength = float(record.params[0]);
    outwardOffset = float(record.params[1]);
    inwardOffset = float(record.params[2]);
    // This single instance still holds the list of the previous run.
    models.clear();
    parseModelIndexList(record.text, models);
    openRun(record);
    queueJob(new SurfaceBlurJob(this, record));
}
