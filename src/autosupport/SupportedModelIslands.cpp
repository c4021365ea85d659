/*
 * Slices a scene on a plate cut down to what it covers and lists the groups of lit pixels that
 * start with nothing lit below. find() empties the last result, takes the narrowed settings from
 * plateFor_(), runs the slicer and walks the layer images upward, holding two at a time. Each
 * group the finder reports becomes an Island in plate coordinates, which Island::holds() can then
 * test points against.
 */
#include "autosupport/SupportedModelIslands.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "core/ElementMesh.h"
#include "slicer/LayerIslandFinder.h"
#include "slicer/SlicerJob.h"
#include "slicer/SlicerJobPool.h"

namespace {

// Room left around what is sliced, so no lit pixel touches the image's edge.
const float plateMargin = 1.0f;

void widenReach(const ElementMesh& mesh, const QVector3D& origin, QVector2D& reach)
{
    QVector3D lo, hi;
    mesh.boundingBox(&lo, &hi);
    // Written as a negation so that NaN bounds are turned away along with a box whose low corner
    // lies past its high one.
    if (!(lo.x() <= hi.x()))
        return;
    // One reach serves both sides of the plate's centre: a box from x = -5 to 20 gives 20, not 25.
    for (const QVector3D& corner : {lo + origin, hi + origin})
        reach = QVector2D(std::max(reach.x(), std::fabs(corner.x())), std::max(reach.y(), std::fabs(corner.y())));
}

// Pixels enough to cover [-reach, reach] at the pitch, of the same parity as
// the printer's own count: a plate narrowed by an even number of pixels
// keeps every pixel edge where the printer has it.
int pixelsFor(float reach, float pitch, int printerPixels)
{
    // With reach 20 and pitch 0.5 this gives 2 * 21 / 0.5 = 84 pixels; a printer of 101 makes it
    // 85, so 8 whole pixels go from each side.
    int pixels = int(std::ceil(2.0f * (reach + plateMargin) / pitch));
    if ((pixels - printerPixels) % 2 != 0)
        ++pixels;
    return std::min(pixels, printerPixels);
}

} // namespace

bool SupportedModelIslands::Island::holds(const QVector3D& p) const
{
    const float layer = height - heightBelow;
    if (p.z() < heightBelow - layer || p.z() > height + layer)
        return false;
    return std::any_of(pixels.begin(), pixels.end(), [&](const QVector2D& c) {
        return std::fabs(p.x() - c.x()) <= pixelSize.x() / 2 && std::fabs(p.y() - c.y()) <= pixelSize.y() / 2;
    });
}

SupportedModelIslands::SupportedModelIslands(const SliceRunSettings& printer, float minimumArea)
    : printer_(printer), minimumArea_(minimumArea)
{
}

SliceRunSettings SupportedModelIslands::plateFor_(const SliceScene& scene) const
{
    QVector2D reach(0.0f, 0.0f);
    for (const SliceScene::Item& item : scene.items) {
        widenReach(*item.mesh, item.origin(), reach);
        for (const SliceScene::Support& support : item.supports)
            widenReach(*support.mesh, item.origin(), reach);
    }
    SliceRunSettings plate = printer_;
    const float pitchX = printer_.machineWidth / float(printer_.resolutionX);
    const float pitchY = printer_.machineDepth / float(printer_.resolutionY);
    plate.resolutionX = pixelsFor(reach.x(), pitchX, printer_.resolutionX);
    plate.resolutionY = pixelsFor(reach.y(), pitchY, printer_.resolutionY);
    // The size follows from the rounded pixel count, not from the reach, which keeps the pitch
    // equal to the printer's.
    plate.machineWidth = float(plate.resolutionX) * pitchX;
    plate.machineDepth = float(plate.resolutionY) * pitchY;
    // Only what floats is asked for, not what the printable area keeps.
    plate.buildAreaOffsetEnable = false;
    plate.volumeWhenSlicing = false;
    // Grey edge pixels are exposed only in part and hold nothing up: a
    // region that touches the layer below only through them still floats.
    plate.current.bAntiAliasing = false;
    // The printer's walk inputs are shared, so they are copied before the profiles change; edited
    // in place, they would change for their other holders too.
    auto walk = printer_.walk ? std::make_shared<LayerWalkInputs>(*printer_.walk) : std::make_shared<LayerWalkInputs>();
    if (!printer_.walk) {
        walk->profiles[QString()] = plate.current;
        walk->buildHeight = plate.machineHeight;
    }
    for (ProfilePrintPara& profile : walk->profiles)
        profile.bAntiAliasing = false;
    plate.walk = walk;
    return plate;
}

