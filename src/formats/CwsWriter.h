#pragma once

#include "formats/SliceSaveInputs.h"

#include <QString>

#include <functional>

class SliceLayerSource;

// Writes the layers of a slicing result as a ".cws" file: the G-code text
// and one PNG picture per layer (grey, or packed for the printers that take
// three samples in a colour pixel), gathered in a working folder and packed
// into the target archive.
class CwsWriter
{
public:
    using Progress = std::function<void(float)>;

    CwsWriter(SliceLayerSource& source, const SliceSaveInputs& inputs, const QString& resin, const bool* cancelFlag,
              Progress progress);

    // 0 (also after a cancel, which writes no file), or a negative result
    // code, with errorText() set for a failure of its own.
    int write(const QString& path);
    QString errorText() const { return error_; }
    void setStagingBase(const QString& base) { stagingBase_ = base; }

    // One worker per thread the free memory allows, at least two.
    static int workerCount();

private:
    SliceLayerSource& source_;
    SliceSaveInputs in_;
    QString resin_;
    const bool* cancel_;
    Progress progress_;
    QString error_;
    QString stagingBase_;
};
