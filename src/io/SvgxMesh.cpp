/*
 * Writes sliced layers as SVG text behind a short binary head, and reads such files back both as a
 * mesh and as layer images. Loading notes the byte range of each layer, then parses the ranges one
 * by one and raises every contour edge into a wall. After a successful load the file stays open,
 * and the preview parses a layer's range again whenever it draws it. The open file and the layer
 * table are shared state, guarded by fileMutex in load and in the preview methods that read them.
 * Leaving the preview mode closes the file.
 */
#include "io/SvgxMesh.h"

#include "core/Model.h"
#include "core/NumberFields.h"
#include "core/NumberText.h"
#include "core/SaturatingCast.h"
#include "core/SliceFileOutput.h"
#include "io/IoLog.h"
#include "io/LayerLineImage.h"
#include "io/MeshLoaderProxy.h"
#include "slicer/LayerPreviewPort.h"
#include "settings/CurrentMachinePara.h"
#include "slicer/SliceContour.h"
#include "slicer/SliceLayer.h"
#include "slicer/SlicerJob.h"
#include "core/ViewStatePort.h"

#include <QFileInfo>
#include <QPainter>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Twelve bytes with the closing zero; load() compares only the first six.
const char kHeadText[12] = {'D', 'L', 'P', '-', 'I', 'I', ' ', '1', '.', '1', '\n', '\0'};
constexpr int maxLineBytes = 1024;

// Six significant digits, so 0.05 stays "0.05" while 1234567 becomes "1.23457e+06".
QString number(double value)
{
    return QString::number(value, 'g', 6);
}

// Shoelace sum: positive for a contour that runs counterclockwise with y upwards, negative for a
// clockwise one. The square (0,0) (1,0) (1,1) (0,1) gives 1. The index wraps round, so the contour
// may come with or without its closing point: a repeated point adds nothing. No points give 0.
double signedArea(const std::vector<QVector2D>& points)
{
    double twice = 0.0;
    for (size_t i = 0, n = points.size(); i < n; ++i) {
        const QVector2D& a = points[i];
        const QVector2D& b = points[(i + 1) % n];
        twice += double(a.x()) * double(b.y()) - double(b.x()) * double(a.y());
    }
    return twice * 0.5;
}

// The text takes bytes 0 to 11 and zeros fill 12 to 27, of which the last four hold the offset of
// the SVG text, little-endian on every machine. The length does not depend on the offset, which
// lets save() write the head twice in the same place.
QByteArray head(qint32 svgOffset)
{
    QByteArray bytes(kHeadText, sizeof kHeadText);
    bytes.append(QByteArray(16, '\0'));
    qToLittleEndian<qint32>(svgOffset, bytes.data() + 24);
    return bytes;
}

// Reads lines from the device's position until one starts with the marker;
// the offset of that line, or -1 at the end of the file.
qint64 findLine(QIODevice& device, const char* marker)
{
    // The device is left just behind the line found, so a caller can take pos() as the end of a
    // block or search on from there.
    while (!device.atEnd()) {
        const qint64 at = device.pos();
        // A line longer than the limit comes back in pieces, and each piece is compared with the
        // marker as if it were a line.
        const QByteArray line = device.readLine(maxLineBytes);
        if (line.isEmpty())
            return -1;
        if (line.startsWith(marker))
            return at;
    }
    return -1;
}

// The platform's origin is its middle and y points up, while the image starts at the top left with
// y down. With a width of 100 and 1000 pixels, x = -50 lands on 0 and x = 0 on 500. Width and
// depth must not be zero.
QPointF pixelOf(const QVector2D& p, double width, double depth, int resX, int resY)
{
    return QPointF((p.x() + width / 2) * resX / width, (depth / 2 - p.y()) * resY / depth);
}

} // namespace

SvgxMesh* SvgxMesh::getInstance()
{
    static SvgxMesh* instance = new SvgxMesh();
    return instance;
}

