#pragma once

#include "formats/SliceFileFormat.h"

#include <QFile>
#include <QMutex>

class SliceFileOutput;

// A slice-file format whose opened file stays open after the load: the
// layer view and the island detection read its layers from other threads,
// so every use of the file holds the lock, and a new load or leaving the
// preview closes it under the lock.
class LockedSliceFileFormat : public SliceFileFormat
{
    Q_OBJECT
public:
    // The index of the layer the preview shows at `height` among n layers
    // of height t: the first whose top is not below it, n at or above the
    // top, 0 at or below the plate.
    static int uniformLayerAtHeight(int n, float t, float height);

protected:
    // Closes what was open and opens `path` for reading; false when it
    // cannot be read. The caller holds fileMutex_.
    bool reopen_(const QString& path);
    void releaseSource() override;
    // The first steps of copying the opened file: `out` opened and `source`
    // reading the opened file from its start. 0, or the result code of the
    // step that failed.
    int beginCopy_(SliceFileOutput& out, QFile& source) const;
    // Writes the opened file again under `path`, byte for byte: for formats
    // whose copy keeps the file as it was opened. 0 also after a cancel,
    // which leaves nothing at the target.
    int copyOpenedFile_(const QString& path);

    QFile file_;
    mutable QMutex fileMutex_;
};
