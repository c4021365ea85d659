/*
 * Bounds the island edits by the layer count of the last run and passes them on to the island
 * service. Reading goes from the recorded pixel colours into a preview image or a layer buffer;
 * erasing goes through the service, the stored island list, the list port, the thumbnails and the
 * preview in turn. resetForRun has to come first: until then layerCount is 0 and the range checks
 * turn down every single layer.
 */
#include "picture/PixelProcessSave.h"

#include "formats/IslandPixelOverlay.h"
#include "picture/PreviewPaiter.h"
#include "slicer/LonelyIsland.h"
#include "slicer/LonelyIslandTools.h"
#include "slicer/IslandListPort.h"
#include "slicer/SignalHubPort.h"
#include "settings/MessagePort.h"

#include <algorithm>

// Atomic because a job thread may read it through existingInstance() while getInstance() is
// storing the new object.
std::atomic<PixelProcessSave*> PixelProcessSave::made_{nullptr};

PixelProcessSave* PixelProcessSave::getInstance()
{
    static PixelProcessSave* instance = [] {
        auto* made = new PixelProcessSave(LonelyIsland::getInstance(), LonelyIslandTools::getInstance());
        made_ = made;
        return made;
    }();
    return instance;
}

PixelProcessSave* PixelProcessSave::existingInstance()
{
    return made_.load();
}

PixelProcessSave::PixelProcessSave(LonelyIsland* island, LonelyIslandTools* tools, QObject* parent)
    : QObject(parent), island_(island), tools_(tools)
{
}

void PixelProcessSave::resetForRun(int layers)
{
    layerMarks.fill(0, std::max(0, layers));
    // A negative count becomes 0, so the checks against layerCount then refuse each layer number.
    layerCount = std::max(0, layers);
    islandEdited = false;
    riskEdited = false;
}

bool PixelProcessSave::hasIslandLayer(int layer) const
{
    return layer >= 0 && layer < layerCount && island_->hasIslandLayer(layer);
}

void PixelProcessSave::clear()
{
    layerMarks.clear();
}

void PixelProcessSave::paintIslandPixels(int layer, QImage* image) const
{
    if (!image || layer < 0 || layer >= layerCount)
        return;
    QVector<PixelColor> edits;
    island_->getLayerPixelColors(layer, edits);
    // valid() skips edits that lie outside the image, and the OR makes the pixel opaque whatever
    // alpha was recorded.
    for (const PixelColor& edit : qAsConst(edits))
        if (image->valid(edit.position))
            image->setPixel(edit.position, edit.colour | 0xFF000000u);
}

bool PixelProcessSave::hasIslandsToErase_(int layer) const
{
    if (layer >= layerCount)
        return false;
    // The value -1 passes the check above, since it is below any layer count, and asks about all
    // layers at once.
    return layer == -1 ? !island_->islandLayers().isEmpty() : island_->hasIslandLayer(layer);
}

void PixelProcessSave::askToEraseIslands(int layer)
{
    if (!hasIslandsToErase_(layer))
        return;
    // Erased pixels cannot be brought back: the user confirms first.
    const QString question = layer == -1
                                 ? tr("Delete the islands of every layer? This cannot be undone.")
                                 : tr("Delete the islands of layer %1? This cannot be undone.").arg(layer + 1);
    // The answer arrives through a callback, so setIslandPixel checks the layer again: its islands
    // may be gone by then.
    MessagePort::instance()->showYesNo(
        tr("Delete islands"), question, [this, layer](void*) { setIslandPixel(layer); }, [](void*) {}, nullptr);
}

void PixelProcessSave::setIslandPixel(int layer)
{
    if (layer >= layerCount || (layer != -1 && !island_->hasIslandLayer(layer)))
        return;
    // The islands go first, so that the list, the thumbnails and the repaint below work from the
    // state after the erasing.
    island_->eraseIslands(layer);
    // Layers are stored as 0-based text: layer 4 leaves the list as "4", though the question
    // called it layer 5.
    QStringList list = tools_->storedIslandList();
    if (layer == -1)
        list.clear();
    else
        list.removeAll(QString::number(layer));
    tools_->set_qmlLonelyIslandList(list);
    IslandListPort::instance()->removeLayerIslands(layer);
    // The hub names the thumbnails from its own count of writes ("--0--"
    // first), so the QML reloads them under a name it has not seen.
    SignalHubPort::instance()->setIslandThumbObjName(QStringLiteral("update"));
    if (PreviewPaiter* preview = PreviewPaiter::getInstance())
        preview->update();
}

void PixelProcessSave::applyLayerPixels(int layer, uint8_t* image, int width, int height,
                                        const std::vector<int>& flips) const
{
    if (layer < 0 || layer >= layerCount || !image)
        return;
    IslandPixelOverlay::applyLayerPixels(IslandPixelOverlay::recordedPixels(*island_, layer), layer, layerCount, image,
                                         width, height, flips);
}
