#pragma once

#include "formats/SliceSaveInputs.h"

#include <QString>
#include <QVector>

#include <cstdint>
#include <functional>
#include <vector>

class SliceLayerSource;

// Renders the layers of a slicing result one after another on the calling
// thread, mirrored in x, with the island pixels and the printer's mask put
// on each, and hands every finished image to the writer of a file.
class SerialLayerRenderer
{
public:
    using Progress = std::function<void(float)>;
    // Stores one finished layer image; false when it cannot be written.
    using Sink = std::function<bool(int index, std::vector<uint16_t>& image)>;

    // `inputs` must outlive the renderer; `context`: where the translations
    // of the error text live.
    SerialLayerRenderer(SliceLayerSource& source, const SliceSaveInputs& inputs, const bool* cancelFlag,
                        Progress progress, const char* context);

    // False when a layer cannot be rendered (errorText() says which) or the
    // sink fails. A cancel stops the walk and returns true.
    bool run(const Sink& sink);
    QString errorText() const { return error_; }

private:
    bool renderAll_(const Sink& sink);

    SliceLayerSource& source_;
    const SliceSaveInputs& in_;
    const bool* cancel_;
    Progress progress_;
    const char* context_;
    QString error_;
    QVector<int> mask_;
    bool hasMask_ = false;
};
