#include "io/MeshFaceSet.h"

#include "jobs/JobSequence.h"

#include <QMutexLocker>

MeshFaceSet* MeshFaceSet::getInstance()
{
    static MeshFaceSet* instance = new MeshFaceSet();
    return instance;
}

MeshFaceSet::MeshFaceSet()
{
    name = QStringLiteral("meshFaceSet");
}

void MeshFaceSet::doOperation(const OperationRecord& record)
{
    {
        QMutexLocker lock(&requestMutex);
        requests.append(record);
        requestMode = QStringLiteral("doOperation");
    }
    JobSequence::getInstance()->addJob(this);
}

// The brush requests change no geometry yet; they stay queued.
void MeshFaceSet::exec() {}
