/*
 * Saves sliced layers as SLC, with a second step for ".qdt" names, and serves a loaded file to the
 * previews. A load walks the records once, noting each layer's z and byte offset while it builds
 * the mesh; drawing seeks to such an offset and reads the record again. The index, the layout flag
 * and the file position belong together and are used under fileMutex_, since every read moves the
 * shared position. A save uses none of them, only the layer source and its own output file. Both
 * return 0 when cancelled, just as on success.
 */
#include "formats/SLCMesh.h"

#include "core/Box3f.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "core/PathUtils.h"
#include "formats/FormatsLog.h"
#include "formats/QdtConverter.h"
#include "formats/QdtLayout.h"
#include "core/SliceFileOutput.h"
#include "formats/SlcWriter.h"
#include "io/SaveTargetProblem.h"
#include "slicer/LayerPreviewPort.h"
#include "slicer/LonelyIslandTools.h"
#include "settings/CurrentMachinePara.h"
#include "settings/VendorListModel.h"

#include <QFileInfo>
#include <QPainter>

#include <climits>

namespace {
// Turns plate millimetres, with the origin in the centre and y upwards, into pixels from the top
// left with y downwards. At a width of 100 mm and 1000 pixels, x = 0 lands on 500 and x = -50 on
// 0. Width and depth must not be zero.
QPointF toPixel(const QVector2D& p, double width, double depth, int resX, int resY)
{
    return QPointF((double(p.x()) + width / 2.0) * resX / width, (depth / 2.0 - double(p.y())) * resY / depth);
}
} // namespace

SLCMesh* SLCMesh::getInstance()
{
    static SLCMesh* instance = new SLCMesh;
    return instance;
}

SLCMesh::SLCMesh()
{
    suffixList = QStringList{QStringLiteral("slc"), QStringLiteral("qdt")};
}

QString SLCMesh::producerOf(const QString& machineType)
{
    QString producer = QStringLiteral("Default");
    // The lookup answers through its second argument, so "Default" stands unless another name is
    // written there.
    VendorListModel::getInstance()->getPluginProducerSlot(QStringList{machineType}, producer);
    return producer;
}

// --- save ---------------------------------------------------------------------

int SLCMesh::save(const QString& path)
{
    SliceLayerSource* source = layerSource();
    if (!source)
        return failWithText(tr("There are no sliced layers to save."));
    const SliceSaveInputs inputs = saveInputsFor(path);
    SliceFileOutput out(path);
    if (!out.open())
        return errWrite;
    if (!inputs.hasSummary) {
        qCWarning(formatsLog) << "SLCMesh::save: no preview item";
        return errOpen;
    }
    const double layerHeight = inputs.profile.layerHeight;
    SlcWriter writer(*source, layerHeight, &cancelRequested, [this](float value) { setProgress(value); });
    // The correction is set only around the write and cleared before any of the returns below, so
    // no outcome leaves it on the source.
    source->setDisplayCorrection(getDisplayCorrectMatrix());
    const bool written = writer.write(out.file(), producerOf(inputs.machineType), inputs.sceneBox);
    source->setDisplayCorrection(nullptr);
    // Tested before the result of the write, so that a stopped save is not reported as a write
    // error.
    if (writer.cancelled()) {
        out.discard();
        return 0;
    }
    if (!written) {
        out.discard();
        return writer.errorText().isEmpty() ? errWrite : failWithText(writer.errorText());
    }
    // The name's own suffix asks for the conversion, not a ".qdt" met in a
    // folder's or the name's middle.
    if (path.endsWith(QLatin1String(".qdt"))) {
        // The library opens the temporary file by its path, so the data has to be complete on disk
        // before the conversion starts.
        if (!out.close())
            return errWrite;
        const int code = saveQdt_(path, out.temporaryPath(), source->layerCount(), layerHeight, inputs.projectType);
        // Here the SLC file is only the converter's input and goes whatever the code was; the
        // library writes the target itself.
        out.discard();
        return code;
    }
    return out.commit() ? 0 : errWrite;
}

