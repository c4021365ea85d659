#pragma once

#include "formats/SliceSaveInputs.h"

#include <QHash>
#include <QMutex>
#include <QString>

#include <optional>

// Save inputs captured on the GUI thread when the user asked for a save,
// waiting for the queued save of that path to take them. Saves of one path
// queued one after the other all write the latest values, so a later ask
// replaces what an earlier one left.
class StagedSaveInputs
{
public:
    void put(const QString& path, const SliceSaveInputs& inputs);
    std::optional<SliceSaveInputs> take(const QString& path);

private:
    QMutex mutex_;
    QHash<QString, SliceSaveInputs> byPath_;
};
