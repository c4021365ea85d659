/*
 * Turns a G-code file into a path, and the path into wall triangles for the model, line pictures
 * for the layer preview and, for designer files, picture items. load fills pathData under the
 * write lock, and the preview methods read it under the read lock, so the two may overlap. Output
 * is sliced toolpaths, designer strokes or a plain copy of the opened file; all three go through
 * writeReplacing_, which decides between keeping and discarding. Designer items are added, and
 * designer paths collected, on the GUI thread.
 */
#include "io/GcodeMesh.h"

#include "core/Model.h"
#include "core/SliceFileOutput.h"
#include "io/GcodeLine.h"
#include "io/IoLog.h"
#include "io/LayerLineImage.h"
#include "io/MeshLoaderProxy.h"
#include "io/ToolpathGcodeWriter.h"
#include "io/PictureDesignerPort.h"
#include "io/PictureItem.h"
#include "slicer/LayerPreviewPort.h"
#include "settings/CurrentMachinePara.h"
#include "slicer/SlicerJob.h"
#include "core/ViewStatePort.h"
#include "jobs/GuiThreadCall.h"

#include <QFileInfo>
#include <QPainter>

#include <algorithm>
#include <memory>

namespace {

// Machine values the pictures are drawn with, taken once per picture.
struct Canvas
{
    int width = 0;
    int height = 0;
    double plateWidth = 0.0;
    double plateDepth = 0.0;

    static Canvas ofCurrentMachine()
    {
        const CurrentMachinePara* machine = CurrentMachinePara::getInstance();
        return Canvas{machine->resolutionX, machine->resolutionY, machine->machineWidth, machine->machineDepth};
    }

    // The file's drawing is centred on the image, y pointing up.
    QPointF pixelOf(const GcodePoint& p, float centreX, float centreY) const
    {
        // On a 100 unit plate shown 1000 pixels wide and high, a point 10 right of and 10 above
        // the centre lands at (600, 400). The plate sizes are divisors, so drawLayer tests them
        // first.
        return QPointF((p.x - centreX + plateWidth * 0.5) * width / plateWidth,
                       (plateDepth * 0.5 - (p.y - centreY)) * height / plateDepth);
    }
};

// The picture designer's own G-code; the suffix test is case-sensitive.
bool isDesignerFile(const QString& path)
{
    return path.endsWith(QLatin1String("gcodex"));
}

} // namespace

GcodeMesh* GcodeMesh::getInstance()
{
    static GcodeMesh* instance = new GcodeMesh();
    return instance;
}

GcodeMesh::GcodeMesh()
{
    suffixList = QStringList{QStringLiteral("gcode"), QStringLiteral("nc"), QStringLiteral("gcodex")};
    connect(ViewStatePort::instance(), &ViewStatePort::uiMode_Notify, this, &GcodeMesh::onUiModeChanged);
}

void GcodeMesh::onUiModeChanged()
{
    if (ViewStatePort::instance()->uiMode == QLatin1String("preview"))
        return;
    if (file.isOpen())
        file.close();
    // openedPath and pathData stay as they are, so copy still has its source after the preview is
    // left.
    holdsOpenedFile = false;
}

void GcodeMesh::addWalls(const GcodePathData& data, Model& model, const std::atomic<bool>* cancel)
{
    // Walls reach down to the height before: with heights 0.2 and 0.4 the second layer spans 0.2
    // to 0.4 and the first starts at 0. This needs the heights in ascending order.
    float below = 0.0f;
    for (float z : data.heights) {
        if (cancel && *cancel)
            return;
        const auto found = data.pointsByHeight.constFind(z);
        if (found != data.pointsByHeight.constEnd()) {
            const std::vector<int>& indices = found.value();
            for (size_t k = 1; k < indices.size(); ++k) {
                const GcodePoint& p = data.points[size_t(indices[k - 1])];
                const GcodePoint& c = data.points[size_t(indices[k])];
                // A move without an extrusion value is travel and gets no wall; its end point
                // still starts the next segment.
                if (!GcodeLine::isSet(c.extrusion))
                    continue;
                model._m_mesh.addTriangle(QVector3D(c.x, c.y, below), QVector3D(p.x, p.y, z),
                                          QVector3D(p.x, p.y, below));
                model._m_mesh.addTriangle(QVector3D(c.x, c.y, z), QVector3D(p.x, p.y, z),
                                          QVector3D(c.x, c.y, below));
            }
        }
        below = z;
    }
}