int SLCMesh::saveQdt_(const QString& path, const QString& slcPath, int layers, double layerHeight,
                      const QString& projectType)
{
    sendInfo(tr("File Converting"));
    QdtConverter::Request request = QdtConverter::requestFor(path, layerHeight, layers, projectType);
    // requestFor assumes the target's name plus ".tmp", but the data lies in the output's
    // temporary file. Folder and name still come from the target.
    request.srcFile = slcPath;
    QdtConverter converter;
    const int code = converter.convert(request, &cancelRequested, [this](float value) {
        setProgress(value);
        sendInfo(tr("File Converting"));
    });
    if (code == QdtConverter::success)
        return 0;
    // A set cancel flag outweighs the code, so a conversion that failed by itself also ends as 0
    // once a cancel was asked for.
    if (cancelRequested)
        return 0;
    // The library tells only "Unknown error" of a name the folder does not
    // take.
    const QString problem = SaveTargetProblem::of(path);
    return failWithText(problem.isEmpty() ? converter.errorText() : problem);
}

// --- load ---------------------------------------------------------------------

int SLCMesh::load(const QString& path, Model* given)
{
    bool madeHere = false;
    Model* model = previewModelFor(path, given, madeHere);
    // Deletes the model only if this load made it; a model passed in stays with the caller.
    const auto fail = [&](int code) {
        if (madeHere)
            delete model;
        return code;
    };
    // Held during the whole scan, because drawing a layer meanwhile would move the file position
    // under the record reader. Index and table are emptied before the reopen, so a failed load
    // leaves no offsets that belong to an earlier file.
    QMutexLocker lock(&fileMutex_);
    index_.clear();
    table_.clear();
    if (!reopen_(path))
        return fail(errInvalid);
    // A ".qdt" is told by its content, not its name: one written under
    // another suffix, or SLC bytes under ".qdt", open all the same.
    qdt_ = QdtLayout::isQdt(file_);
    if (!(qdt_ ? QdtLayout::readLeadIn(file_, table_) : SlcLayout::readLeadIn(file_, table_))) {
        file_.close();
        return fail(errInvalid);
    }
    const qint64 size = file_.size();
    float topZ = 0.0f;
    std::vector<SlcLayout::Boundary> boundaries;
    for (;;) {
        if (size > 0)
            setProgress(float(double(file_.pos()) / double(size)));
        if (cancelRequested)
            break;
        // The offset is taken first, since reading moves the position. The index keeps offsets in
        // 32 bits, so the scan ends at a record that starts beyond INT_MAX. The usual way out is a
        // record head that can no longer be read; the layers found until then are kept.
        const qint64 start = file_.pos();
        float z = 0.0f;
        if (start > INT_MAX || !readLayerRecord_(z, &boundaries))
            break;
        index_.push_back({z, int32_t(start)});
        topZ = std::max(topZ, z);
        addWalls_(model, boundaries, z);
    }
    fillSummary_(path, topZ);
    // A partly scanned file must not be drawn from, hence the empty index and the closed file.
    if (cancelRequested) {
        index_.clear();
        file_.close();
        return fail(0);
    }
    // Released before the preview is finished, so that the layer getters, which take the same
    // mutex, can be served meanwhile.
    lock.unlock();
    return finishPreview(model, false);
}

// The caller holds fileMutex_ and has placed the file at the start of a record.
bool SLCMesh::readLayerRecord_(float& z, std::vector<SlcLayout::Boundary>* boundaries, int64_t maxVertices,
                               bool* boundariesCut)
{
    return qdt_ ? QdtLayout::readLayerRecord(file_, z, boundaries, maxVertices, boundariesCut)
                : SlcLayout::readLayerRecord(file_, z, boundaries, maxVertices, boundariesCut);
}

