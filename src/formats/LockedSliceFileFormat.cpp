#include "formats/LockedSliceFileFormat.h"

#include "core/SaturatingCast.h"
#include "core/SliceFileOutput.h"

#include <cmath>

namespace {
const int copyChunk = 1 << 16;
}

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

int LockedSliceFileFormat::copyOpenedFile_(const QString& path)
{
    SliceFileOutput out(path);
    QFile source;
    if (const int failed = beginCopy_(out, source))
        return failed;
    const qint64 size = source.size();
    qint64 copied = 0;
    while (!source.atEnd()) {
        if (size > 0)
            setProgress(float(double(copied) / double(size)));
        if (cancelRequested) {
            out.discard();
            return 0;
        }
        const QByteArray chunk = source.read(copyChunk);
        if (chunk.isEmpty())
            break;
        if (out.file().write(chunk) != chunk.size())
            return errWrite;
        copied += chunk.size();
    }
    if (copied != size)
        return errOpen;
    return out.commit() ? 0 : errWrite;
}
