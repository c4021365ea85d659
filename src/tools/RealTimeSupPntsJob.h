#pragma once

#include <QVector>

#include "jobs/OneShotJob.h"
#include "jobs/OperationRecord.h"

class Model;

// The work of "realTimeSupPnts": each target's support points are saved,
// then determined again reusing what the last determination found. A
// cancelled run gives every target its saved points back.
class RealTimeSupPntsJob : public OneShotJob
{
    Q_OBJECT
public:
    explicit RealTimeSupPntsJob(const OperationRecord& record);

    void exec() override;

    OperationRecord record;

protected:
    void applyOutcome() override;

private:
    // The live targets of the record (the selected models when it names
    // none).
    QVector<Model*> liveTargets_() const;
};