SvgxMesh::SvgxMesh()
{
    suffixList = QStringList{QStringLiteral("svgx")};
    connect(ViewStatePort::instance(), &ViewStatePort::uiMode_Notify, this, &SvgxMesh::onUiModeChanged);
}

// Releases the file once the preview is left. The layer table stays filled, so counts and heights
// are still answered, but layerPolygons_() gives nothing while the file is closed.
void SvgxMesh::onUiModeChanged()
{
    if (ViewStatePort::instance()->uiMode == QLatin1String("preview"))
        return;
    // Waits for a layer that is just being parsed, which would otherwise lose its file halfway.
    QMutexLocker lock(&fileMutex);
    if (file.isOpen())
        file.close();
    holdsOpenedFile = false;
}

// --- writing ------------------------------------------------------------------

std::vector<std::vector<const SliceContour*>> SvgxMesh::groupContours(const std::vector<SliceContour*>& contours)
{
    // The groups only point at the caller's contours, which must outlive them.
    std::vector<std::vector<const SliceContour*>> groups;
    SlicerJob::groupContoursForExport(contours, groups);
    return groups;
}

// One path element for a whole group: under the even-odd rule a contour inside another cuts a
// hole, which separate elements would fill instead.
QString SvgxMesh::pathLine(const std::vector<const SliceContour*>& group)
{
    QString line = QStringLiteral("<path d=\"");
    for (const SliceContour* contour : group) {
        std::vector<QVector2D> points = contour->points;
        // Z closes the contour, so a closing point equal to the first is dropped;
        // parseLayerPaths() puts it back. A square stored as five points is written as four.
        if (points.size() > 1 && points.back() == points.front())
            points.pop_back();
        if (points.empty())
            continue;
        // Every letter and number is set off by spaces because the reader splits the data at
        // spaces.
        line += QStringLiteral("M %1 %2 L ").arg(points[0].x(), 0, 'f', 3).arg(points[0].y(), 0, 'f', 3);
        for (size_t i = 1; i < points.size(); ++i)
            line += QStringLiteral("%1 %2 ").arg(points[i].x(), 0, 'f', 3).arg(points[i].y(), 0, 'f', 3);
        line += QStringLiteral("Z ");
    }
    return line + QStringLiteral("\" style=\"fill:white\" fill-rule=\"evenodd\"/>");
}

// Areas are added with their sign, so a clockwise contour takes its area away from the total.
double SvgxMesh::layerArea(const SliceLayer& layer)
{
    double area = 0.0;
    for (const auto* set : {&layer.modelContours, &layer.supportContours, &layer.raftContours})
        for (const SliceContour* contour : *set)
            area += signedArea(contour->points);
    return area / 100.0;
}

