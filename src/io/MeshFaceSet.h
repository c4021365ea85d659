#pragma once

#include <QMutex>
#include <QString>
#include <QVector>

#include "jobs/Job.h"
#include "jobs/OperationRecord.h"

// The mesh-edit job: brush requests of the mesh-edit mode queue up here and
// are worked off on the job thread. One per process, queued once per request.
class MeshFaceSet : public Job
{
    Q_OBJECT
public:
    static MeshFaceSet* getInstance();

    // Queues the job with a copy of the request.
    void doOperation(const OperationRecord& record);

    void exec() override;

    // Guarded by requestMutex: appended on the GUI thread, read by the job.
    QMutex requestMutex;
    QVector<OperationRecord> requests;
    QString requestMode;

private:
    MeshFaceSet();
};