int GcodeMesh::load(const QString& path, Model* target)
{
    // Owns a model made here until the end, so an early return frees it. result is set on full
    // success alone, and a model passed in by the caller is not put there.
    std::unique_ptr<Model> created;
    Model* model = target;
    if (!model) {
        created.reset(new Model(path));
        model = created.get();
    }
    file.setFileName(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // Nothing of an earlier file may stay on show as if it were this one.
        QWriteLocker lock(&dataLock);
        pathData = GcodePathData();
        openedPath.clear();
        return errOpen;
    }
    {
        // Held for the whole read, so preview calls wait instead of seeing half a path.
        QWriteLocker lock(&dataLock);
        // designerGcode writes its strokes as G0 moves without E, so a designer file has to be
        // read with such moves as drawing.
        pathData.readFile(file, *this,
                          isDesignerFile(path) ? GcodePathData::BareMoves::draw : GcodePathData::BareMoves::travel);
    }
    file.close();
    if (cancelRequested)
        return 0;

    addWalls(pathData, *model, &cancelRequested);
    if (cancelRequested || !loadPictureItems_(path))
        return 0;
    fillPreviewSummary_(path);
    model->_m_mesh.finishBuilding();
    model->finishMeshUpdate(false, false);
    model->saveLoadedSize();
    if (created)
        result = created.release();
    // Set once nothing can fail or be cancelled any more, as copy takes this file for its source.
    openedPath = path;
    enterPreview(false);
    return 0;
}

void GcodeMesh::fillPreviewSummary_(const QString& path) const
{
    LayerPreviewPort* painter = LayerPreviewPort::current();
    if (!painter)
        return;
    const QList<float>& heights = pathData.heights;
    const float maxZ = pathData.maxZ;
    // The values this file does not supply are zeroed or cleared, so those of the previous file do
    // not stay on show.
    painter->editPrintSummary([&](PrintSummary& s) {
        // Taken between the first two heights, so the first layer's own thickness does not count:
        // 0.3, 0.5, 0.7 gives 0.2.
        s.layerHeight = heights.size() >= 3 ? double(heights[1] - heights[0]) : 0.0;
        s.normalExposureTime = s.bottomLayerExposureTime = 0.0;
        s.printTimeSeconds = 0.0;
        s.normalLayerDropSpeed = s.normalLayerLiftHeight = s.zSlowUpDistance = s.normalLayerLiftSpeed = 0.0;
        s.volume = s.weight = s.priceValue = 0.0;
        s.priceUnit.clear();
        s.printHeight = maxZ;
        s.previewSaveFilter = LayerPreviewPort::saveFilterForFile(path);
        s.machineType.clear();
        s.currFileName = QFileInfo(path).fileName();
        s.bottomLayerLiftHeight = s.bottomLayerLiftSpeed = s.bottomLightOffTime = s.lightOffTime = 0.0;
        s.bottomLayerCount = 0;
        s.totalLayer = heights.size();
    });
}

int GcodeMesh::writeReplacing_(const QString& path, const std::function<bool(QFile&)>& write)
{
    SliceFileOutput out(path);
    if (!out.open())
        return errWrite;
    const bool written = write(out.file());
    // Tested before written, because copy's callback returns true when cancelled and a partial
    // file would otherwise be committed.
    if (cancelRequested) {
        out.discard();
        return 0;
    }
    if (!written)
        out.markFailed();
    return out.commit() ? 0 : errWrite;
}

int GcodeMesh::save(const QString& path)
{
    if (isDesignerFile(path))
        return saveDesignerPaths_(path);
    SlicerJob* mainJob = MeshLoaderProxy::getInstance()->mainSlicerJob;
    return writeReplacing_(path, [this, mainJob](QFile& out) { return writeToolpathGcode(out, *mainJob, *this); });
}

