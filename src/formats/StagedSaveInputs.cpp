/*
 * Keeps at most one set of save inputs a path under a mutex; take removes what it returns, so a
 * second take finds nothing.
 */
#include "formats/StagedSaveInputs.h"

#include <QMutexLocker>

void StagedSaveInputs::put(const QString& path, const SliceSaveInputs& inputs)
{
    QMutexLocker lock(&mutex_);
    byPath_.insert(path, inputs);
}

std::optional<SliceSaveInputs> StagedSaveInputs::take(const QString& path)
{
    QMutexLocker lock(&mutex_);
    const auto found = byPath_.find(path);
    if (found == byPath_.end())
        return std::nullopt;
    SliceSaveInputs inputs = found.value();
    byPath_.erase(found);
    return inputs;
}
