#include "formats/SerialLayerRenderer.h"

#include "core/LayerMask.h"
#include "formats/IslandPixelOverlay.h"
#include "formats/SliceLayerSource.h"

#include <QCoreApplication>

#include <cstring>
#include <utility>

namespace {
// The printers of these files show their screen mirrored in x.
const std::vector<int> mirrorX{0};
} // namespace

SerialLayerRenderer::SerialLayerRenderer(SliceLayerSource& source, const SliceSaveInputs& inputs,
                                         const bool* cancelFlag, Progress progress, const char* context)
    : source_(source), in_(inputs), cancel_(cancelFlag), progress_(std::move(progress)), context_(context)
{
}

bool SerialLayerRenderer::run(const Sink& sink)
{
    const ProfilePrintPara& p = in_.profile;
    hasMask_ = p.bImageMask && loadMaskImage(mask_, p.imageMaskFile, in_.resolutionX, in_.resolutionY,
                                             p.maskGrayScaleUnit);
    source_.beginRender(1, mirrorX);
    const bool rendered = renderAll_(sink);
    source_.endRender();
    return rendered;
}

bool SerialLayerRenderer::renderAll_(const Sink& sink)
{
    const int count = source_.layerCount();
    const int w = in_.resolutionX, h = in_.resolutionY;
    std::vector<uint16_t> image(size_t(w) * size_t(h));
    for (int i = 0; i < count; ++i) {
        const uint16_t* samples = source_.renderLayer(0, i, w, h);
        if (!samples) {
            // The file announces every layer: one missing would print a
            // wrong part.
            error_ = QCoreApplication::translate(context_, "Layer %1 could not be rendered: %2")
                         .arg(i + 1)
                         .arg(source_.renderError(0));
            return false;
        }
        std::memcpy(image.data(), samples, image.size() * sizeof(uint16_t));
        IslandPixelOverlay::applyIslandPixels(source_.islandPixels(i), i, count, image.data(), w, h, mirrorX);
        if (hasMask_)
            applyMaskToLayer(reinterpret_cast<short*>(image.data()), mask_.constData(), w, h, mirrorX);
        if (progress_)
            progress_(float(i) / float(count));
        if (cancel_ && *cancel_)
            return true;
        if (!sink(i, image))
            return false;
    }
    return true;
}
