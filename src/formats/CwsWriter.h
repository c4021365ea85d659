#pragma once

#include "formats/SliceSaveInputs.h"

#include <QString>

#include <atomic>
#include <functional>

class SliceLayerSource;
class ZipArchiveStream;

// Writes the layers of a slicing result as a ".cws" file: the G-code text
// and one PNG picture per layer (grey, or packed for the printers that take
// three samples in a colour pixel), written into the target archive as the
// layers are made; the previews and the G-code pass through a working folder.
class CwsWriter
{
public:
    using Progress = std::function<void(float)>;

    CwsWriter(SliceLayerSource& source, const SliceSaveInputs& inputs, const QString& resin,
              const std::atomic<bool>* cancelFlag, Progress progress);

    // 0 (also after a cancel, which writes no file), or a negative result
    // code, with errorText() set for a failure of its own.
    [[nodiscard]] int write(const QString& path);
    QString errorText() const { return error_; }
    void setStagingBase(const QString& base) { stagingBase_ = base; }

    // One worker per thread the free memory allows, at least two.
    static int workerCount();

private:
    // The archive's error as the save's, the working folder removed.
    int failArchive_(const ZipArchiveStream& archive, const QString& folder);

    SliceLayerSource& source_;
    SliceSaveInputs in_;
    QString resin_;
    const std::atomic<bool>* cancel_;
    Progress progress_;
    QString error_;
    QString stagingBase_;
};
