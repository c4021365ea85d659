/*
 * Holds what slice-file formats share around a save and a preview. A save begins in
 * captureForSave, which stages the values under the target path in the format that handles it;
 * that format later gets them back through saveInputsFor. The layer source is a single pointer
 * common to all formats, whereas staged values belong to one format object. For an opened file,
 * the uniform height helpers translate between heights and layer indices, and both picture
 * functions go through sizedLayerPicture_ before they touch pixels.
 */
#include "formats/SliceFileFormat.h"

#include "core/Model.h"
#include "formats/SliceLayerSource.h"
#include "io/MeshLoaderProxy.h"
#include "slicer/LayerPreviewPort.h"
#include "slicer/LonelyIslandTools.h"
#include "core/ViewStatePort.h"

#include <atomic>

namespace {
// Not owned: nothing here deletes the source, so whoever sets it must keep it alive while saves
// may use it.
std::atomic<SliceLayerSource*> currentLayerSource{nullptr};
}

SliceFileFormat::SliceFileFormat()
{
    connect(ViewStatePort::instance(), &ViewStatePort::uiMode_Notify, this, &SliceFileFormat::onUiModeChanged);
}

void SliceFileFormat::setLayerSource(SliceLayerSource* source)
{
    currentLayerSource = source;
}

void SliceFileFormat::captureForSave(const QString& path)
{
    // A format holding an opened file copies it with the summary's values.
    auto* format = qobject_cast<SliceFileFormat*>(MeshLoaderProxy::getInstance()->loaderForPath(path));
    if (!format)
        return;
    format->staged_.put(path, SliceSaveInputs::capture());
    if (SliceLayerSource* source = layerSource(); source && !format->holdsOpenedFile)
        source->captureSliceInputs();
}

SliceSaveInputs SliceFileFormat::saveInputsFor(const QString& path)
{
    if (std::optional<SliceSaveInputs> staged = staged_.take(path))
        return *staged;
    return SliceSaveInputs::captureOnGuiThread();
}

SliceLayerSource* SliceFileFormat::layerSource()
{
    return currentLayerSource.load();
}

void SliceFileFormat::paintPreviewImage(float height, int& layer)
{
    paintPreviewGetHeightIndex(height, layer);
    paintPreviewImageNr(layer);
}

void SliceFileFormat::onUiModeChanged()
{
    // Every mode other than "preview" counts as leaving it, and the file is released even if none
    // was open, so overrides of releaseSource must cope with having nothing to close.
    if (ViewStatePort::instance()->uiMode == QLatin1String("preview"))
        return;
    releaseSource();
    holdsOpenedFile = false;
}

void SliceFileFormat::releaseSource() {}

int SliceFileFormat::uniformHeightToIndex(int n, float t, float height)
{
    if (n <= 0)
        return 0;
    if (height < 0)
        return n;
    // Finds the smallest i with i x t >= height, capped at the last layer. With n = 4, t = 0.5 and
    // height 1.2, mid 1 (0.5) and mid 2 (1.0) are both too low, which leaves 3; a height of 5 also
    // gives 3.
    int lo = 0, hi = n - 1;
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (float(mid) * t < height)
            lo = mid + 1;
        else
            hi = mid;
    }
    int i = lo;
    while (i < n - 1 && float(i) * t < height)
        ++i;
    while (i > 0 && float(i - 1) * t > height)
        --i;
    return i;
}

float SliceFileFormat::uniformIndexToHeight(int n, float t, int index)
{
    if (n <= 0 || index < 0)
        return 0.0f;
    // The index n that uniformHeightToIndex returns for a negative height is accepted here: with n
    // = 4 and t = 0.5, index 4 or 9 gives 2.0.
    return float(std::min(index, n)) * t;
}

QImage* SliceFileFormat::sizedLayerPicture_(LayerPreviewPort* preview, int width, int height, double platformWidth,
                                            double platformDepth)
{
    if (!preview || width <= 0 || height <= 0)
        return nullptr;
    // A pixel's height divided by its width on the plate: 200 x 100 pixels on 100 x 100 mm give
    // 200 x 100 / (100 x 100) = 2, each pixel being 0.5 mm wide and 1 mm high.
    const double aspect = platformWidth > 0 ? (double(width) * platformDepth) / (double(height) * platformWidth) : 1.0;
    if (preview->layerImageWidth != width || preview->layerImageHeight != height || preview->layerImage.isNull()
        || float(preview->pixelAspect) != float(aspect))
        preview->setLayerImageSize(width, height, float(aspect));
    return &preview->layerImage;
}

void SliceFileFormat::paintLayerPicture(LayerPreviewPort* preview, const uint8_t* grey, int width, int height,
                                        double platformWidth, double platformDepth, int islandLayer)
{
    QImage* picture = sizedLayerPicture_(preview, width, height, platformWidth, platformDepth);
    if (!picture)
        return;
    QImage& image = *picture;
    image.fill(qRgb(0, 0, 0));
    if (grey) {
        for (int y = 0; y < height; ++y) {
            // Writing QRgb values needs a picture of 32 bits a pixel; the ARGB32 that
            // clearLayerPicture may switch to keeps that.
            QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
            const uint8_t* source = grey + size_t(y) * size_t(width);
            for (int x = 0; x < width; ++x)
                row[x] = qRgb(source[x], source[x], source[x]);
        }
        // Painted after the grey rows, which would otherwise overwrite the islands.
        if (islandLayer >= 0)
            LonelyIslandTools::getInstance()->paintLayerIslands(image, islandLayer);
    }
    preview->repaintLayer();
}

void SliceFileFormat::clearLayerPicture(LayerPreviewPort* preview, int width, int height, double platformWidth,
                                        double platformDepth)
{
    QImage* picture = sizedLayerPicture_(preview, width, height, platformWidth, platformDepth);
    if (!picture)
        return;
    // The preview's picture has no alpha of its own; opaque black would
    // hide the view behind it.
    if (!picture->hasAlphaChannel())
        *picture = picture->convertToFormat(QImage::Format_ARGB32);
    picture->fill(Qt::transparent);
    preview->repaintLayer();
}

Model* SliceFileFormat::previewModelFor(const QString& path, Model* given, bool& madeHere)
{
    madeHere = given == nullptr;
    return given ? given : new Model(path);
}

int SliceFileFormat::finishPreview(Model* model, bool imageLayers)
{
    model->finishMeshUpdate(false, false);
    model->saveLoadedSize();
    result = model;
    if (LayerPreviewPort* preview = LayerPreviewPort::current())
        preview->greyMappingEnabled = imageLayers;
    enterPreview(imageLayers);
    return 0;
}

int SliceFileFormat::failWithText(const QString& text)
{
    errorText = text;
    return errOwnMessage;
}