bool SupportedModelIslands::find(const std::shared_ptr<SliceScene>& scene, const std::function<bool()>& stopped)
{
    islands_.clear();
    if (!scene || scene->empty() || printer_.resolutionX <= 0 || printer_.resolutionY <= 0 ||
        !(printer_.machineWidth > 0.0f) || !(printer_.machineDepth > 0.0f))
        return false;
    const SliceRunSettings plate = plateFor_(*scene);
    SlicerJobPool pool;
    SlicerJob slicer(&pool);
    slicer.measureWallThickness = false;
    slicer.setRunSettings(plate, scene);
    slicer.exec();
    if (!slicer.sliceDataValid)
        return false;
    const int w = plate.resolutionX, h = plate.resolutionY;
    const float pitchX = plate.machineWidth / float(w), pitchY = plate.machineDepth / float(h);
    // At a pitch of 0.5 a pixel covers 0.25 mm², so a minimum of 1 mm² asks for 4 pixels.
    const size_t minimumPixels = size_t(std::max(1.0f, std::ceil(minimumArea_ / (pitchX * pitchY))));
    std::vector<int16_t> below(size_t(w) * size_t(h), 0), current(below.size(), 0);
    LayerIslandFinder finder;
    finder.resize(w, h);
    const int layers = slicer.layerCount();
    for (int layer = 0; layer < layers; ++layer) {
        if (stopped()) {
            // Islands already gathered are dropped, so a false return leaves no partial list
            // behind.
            islands_.clear();
            return false;
        }
        short* image = nullptr;
        if (slicer.getLayerImage(layer, &image, w, h, SlicerJob::composeEverything, true) < 0 || !image) {
            islands_.clear();
            return false;
        }
        std::copy(image, image + current.size(), current.begin());
        // The first layer lies on the plate.
        if (layer > 0) {
            finder.find(current.data(), below.data());
            for (const std::vector<int>& found : finder.islands()) {
                if (found.size() < minimumPixels)
                    continue;
                Island island;
                island.layer = layer;
                // A cut lies midway between two layer heights: with 0.20, 0.25 and 0.30 for layers
                // 3 to 5, an island on layer 5 gets 0.225 and 0.275.
                island.heightBelow = (slicer.layerIndexToHeight(layer - 2) + slicer.layerIndexToHeight(layer - 1)) / 2;
                island.height = (slicer.layerIndexToHeight(layer - 1) + slicer.layerIndexToHeight(layer)) / 2;
                island.pixelSize = QVector2D(pitchX, pitchY);
                // Indexes count row by row: in a 4 x 4 image at pitch 0.5, index 5 is column 1 of
                // row 1, centred at (-0.25, 0.25).
                island.pixels.reserve(found.size());
                // Rows run from the plate's back edge.
                for (const int p : found)
                    island.pixels.emplace_back(-plate.machineWidth / 2 + (float(p % w) + 0.5f) * pitchX,
                                               plate.machineDepth / 2 - (float(p / w) + 0.5f) * pitchY);
                islands_.push_back(std::move(island));
            }
        }
        below.swap(current);
    }
    return true;
}