// Makes one polygon item per height. The caller owns the items; a cancel seen in the loop deletes
// those made so far and returns an empty list.
QList<PictureItem*> GcodeMesh::pictureItems(const GcodePathData& data, double canvasHeight,
                                            const std::atomic<bool>* cancel)
{
    QList<PictureItem*> items;
    for (float z : data.heights) {
        if (cancel && *cancel) {
            qDeleteAll(items);
            return {};
        }
        PictureItem* item = new PictureItem(PictureItem::polygon);
        items.append(item);
        const std::vector<int> indices = data.pointsByHeight.value(z);
        QPointF previous;
        for (size_t k = 0; k < indices.size(); ++k) {
            const GcodePoint& p = data.points[size_t(indices[k])];
            // Designer y points down: with a canvas height of 600, y 100 becomes 500, and
            // designerGcode turns it back on saving.
            const QPointF here(p.x, canvasHeight - p.y);
            // Only a later point with extrusion joins its predecessor; the first point and travel
            // moves open a new figure.
            if (k > 0 && GcodeLine::isSet(p.extrusion))
                item->nodes.append(PathNode::straight(previous, here));
            else
                item->nodes.append(PathNode::figureStart(here));
            previous = here;
        }
    }
    return items;
}

// The designer belongs to the GUI thread: its items are handed over there.
bool GcodeMesh::loadPictureItems_(const QString& path)
{
    if (!isDesignerFile(path))
        return true;
    const QList<PictureItem*> items =
        pictureItems(pathData, PictureDesignerPort::instance()->getPaintHeight(), &cancelRequested);
    if (cancelRequested)
        return false;
    postToGuiThread([items] { PictureDesignerPort::instance()->addToCurrentLayer(items); });
    return true;
}

QByteArray GcodeMesh::designerGcode(const std::vector<QPointF>& pathPoints, double canvasHeight)
{
    QByteArray text = "G28 X0 Y0\nG0 F7200\n";
    for (const QPointF& p : pathPoints) {
        // Six significant digits, with a point whatever the locale: 1234.567 is written as
        // 1234.57.
        text += "G0 X" + QByteArray::number(p.x(), 'g', 6) + " Y" + QByteArray::number(canvasHeight - p.y(), 'g', 6)
                + "\n";
    }
    return text;
}

int GcodeMesh::saveDesignerPaths_(const QString& path)
{
    std::vector<QPointF> points;
    double canvasHeight = 0.0;
    // Taken on the designer's thread, so that the file is one consistent state.
    auto collect = [&] {
        const PictureDesignerPort* designer = PictureDesignerPort::instance();
        canvasHeight = designer->getPaintHeight();
        points = designer->visiblePathPoints();
    };
    // The call has to block, since collect fills locals by reference that the next line reads.
    callOnGuiThread(collect);
    const QByteArray text = designerGcode(points, canvasHeight);
    return writeReplacing_(path, [&text](QFile& out) { return out.write(text) == text.size(); });
}

// Saving while a G-code file is open keeps that file under the new name.
int GcodeMesh::copy(const QString& path)
{
    // Empty until a load has succeeded, and again after one that could not open its file.
    if (openedPath.isEmpty())
        return errOpen;
    QFile source(openedPath);
    if (!source.open(QIODevice::ReadOnly))
        return errOpen;
    const qint64 size = std::max<qint64>(1, source.size());
    return writeReplacing_(path, [&](QFile& out) {
        char block[1 << 16];
        qint64 copied = 0;
        while (!cancelRequested) {
            const qint64 n = source.read(block, sizeof block);
            if (n < 0)
                return false;
            if (n == 0)
                return true;
            if (out.write(block, n) != n)
                return false;
            copied += n;
            setProgress(float(double(copied) / double(size)));
        }
        // Reached on cancel; writeReplacing_ sees cancelRequested and discards the output.
        return true;
    });
}

void GcodeMesh::paintPreviewImage(float height, int& layer)
{
    paintPreviewGetHeightIndex(height, layer);
    paintPreviewImageNr(layer);
}

