#include "formats/LockedSliceFileFormat.h"

#include "core/SaturatingCast.h"
#include "core/SliceFileOutput.h"

#include <cmath>

int LockedSliceFileFormat::uniformLayerAtHeight(int n, float t, float height)
{
    if (height >= float(n) * t)
        return n;
    if (height <= 0 || t <= 0)
        return 0;
    return saturatingCast<int>(std::ceil(height / t));
}

bool LockedSliceFileFormat::reopen_(const QString& path)
{
    if (file_.isOpen())
        file_.close();
    file_.setFileName(path);
    return file_.open(QIODevice::ReadOnly);
}

void LockedSliceFileFormat::releaseSource()
{
    QMutexLocker lock(&fileMutex_);
    if (file_.isOpen())
        file_.close();
}

int LockedSliceFileFormat::beginCopy_(SliceFileOutput& out, QFile& source) const
{
    if (!out.open())
        return errWrite;
    source.setFileName(file_.fileName());
    return source.open(QIODevice::ReadOnly) ? 0 : errOpen;
}
