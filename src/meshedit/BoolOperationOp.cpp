/*
 * Turns the dialog's text request into settings on the singleton and a model in the operation
 * record, then starts or replays the boolean. gatherOperation has to run before redo, because the
 * job copies kind, indices and keep flags from this object when it is constructed.
 */
#include "meshedit/BoolOperationOp.h"

#include <QStringList>

#include "core/ModelSet.h"
#include "core/ViewStatePort.h"
#include "meshedit/BoolOperationJob.h"
#include "scene/WindowOpHub.h"

namespace {
constexpr int messageMs = 3000;
}

BoolOperationOp* BoolOperationOp::getInstance()
{
    static BoolOperationOp* instance = new BoolOperationOp();
    return instance;
}

BoolOperationOp::BoolOperationOp() : MeshEditOperation(QStringLiteral("boolOperation"))
{
    connect(ViewStatePort::instance(), &ViewStatePort::supportModeSwitch_Sig, this,
            &BoolOperationOp::supportModeSwitchSlot);
}

void BoolOperationOp::setSrcSelectFlag(bool value)
{
    srcSelectFlag = value;
    emit srcSelectFlag_Notify();
}

void BoolOperationOp::setDestSelectFlag(bool value)
{
    destSelectFlag = value;
    emit destSelectFlag_Notify();
}

bool BoolOperationOp::gatherOperation(OperationRecord& record, QString, QString value)
{
    const QStringList parts = value.split(QLatin1Char(','));
    if (parts.size() != 5)
        return false;
    // toInt gives 0 for text that is not a number, so only the field count and the index checks
    // below reject a request.
    const int requestedKind = parts[0].toInt(nullptr, 10);
    int first = parts[1].toInt(nullptr, 10);
    int second = parts[2].toInt(nullptr, 10);
    const int keep = parts[3].toInt(nullptr, 10);
    const int keepPlace = parts[4].toInt(nullptr, 10);
    if (first < 0 || second < 0) {
        WindowOpHub::getInstance()->setDisappearProgressText(tr("Please select models first!"), messageMs);
        return false;
    }
    if (first == second) {
        WindowOpHub::getInstance()->setDisappearProgressText(tr("Operation models cann't be the same!"),
                                                              messageMs);
        return false;
    }
    switch (requestedKind) {
    case 0: kind = 0; break;
    case 1: kind = 1; break;
    // Second minus first is the same subtraction with the models exchanged: "2,0,3,0,1" gives kind
    // 1, srcIndex 3, destIndex 0, and model 3 takes the result.
    case 2: kind = 1; std::swap(first, second); break;
    case 3: kind = 2; break;
    default: break;
    }
    srcIndex = first;
    destIndex = second;
    keepSources = keep != 0;
    // The dialog's position choice counts only when the sources are kept; a result that replaces
    // the first model holds its place.
    keepPosition = keep == 0 || keepPlace != 0;
    const int count = ModelSet::getInstance()->count();
    if (srcIndex >= count || destIndex >= count) {
        record.model = nullptr;
        return false;
    }
    // The job compares this model with the one at srcIndex when it runs, and gives up if the list
    // has changed meanwhile.
    record.model = ModelSet::getInstance()->modelAt(srcIndex);
    record.params[0] = keepSources;
    return true;
}

void BoolOperationOp::redo(OperationRecord& record)
{
    // Only the first run computes the boolean; later ones go through replayRun and queue no job
    // here.
    if (!isFirstRun()) {
        replayRun(record);
        return;
    }
    openRun(record);
    queueJob(new BoolOperationJob(this, record));
}