QImage GcodeMesh::drawLayer(int layer, bool mono) const
{
    const Canvas canvas = Canvas::ofCurrentMachine();
    // At least one pixel each way, because QPainter cannot paint on a null image.
    QImage image(std::max(canvas.width, 1), std::max(canvas.height, 1), QImage::Format_RGB32);
    image.fill(QColor(0, 0, 0));
    QReadLocker lock(&dataLock);
    if (layer < 0 || layer >= pathData.heights.size() || canvas.plateWidth <= 0 || canvas.plateDepth <= 0)
        return image;
    const std::vector<int> indices = pathData.pointsByHeight.value(pathData.heights[layer]);
    qCDebug(ioLog) << "GcodeMesh layer" << pathData.heights.size() << pathData.heights[layer] << indices.size();
    QPainter painter(&image);
    const QPen extruding(mono ? QColor(255, 255, 255) : QColor(0, 255, 0, 255));
    const QPen travelling(mono ? QColor(255, 255, 255) : QColor(255, 0, 0, 255));
    for (size_t k = 1; k < indices.size(); ++k) {
        const GcodePoint& p = pathData.points[size_t(indices[k - 1])];
        const GcodePoint& c = pathData.points[size_t(indices[k])];
        painter.setPen(GcodeLine::isSet(c.extrusion) ? extruding : travelling);
        painter.drawLine(canvas.pixelOf(p, pathData.centreX, pathData.centreY),
                         canvas.pixelOf(c, pathData.centreX, pathData.centreY));
    }
    return image;
}

void GcodeMesh::paintPreviewImageNr(int layer)
{
    LayerPreviewPort* painter = LayerPreviewPort::current();
    int count = 0;
    paintPreviewLayerCnt(count);
    // The lock is released between the count and the drawing, so drawLayer tests the layer again
    // in case a load came between.
    if (!painter || layer < 0 || layer >= count)
        return;
    const Canvas canvas = Canvas::ofCurrentMachine();
    if (painter->layerImageWidth != canvas.width || painter->layerImageHeight != canvas.height
        || painter->layerImage.isNull() || painter->pixelAspect != 1.0)
        painter->setLayerImageSize(canvas.width, canvas.height, 1.0f);
    painter->layerImage = drawLayer(layer, false);
    painter->repaintLayer();
}

void GcodeMesh::paintPreviewLayerCnt(int& count)
{
    QReadLocker lock(&dataLock);
    count = pathData.heights.size();
}

void GcodeMesh::paintPreviewGetIndexHeight(int index, float& height)
{
    QReadLocker lock(&dataLock);
    const QList<float>& heights = pathData.heights;
    // A negative index or an empty list gives 0; past the end the top layer is used, so index 5 of
    // three layers gives the third height.
    if (index < 0 || heights.isEmpty())
        height = 0.0f;
    else
        height = heights.at(std::min(index, heights.size() - 1));
}

void GcodeMesh::paintPreviewGetHeightIndex(float height, int& layer)
{
    QReadLocker lock(&dataLock);
    const QList<float>& heights = pathData.heights;
    // First height not below the one asked for: in 0.2, 0.4, 0.6 a height of 0.3 gives 1, and 0.7
    // gives 3, which equals the count and which paintPreviewImageNr turns away.
    layer = int(std::lower_bound(heights.begin(), heights.end(), height) - heights.begin());
}

void GcodeMesh::getLayerImageDataSlot(int layer, QVector<unsigned char>& data)
{
    int count = 0;
    paintPreviewLayerCnt(count);
    if (!LayerPreviewPort::current() || layer < 0 || layer >= count)
        return;
    LayerLineImage::toMonoBytes(drawLayer(layer, true), data);
}

void GcodeMesh::getLayerImageSizeSlot(QSize& size)
{
    const CurrentMachinePara* machine = CurrentMachinePara::getInstance();
    // The same resolution drawLayer uses, so the size fits the bytes of getLayerImageDataSlot as
    // long as both values are at least 1.
    size = QSize(machine->resolutionX, machine->resolutionY);
}