// Each contour edge becomes an upright rectangle of two triangles, from z up to z plus the
// thickness that applies there. Five points give four rectangles, thus eight triangles. The last
// point is not joined to the first, so a wall closes only if the contour repeats its starting
// point. Contours of fewer than two points add nothing.
void SLCMesh::addWalls_(Model* model, const std::vector<SlcLayout::Boundary>& boundaries, float z) const
{
    const float top = z + SlcLayout::thicknessAt(table_, z);
    for (const SlcLayout::Boundary& b : boundaries) {
        for (size_t j = 1; j < b.size(); ++j) {
            const QVector3D aBottom(b[j - 1], z), aTop(b[j - 1], top);
            const QVector3D bBottom(b[j], z), bTop(b[j], top);
            // Both triangles share the diagonal from aBottom to bTop and wind the same way. For a
            // counter-clockwise outline their normals point outwards; swapping two corners would
            // turn a face inside out.
            model->_m_mesh.addTriangle(bTop, aBottom, bBottom);
            model->_m_mesh.addTriangle(aTop, aBottom, bTop);
        }
    }
}

void SLCMesh::fillSummary_(const QString& path, float topZ) const
{
    LayerPreviewPort* preview = LayerPreviewPort::current();
    if (!preview)
        return;
    const double thickness = table_.empty() ? 0.1 : double(table_.front().thickness);
    const int layers = int(index_.size());
    const QString fileName = QFileInfo(path).fileName();
    preview->editPrintSummary([&](PrintSummary& s) {
        s.layerHeight = thickness;
        // What the file does not supply is zeroed or cleared here and below, so that figures of a
        // file shown before do not pass for this one's.
        s.normalExposureTime = s.bottomLayerExposureTime = 0;
        s.normalLayerDropSpeed = s.normalLayerLiftHeight = s.zSlowUpDistance = s.normalLayerLiftSpeed = 0;
        s.printTimeSeconds = s.volume = s.weight = s.priceValue = 0;
        s.priceUnit.clear();
        s.printHeight = double(topZ);
        s.previewSaveFilter = LayerPreviewPort::saveFilterForFile(path);
        s.machineType.clear();
        s.currFileName = fileName;
        s.plateSizeX = s.plateSizeY = 0;
        s.plateOffsets = {{0.0, 0.0, 0.0, 0.0}};
        s.bottomLayerLiftHeight = s.bottomLayerLiftSpeed = s.bottomLightOffTime = s.lightOffTime = 0;
        s.bottomLayerCount = 0;
        s.totalLayer = layers;
        // The rest times are not reset above; one positive value among the three is enough for
        // mode 0.
        const bool rests = s.normalRestTimeBeforeLift > 0 || s.normalRestTimeAfterLift > 0
                           || s.normalRestTimeAfterRetract > 0;
        s.printWaitMode = rests ? 0 : 1;
    });
}

// --- copy ---------------------------------------------------------------------

int SLCMesh::copy(const QString& path)
{
    return copyOpenedFile_(path);
}

// --- preview --------------------------------------------------------------------

int SLCMesh::heightToLayerIndex(float height) const
{
    QMutexLocker lock(&fileMutex_);
    if (index_.empty())
        return 0;
    // The search follows file order and stops at the first match. With z values 0, 0.1 and 0.2, a
    // height of 0.15 gives index 2, and so does 5, through the return after the loop.
    for (size_t i = 0; i < index_.size(); ++i)
        if (!(index_[i].z < height))
            return int(i);
    return int(index_.size()) - 1;
}

void SLCMesh::paintPreviewLayerCnt(int& count)
{
    QMutexLocker lock(&fileMutex_);
    count = int(index_.size());
}

void SLCMesh::paintPreviewGetIndexHeight(int index, float& height)
{
    QMutexLocker lock(&fileMutex_);
    if (index_.empty() || index < 0)
        height = 0.0f;
    else
        height = index_[size_t(std::min(index, int(index_.size()) - 1))].z;
}

void SLCMesh::paintPreviewGetHeightIndex(float height, int& index)
{
    index = heightToLayerIndex(height);
}

