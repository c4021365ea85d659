#pragma once

#include <QVector2D>

#include <memory>
#include <vector>

#include "dental/DentalMeshEditJob.h"

class AddBridgeLabelOp;
class ToothAddBridgeLabel;

// One run of the bridge label on the job worker, over the record's targets.
class AddBridgeLabelJob : public DentalMeshEditJob
{
    Q_OBJECT
public:
    AddBridgeLabelJob(AddBridgeLabelOp* op, const OperationRecord& record, qint64 runKey);
    ~AddBridgeLabelJob() override;

    void exec() override;

protected:
    QString editText() const override;
    bool editLocked(Model* model) override;
    void writeLocked(Model* model) override;

private:
    std::unique_ptr<ToothAddBridgeLabel> labeler;
    std::vector<std::vector<QVector2D>> glyphs;
};