// Returns false on a write error or when the source has no layer to give. A stop asked for by goOn
// returns true, since it is no failure; the text then ends without its closing tag and the caller
// has to throw it away.
bool SvgxMesh::writeSvg(QIODevice& out, const Params& values, int layerCount, const LayerSource& source,
                        const std::function<bool(int layer)>& goOn)
{
    auto put = [&out](const QString& line) { return out.write(line.toLatin1() + '\n') >= 0; };
    // Each tag gets a line of its own: the reader finds the parameter block and the layers by how
    // a line begins. The chain of && stops writing at the first error.
    bool ok = put(QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>"))
              && put(QStringLiteral("<svg xmlns:svg=\"http://www.w3.org/2000/svg\" "
                                    "xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\">"))
              && put(QStringLiteral("<printparams materialname=\"FE1100 (Standard)\" layerheight=\"%1\" "
                                    "volume=\"%2\" layercount=\"%3\" lightintensity=\"1\">")
                         .arg(number(values.layerheight), number(values.volume), QString::number(layerCount)))
              && put(QStringLiteral("<projectiontime attachlayer=\"%1\" buildinlayer=\"%2\" attachtime=\"%3\" "
                                    "basetime=\"%4\"/>")
                         .arg(QString::number(values.attachlayer), QString::number(values.buildinlayer),
                              number(values.attachtime), number(values.basetime)))
              && put(QStringLiteral("<projectionadjust x=\"100\" y=\"100\" />"))
              && put(QStringLiteral("</printparams>")) && put(QStringLiteral("<g id=\"background\">"))
              && put(QStringLiteral("</g>"));
    for (int k = 0; ok && k < layerCount; ++k) {
        if (!goOn(k))
            return true;
        const SliceLayer* layer = source(k);
        if (!layer)
            return false;
        // load() looks for a line starting with this tag and takes the next line starting with </g
        // as the layer's end, so nothing may stand before either of them.
        ok = put(QStringLiteral("<g id=\"layer-%1\" area=\"%2\">").arg(k).arg(number(layerArea(*layer))));
        for (const auto* set : {&layer->modelContours, &layer->supportContours, &layer->raftContours})
            for (const auto& group : groupContours(*set))
                ok = ok && put(pathLine(group));
        ok = ok && put(QStringLiteral("</g>"));
    }
    return ok && put(QStringLiteral("</svg>"));
}

// Writes the slice result of the main job. A cancelled save discards the output and returns 0, the
// same value as success.
int SvgxMesh::save(const QString& path)
{
    SliceFileOutput output(path);
    if (!output.open())
        return errWrite;
    QFile& out = output.file();
    // The port is needed for the print volume, which goes into the parameter block.
    LayerPreviewPort* painter = LayerPreviewPort::current();
    if (!painter) {
        qCWarning(ioLog).noquote() << "#!!!!Error LINE " << __LINE__ << " FILE " << __FILE__ << "  FUNC: "
                                   << "SvgxMesh::save";
        return errOpen;
    }
    // Values read once, so a save never sees the interface editing them.
    const CurrentMachinePara* machine = CurrentMachinePara::getInstance();
    Params values;
    values.layerheight = float(machine->layerHeight);
    values.volume = float(painter->printSummary().volume);
    values.attachlayer = machine->bottomLayerCount;
    // Only the machine type compared here brings its own transition layer count; all others get
    // the fixed 8.
    values.buildinlayer = machine->machineType.compare(QLatin1String("Flashforge Explorer Max"), Qt::CaseInsensitive) == 0
                              ? machine->transitionLayerCount
                              : 8;
    values.attachtime = float(machine->bottomLayerExposureTime);
    values.basetime = float(machine->normalExposureTime);

    SlicerJob* job = MeshLoaderProxy::getInstance()->mainSlicerJob;
    const int count = job->layerCount();
    // No view capture is kept with the slice result, so no preview is written.
    out.write(head(0));
    // Taken right after the first head, which only holds the place; this is the offset the second
    // head carries.
    const qint64 svgOffset = out.pos();
    const bool written = writeSvg(
        out, values, count, [job](int k) -> const SliceLayer* { return job->getLayer(k); },
        [this, count](int k) {
            setProgress(float(k) / float(std::max(count, 1)));
            return !cancelRequested;
        });
    // Goes back and overwrites the head with the real offset. The order of the conditions matters:
    // after a failed write nothing more is sought or written.
    const bool headWritten = written && out.seek(0) && out.write(head(qint32(svgOffset))) == headSize;
    // Asked before the write result, so that a cancelled save is not reported as an error.
    if (cancelRequested) {
        output.discard();
        return 0;
    }
    if (!headWritten)
        output.markFailed();
    return output.commit() ? 0 : errWrite;
}

// Saves a loaded file under another name, byte for byte. The source is opened a second time by
// name, so the position of the handle the preview reads from does not move.
int SvgxMesh::copy(const QString& path)
{
    SliceFileOutput output(path);
    if (!output.open())
        return errWrite;
    QFile& out = output.file();
    QFile source(file.fileName());
    if (!source.open(QIODevice::ReadOnly))
        return errOpen;
    const qint64 size = std::max<qint64>(1, source.size());
    bool ok = true;
    while (ok && !cancelRequested && !source.atEnd()) {
        // The loop has just seen that the source is not at its end, so an empty block means a read
        // error. A block written only in part fails the copy as well.
        const QByteArray block = source.read(maxLineBytes);
        ok = !block.isEmpty() && out.write(block) == block.size();
        setProgress(float(double(source.pos()) / double(size)));
    }
    if (cancelRequested || !ok) {
        output.discard();
        return cancelRequested ? 0 : errWrite;
    }
    return output.commit() ? 0 : errWrite;
}

// --- reading ------------------------------------------------------------------

QString SvgxMesh::parseParams(QIODevice& device, Params& p)
{
    // The caller's position is put back on every way out. An empty range is no error: it leaves
    // the parameters alone and returns an empty text.
    const qint64 back = device.pos();
    if (p.end <= p.start || !device.seek(p.start)) {
        device.seek(back);
        return QString();
    }
    const QString text = QString::fromLatin1(device.read(p.end - p.start));
    NumberFields values;
    // The count goes through a double and is then cast to int, so a count written as 120.0 is
    // taken as 120.
    const auto layerCount = [](const QString& value) -> std::optional<int> {
        if (const auto count = NumberText::toDouble(value))
            return saturatingCast<int>(*count);
        return std::nullopt;
    };
    for (QString line : text.split('\n')) {
        // "/>" has to go before ">": otherwise the slash would stay behind and basetime="3"/>
        // would yield the value 3/, which is not a number.
        line.remove('<').remove(QStringLiteral("/>")).remove('>');
        for (const QString& piece : line.split(' ')) {
            // Tag names and other pieces without exactly one equals sign are passed over.
            const QStringList pair = piece.split('=');
            if (pair.size() != 2)
                continue;
            const QString key = pair[0];
            const QString value = QString(pair[1]).remove('"');
            const auto real = [&] { return values.read<float>(key, value, NumberText::toFloat); };
            const auto whole = [&] { return values.read<int>(key, value, NumberText::toInt); };
            // Keys are matched without regard to the tag they stand in, and unknown keys are
            // ignored.
            if (key == QLatin1String("materialname")) p.materialname = value;
            else if (key == QLatin1String("layerheight")) p.layerheight = real();
            else if (key == QLatin1String("volume")) p.volume = real();
            else if (key == QLatin1String("layercount")) p.layercount = values.read<int>(key, value, layerCount);
            else if (key == QLatin1String("attachlayer")) p.attachlayer = whole();
            else if (key == QLatin1String("buildinlayer")) p.buildinlayer = whole();
            else if (key == QLatin1String("attachtime")) p.attachtime = real();
            else if (key == QLatin1String("basetime")) p.basetime = real();
            else if (key == QLatin1String("x")) p.x = real();
            else if (key == QLatin1String("y")) p.y = real();
        }
    }
    device.seek(back);
    return values.firstBad();
}

// Parses one layer's byte range, sets layer.index and appends its contours to out. Returns the
// complaint about a bad number, or an empty text. It moves the device for a while, so a shared
// file needs fileMutex held.
QString SvgxMesh::parseLayerPaths(LayerEntry& layer, QIODevice& device, std::vector<Polygon>& out)
{
    const qint64 back = device.pos();
    // Stays -1 unless the group line gives a number.
    layer.index = -1;
    if (layer.end <= layer.start || !device.seek(layer.start)) {
        device.seek(back);
        return QString();
    }
    const QString text = QString::fromLatin1(device.read(layer.end - layer.start));
    device.seek(back);
    NumberFields values;
    for (const QString& line : text.split('\n')) {
        if (line.startsWith(QLatin1String("<g "))) {
            // From <g id="layer-12" area="3.5"> the split leaves 12" area="3.5">, and the piece
            // before the first quote is 12.
            const QStringList parts = line.split(QStringLiteral("layer-"));
            if (parts.size() == 2) {
                const QStringList pieces = parts[1].split('"');
                if (pieces.size() > 2)
                    layer.index = values.read<int>(QStringLiteral("layer"), pieces[0], NumberText::toInt);
            }
            continue;
        }
        if (!line.startsWith(QLatin1String("<path")))
            continue;
        const int data = line.indexOf(QLatin1String("d=\""));
        if (data < 0)
            continue;
        // The search starts three characters on, past d=" itself, and so finds the closing quote
        // of the data.
        const int close = line.indexOf('"', data + 3);
        if (close < 0)
            continue;
        Polygon open;
        // Numbers come in pairs: haveX tells whether the next one is a y. "M 1 2 L 3 4 Z" gives
        // the points (1,2), (3,4), (1,2).
        bool isOpen = false, haveX = false;
        float x = 0.0f;
        for (const QString& token : line.mid(data + 3, close - data - 3).split(' ')) {
            if (token == QLatin1String("M")) {
                if (!isOpen) {
                    isOpen = true;
                    // The polygon still holds the points of the contour before it in the same
                    // path; without this they would run into the next one.
                    open.clear();
                    haveX = false;
                }
            } else if (token == QLatin1String("Z")) {
                if (!isOpen)
                    continue;
                // Repeats the first point so that walking from point to point also covers the
                // closing edge; a triangle comes out with four points.
                if (!open.empty())
                    open.push_back(open.front());
                out.push_back(open);
                isOpen = false;
            } else if (token.isEmpty() || token == QLatin1String("L")) {
                continue;
            } else if (!haveX) {
                x = values.read<float>(QStringLiteral("path"), token, NumberText::toFloat);
                haveX = true;
            } else {
                open.emplace_back(x, values.read<float>(QStringLiteral("path"), token, NumberText::toFloat));
                haveX = false;
            }
        }
        // A contour without Z is kept, but gets no closing edge.
        if (isOpen)
            out.push_back(open);
    }
    return values.firstBad();
}

// Notes only where each layer begins and ends, from the file's present position on. Index and
// height are filled in later by load(). A last layer without its closing line is left out.
bool SvgxMesh::indexLayers_()
{
    layers.clear();
    while (true) {
        const qint64 start = findLine(file, "<g id=\"layer");
        if (start < 0)
            return true;
        const qint64 endLine = findLine(file, "</g");
        if (endLine < 0)
            return true;
        LayerEntry entry;
        entry.start = start;
        entry.end = file.pos();
        layers.append(entry);
    }
}

int SvgxMesh::load(const QString& path, Model* target)
{
    // Owns a model made here until the load succeeds, so a refused or cancelled load frees it.
    std::unique_ptr<Model> created;
    Model* model = target;
    if (!model) {
        created.reset(new Model(path));
        model = created.get();
    }
    QMutexLocker lock(&fileMutex);
    if (file.isOpen())
        file.close();
    file.setFileName(path);
    // Size and signature are checked before the offset is read, so the four bytes at 24 are there.
    if (!file.open(QIODevice::ReadOnly) || file.size() < headSize || !file.read(6).startsWith("DLP-II")) {
        // The layers of an earlier file must not answer for this one.
        file.close();
        layers.clear();
        return errInvalid;
    }
    file.seek(24);
    const QByteArray offset = file.read(4);
    // The search for the parameter block starts where the head says the SVG text begins.
    file.seek(qFromLittleEndian<qint32>(offset.constData()));
    const qint64 blockStart = findLine(file, "<printparams");
    if (blockStart >= 0 && findLine(file, "</printparams") >= 0) {
        params.start = blockStart;
        // Just behind the closing tag's line, so the range covers the whole block.
        params.end = file.pos();
        const QString bad = parseParams(file, params);
        if (!bad.isEmpty())
            return refuseLoad_(bad);
    }
    indexLayers_();

    const float t = params.layerheight;
    for (int i = 0; i < layers.size(); ++i) {
        if (cancelRequested)
            break;
        setProgress(float(i) / float(layers.size()));
        std::vector<Polygon> polygons;
        const QString bad = parseLayerPaths(layers[i], file, polygons);
        if (!bad.isEmpty())
            return refuseLoad_(bad);
        const int index = layers[i].index;
        // The height is the layer's top: with layers of 0.1, index 3 reaches from 0.3 to 0.4.
        layers[i].height = (float(index) + 1) * t;
        const float z0 = float(index) * t, z1 = (float(index) + 1) * t;
        for (const Polygon& polygon : polygons) {
            // Starts at 1 because an edge needs two points; an empty or one-point contour adds no
            // triangles.
            for (size_t k = 1; k < polygon.size(); ++k) {
                const QVector2D& a = polygon[k - 1];
                const QVector2D& b = polygon[k];
                // Two triangles form the upright wall over the edge from a to b, sharing the
                // diagonal from a at z0 to b at z1. The corner order makes the wall of a
                // counterclockwise contour face outwards. Tops and bottoms of layers are not
                // built.
                model->_m_mesh.addTriangle(QVector3D(b, z1), QVector3D(a, z0), QVector3D(b, z0));
                model->_m_mesh.addTriangle(QVector3D(a, z1), QVector3D(a, z0), QVector3D(b, z1));
            }
        }
    }
    if (cancelRequested) {
        file.close();
        return 0;
    }
    fillPreviewSummary_(path);
    model->_m_mesh.finishBuilding();
    model->finishMeshUpdate(false, false);
    model->saveLoadedSize();
    // Hands the new model over to result; a target passed in stays the caller's.
    if (created)
        result = created.release();
    // The preview methods lock fileMutex themselves, so it must be free before the preview is
    // entered. The file stays open for them.
    lock.unlock();
    enterPreview(false);
    return 0;
}

// Drops the file and the layers already indexed, so the preview cannot show part of a refused
// file. Called with fileMutex held.
int SvgxMesh::refuseLoad_(const QString& why)
{
    file.close();
    layers.clear();
    return refuseNumber(why);
}

void SvgxMesh::fillPreviewSummary_(const QString& path) const
{
    LayerPreviewPort* painter = LayerPreviewPort::current();
    if (!painter)
        return;
    // A copy, so the edit below works on one fixed set of values.
    const Params p = params;
    painter->editPrintSummary([&](PrintSummary& s) {
        s.layerHeight = p.layerheight;
        s.volume = p.volume;
        s.totalLayer = p.layercount;
        s.currFileName = QFileInfo(path).fileName();
        s.previewSaveFilter = LayerPreviewPort::saveFilterForFile(path);
        s.printHeight = double(p.layercount) * double(p.layerheight);
        // The fields from here on are cleared, or the figures of an earlier print would stay
        // beside this file's own.
        s.normalExposureTime = s.bottomLayerExposureTime = s.printTimeSeconds = 0.0;
        s.normalLayerDropSpeed = s.normalLayerLiftHeight = s.zSlowUpDistance = s.normalLayerLiftSpeed = 0.0;
        s.weight = s.bottomLayerLiftHeight = s.bottomLayerLiftSpeed = s.bottomLightOffTime = s.lightOffTime = 0.0;
        s.bottomLayerCount = 0;
        s.priceValue = 0.0;
        s.priceUnit.clear();
        s.machineType.clear();
    });
}

// --- preview ------------------------------------------------------------------

std::vector<SvgxMesh::Polygon> SvgxMesh::layerPolygons_(int layer)
{
    std::vector<Polygon> polygons;
    // Held through the parsing too, since every reader moves the position of the same file.
    QMutexLocker lock(&fileMutex);
    if (layer < 0 || layer >= layers.size() || !file.isOpen())
        return polygons;
    // A copy, because the parser resets the index of the entry it is given.
    LayerEntry entry = layers[layer];
    // Every value here was a number: the load refuses a file where one is not.
    parseLayerPaths(entry, file, polygons);
    return polygons;
}

// Draws the outlines of a layer, not its filled areas. A layer out of range or a closed file gives
// a black image.
QImage SvgxMesh::drawLayer(int layer, bool mono)
{
    const CurrentMachinePara* machine = CurrentMachinePara::getInstance();
    const int resX = machine->resolutionX, resY = machine->resolutionY;
    const double width = machine->machineWidth, depth = machine->machineDepth;
    // At least one pixel each way, so that a painter can work on it even without a resolution.
    QImage image(std::max(resX, 1), std::max(resY, 1), QImage::Format_RGB32);
    image.fill(QColor(0, 0, 0));
    // pixelOf() divides by both sizes.
    if (width <= 0 || depth <= 0)
        return image;
    QPainter painter(&image);
    for (const Polygon& polygon : layerPolygons_(layer)) {
        // In colour, counterclockwise contours are green and all others red; in mono every line is
        // white.
        const QColor colour = mono ? QColor(255, 255, 255)
                                   : signedArea(polygon) > 0 ? QColor(0, 255, 0) : QColor(255, 0, 0);
        painter.setPen(colour);
        for (size_t k = 1; k < polygon.size(); ++k)
            painter.drawLine(pixelOf(polygon[k - 1], width, depth, resX, resY),
                             pixelOf(polygon[k], width, depth, resX, resY));
    }
    return image;
}

void SvgxMesh::paintPreviewImage(float height, int& layer)
{
    // Rounds up: height 0.12 with layers of 0.05 gives 2.4 and so 3. Without a layer height the
    // answer is 0 instead of a division by zero. The caller gets the number back through layer.
    layer = params.layerheight > 0 ? saturatingCast<int>(std::ceil(height / params.layerheight)) : 0;
    paintPreviewImageNr(layer);
}

void SvgxMesh::paintPreviewImageNr(int layer)
{
    LayerPreviewPort* painter = LayerPreviewPort::current();
    if (!painter)
        return;
    const CurrentMachinePara* machine = CurrentMachinePara::getInstance();
    // The port's image is set up anew only when its size or pixel aspect does not fit this
    // machine.
    if (painter->layerImageWidth != machine->resolutionX || painter->layerImageHeight != machine->resolutionY
        || painter->layerImage.isNull() || painter->pixelAspect != 1.0)
        painter->setLayerImageSize(machine->resolutionX, machine->resolutionY, 1.0f);
    painter->layerImage = drawLayer(layer, false);
    painter->repaintLayer();
}

void SvgxMesh::paintPreviewLayerCnt(int& count)
{
    QMutexLocker lock(&fileMutex);
    count = layers.size();
}

void SvgxMesh::paintPreviewGetIndexHeight(int index, float& height)
{
    QMutexLocker lock(&fileMutex);
    // An index above the top answers with the last layer's height; a negative one or an empty
    // table with 0.
    if (index < 0 || layers.isEmpty())
        height = 0.0f;
    else
        height = layers[std::min(index, layers.size() - 1)].height;
}

// The first layer whose height is not below h; the last one above the top.
void SvgxMesh::paintPreviewGetHeightIndex(float height, int& layer)
{
    QMutexLocker lock(&fileMutex);
    // The binary search needs heights that rise through the table, as they do when the file lists
    // its layers in ascending order.
    const auto found = std::lower_bound(layers.begin(), layers.end(), height,
                                        [](const LayerEntry& entry, float h) { return entry.height < h; });
    // With tops at 0.05, 0.10 and 0.15, height 0.12 gives 2, and 0.9 finds the end, 3, cut back to
    // 2. The outer max comes last so that an empty table gives 0, not -1.
    layer = std::max(0, std::min(int(found - layers.begin()), layers.size() - 1));
}

void SvgxMesh::getLayerImageDataSlot(int layer, QVector<unsigned char>& data)
{
    int count = 0;
    // The count is fetched under the lock, which is free again before drawLayer() takes it. On an
    // early return data is left as it was.
    paintPreviewLayerCnt(count);
    if (!LayerPreviewPort::current() || layer < 0 || layer >= count)
        return;
    LayerLineImage::toMonoBytes(drawLayer(layer, true), data);
}

// The same resolution that drawLayer() uses, whatever file is loaded.
void SvgxMesh::getLayerImageSizeSlot(QSize& size)
{
    const CurrentMachinePara* machine = CurrentMachinePara::getInstance();
    size = QSize(machine->resolutionX, machine->resolutionY);
}