bool SLCMesh::drawLayer_(QImage& image, int layer, bool colourByOrientation)
{
    const CurrentMachinePara* machine = CurrentMachinePara::getInstance();
    const double width = machine->machineWidth, depth = machine->machineDepth;
    const int resX = image.width(), resY = image.height();
    std::vector<SlcLayout::Boundary> boundaries;
    {
        // The lock covers only the reading. Painting works on the local boundaries, so it does not
        // keep others from the file.
        QMutexLocker lock(&fileMutex_);
        if (layer < 0 || size_t(layer) >= index_.size() || !file_.isOpen())
            return false;
        float z = 0.0f;
        bool cut = false;
        // The layer is in the index, so a failed seek still counts as drawn and the image stays as
        // the caller filled it.
        if (!file_.seek(index_[size_t(layer)].offset))
            return true;
        readLayerRecord_(z, &boundaries, maxDrawnVertices, &cut);
        if (cut)
            qCWarning(formatsLog) << "SLCMesh::paintPreviewImageNr: a boundary of layer" << layer
                                  << "has too many vertices";
    }
    if (width <= 0 || depth <= 0)
        return true;
    QPainter painter(&image);
    // Without antialiasing a pixel is either untouched or has the full pen colour, which gives
    // getLayerImageDataSlot a clear threshold.
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (const SlcLayout::Boundary& b : boundaries) {
        QColor colour(255, 255, 255);
        // The sign of the area tells the orientation; an area of exactly zero comes out red.
        if (colourByOrientation)
            colour = printerHelper::polygonArea(b) > 0 ? QColor(0, 255, 0, 255) : QColor(255, 0, 0, 255);
        painter.setPen(colour);
        for (size_t j = 1; j < b.size(); ++j)
            painter.drawLine(toPixel(b[j - 1], width, depth, resX, resY), toPixel(b[j], width, depth, resX, resY));
    }
    return true;
}

void SLCMesh::paintPreviewImageNr(int layer)
{
    LayerPreviewPort* preview = LayerPreviewPort::current();
    if (!preview)
        return;
    {
        // An unknown layer leaves the shown image alone. drawLayer_ tests the index again, because
        // a load may replace it once this lock is gone.
        QMutexLocker lock(&fileMutex_);
        if (layer < 0 || size_t(layer) >= index_.size())
            return;
    }
    const CurrentMachinePara* machine = CurrentMachinePara::getInstance();
    const int resX = machine->resolutionX, resY = machine->resolutionY;
    if (preview->layerImage.width() != resX || preview->layerImage.height() != resY || preview->pixelAspect != 1.0)
        preview->setLayerImageSize(resX, resY, 1.0f);
    // The order matters: the last layer is wiped, the outlines are drawn, the islands go on top,
    // and only the finished image is repainted.
    preview->layerImage.fill(0);
    drawLayer_(preview->layerImage, layer, true);
    LonelyIslandTools::getInstance()->paintLayerIslands(preview->layerImage, layer);
    preview->repaintLayer();
}

void SLCMesh::getLayerImageDataSlot(int layer, QVector<unsigned char>& data)
{
    if (!LayerPreviewPort::current())
        return;
    const CurrentMachinePara* machine = CurrentMachinePara::getInstance();
    const int resX = machine->resolutionX, resY = machine->resolutionY;
    if (resX <= 0 || resY <= 0)
        return;
    // Draws into an image of its own, so the preview's image is not disturbed.
    QImage image(resX, resY, QImage::Format_RGB32);
    image.fill(QColor(QStringLiteral("#000000")));
    if (!drawLayer_(image, layer, false))
        return;
    // Resized only after a successful drawing; for a layer outside the index the caller's data
    // stays unchanged.
    data.resize(resX * resY);
    for (int y = 0; y < resY; ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        // Rows follow each other without padding: at a width of 100, pixel x = 5 in row y = 2 is
        // element 205. Only the outlines are set to 255, the areas inside them stay 0.
        for (int x = 0; x < resX; ++x)
            data[y * resX + x] = qGray(row[x]) > 127 ? 255 : 0;
    }
}

void SLCMesh::getLayerImageSizeSlot(QSize& size)
{
    const CurrentMachinePara* machine = CurrentMachinePara::getInstance();
    size = QSize(machine->resolutionX, machine->resolutionY);
}
