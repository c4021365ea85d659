#include "picture/PictureLayerListModel.h"

#include "picture/FontGlyphPath.h"
#include "picture/PictureLayer.h"
#include "picture/PictureLayerPainter.h"
#include "settings/ConfigSet.h"
#include "settings/CurrentMachinePara.h"

#include <QBuffer>

namespace {

constexpr double kWideAspect = 1.7777777777777777;
constexpr int kFullWidth = 1920;
constexpr int kFullHeight = 1080;

} // namespace

const QColor PictureLayerListModel::colorTable_[12] = {
    QColor("#000000"), QColor("#aa0000"), QColor("#005500"), QColor("#aa5500"),
    QColor("#00aa00"), QColor("#aaaa00"), QColor("#00ff00"), QColor("#aaff00"),
    QColor("#00007f"), QColor("#aa007f"), QColor("#00557f"), QColor("#aa557f"),
};

PictureLayerListModel* PictureLayerListModel::getInstance()
{
    static PictureLayerListModel* instance = new PictureLayerListModel();
    return instance;
}

PictureLayerListModel::PictureLayerListModel(QObject* parent) : QAbstractListModel(parent)
{
    pixelSize = int(ConfigSet::getInstance()->getDefaultGlobalConfParaR(QStringLiteral("tagTextFont"), 20.0));
    updatePainterSize();
    CurrentMachinePara* machine = CurrentMachinePara::getInstance();
    connect(machine, &CurrentMachinePara::machineDepth_Notify, this, &PictureLayerListModel::updatePainterSize);
    connect(machine, &CurrentMachinePara::machineWidth_Notify, this, &PictureLayerListModel::updatePainterSize);
    connect(this, &PictureLayerListModel::imageConvertThreshold_Notify, this,
            &PictureLayerListModel::updateBase64ImageSlot);
    connect(this, &PictureLayerListModel::imageConvertHeight_Notify, this,
            &PictureLayerListModel::updateBase64ImageSlot);
    connect(this, &PictureLayerListModel::imageFilePath_Notify, this, &PictureLayerListModel::updateBase64ImageSlot);
}

PictureLayerListModel::~PictureLayerListModel()
{
    qDeleteAll(layers);
}

int PictureLayerListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : layers.size();
}

QVariant PictureLayerListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !holdsIndex_(index.row()))
        return QVariant();
    const PictureLayer* layer = layers.at(index.row());
    switch (role) {
    case NameRole:
        return layer->name;
    case LayerVisibleRole:
        return layer->visible;
    case LayerColorRole:
        return layer->color;
    default:
        return QVariant();
    }
}

QHash<int, QByteArray> PictureLayerListModel::roleNames() const
{
    return {{NameRole, "name"}, {LayerVisibleRole, "layerVisible"}, {LayerColorRole, "layerColor"}};
}

QSize PictureLayerListModel::paintSizeFor(double plateWidth, double plateDepth)
{
    if (plateWidth <= 0.0 || plateDepth <= 0.0)
        return QSize(kFullWidth, kFullHeight);
    if (plateWidth / plateDepth > kWideAspect)
        return QSize(kFullWidth, int(plateDepth * kFullWidth / plateWidth));
    return QSize(int(plateWidth * kFullHeight / plateDepth), kFullHeight);
}

void PictureLayerListModel::updatePainterSize()
{
    const CurrentMachinePara* machine = CurrentMachinePara::getInstance();
    const QSize size = paintSizeFor(machine->machineWidth, machine->machineDepth);
    paintWidth = size.width();
    paintHeight = size.height();
    emit dataChanged();
}

PictureLayer* PictureLayerListModel::currLayer()
{
    if (currentLayerIndex >= layers.size())
        currentLayerIndex = layers.size() - 1;
    // An index written below -1 would never reach a layer; treat it as none.
    if (currentLayerIndex < 0) {
        currentLayerIndex = -1;
        addNewLayer();
    }
    return layers.at(currentLayerIndex);
}

void PictureLayerListModel::addNewLayer()
{
    PictureLayer* layer = new PictureLayer();
    if (holdsIndex_(currentLayerIndex)) {
        const PictureLayer* current = layers.at(currentLayerIndex);
        layer->z = current->z + current->height;
        layers.insert(currentLayerIndex + 1, layer);
    } else {
        layers.append(layer);
    }
    if (currentLayerIndex < layers.size() - 1)
        ++currentLayerIndex;
    layer->name = QStringLiteral("layer %1").arg(layers.size());
    layer->color = colorTable_[std::max(currentLayerIndex, 0) % 12];
    set_currentLayerIndex(currentLayerIndex);
    beginResetModel();
    endResetModel();
    emit currentLayerIndex_Notify();
}

void PictureLayerListModel::set_currentLayerIndex(int index)
{
    currentLayerIndex = index;
    if (holdsIndex_(index)) {
        currentLayer = layers.at(index);
        color = currentLayer->color;
    } else {
        currentLayer = nullptr;
    }
    emit currentLayerIndex_Notify();
    emit layerZ_Notify();
    emit layerHeight_Notify();
    emit layerOffset_Notify();
}

void PictureLayerListModel::clear()
{
    // The editor must not keep pointing at the items about to go.
    if (PictureLayerPainter* editor = PictureLayerPainter::getInstance())
        editor->dropReferences();
    beginResetModel();
    qDeleteAll(layers);
    layers.clear();
    currentLayer = nullptr;
    endResetModel();
}

void PictureLayerListModel::addToCurrentLayer(const QList<PictureItem*>& items)
{
    currLayer()->items.append(items);
    emit dataChanged();
}

std::vector<QPointF> PictureLayerListModel::visiblePathPoints() const
{
    std::vector<QPointF> points;
    for (const PictureLayer* layer : layers) {
        if (!layer->visible)
            continue;
        for (const PictureItem* item : layer->items) {
            if (!PictureItem::carriesPath(item->kind))
                continue;
            for (const PathNode& node : item->nodes)
                points.push_back(node.type == PathNode::moveTo ? node.start : node.end);
        }
    }
    return points;
}

void PictureLayerListModel::setImageConvertThreshold(int value)
{
    imageConvertThreshold = value;
    emit imageConvertThreshold_Notify();
}

void PictureLayerListModel::setImageConvertHeight(double value)
{
    imageConvertHeight = value;
    emit imageConvertHeight_Notify();
}

void PictureLayerListModel::setImportImage(const QImage& image, const QString& path)
{
    importImage = image;
    imageFilePath = path;
    emit imageFilePath_Notify();
    emit dataChanged();
}

QImage PictureLayerListModel::thresholdPreview(const QImage& picture, int height, int threshold)
{
    const QImage scaled =
        picture.scaledToHeight(std::max(height, 1), Qt::SmoothTransformation).convertToFormat(QImage::Format_ARGB32);
    QImage preview(scaled.size(), QImage::Format_ARGB32);
    preview.fill(QColor(0, 0, 0, 0));
    for (int y = 0; y < scaled.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(scaled.constScanLine(y));
        QRgb* out = reinterpret_cast<QRgb*>(preview.scanLine(y));
        for (int x = 0; x < scaled.width(); ++x) {
            const int grey = (11 * qRed(row[x]) + 16 * qGreen(row[x]) + 5 * qBlue(row[x])) >> 5;
            if (grey > threshold)
                out[x] = qRgba(0, 0, 0, 255);
        }
    }
    return preview;
}

void PictureLayerListModel::updateBase64ImageSlot()
{
    if (importImage.isNull()) {
        importImageBase.clear();
        emit importImageBase_Notify();
        return;
    }
    const double depth = CurrentMachinePara::getInstance()->machineDepth;
    // A plate without depth has no scale: the picture keeps its height in pixels.
    const int height = depth > 0.0 ? int(imageConvertHeight * (paintHeight / depth)) : importImage.height();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    thresholdPreview(importImage, height, imageConvertThreshold).save(&buffer, "PNG");
    importImageBase = QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
    emit importImageBase_Notify();
}

namespace {

const char* const kKindNames[] = {"none", "line", "polygon", nullptr, "arrow", "text", "rectangle", "ellipse", "image",
                                  "bezier"};

} // namespace

int PictureLayerListModel::kindOfName(const QString& name)
{
    for (int kind = 0; kind < int(sizeof kKindNames / sizeof *kKindNames); ++kind)
        if (kKindNames[kind] && name == QLatin1String(kKindNames[kind]))
            return kind;
    return -1;
}

QString PictureLayerListModel::nameOfKind(int kind)
{
    if (kind < 0 || kind >= int(sizeof kKindNames / sizeof *kKindNames) || !kKindNames[kind])
        return QStringLiteral("none");
    return QString::fromLatin1(kKindNames[kind]);
}

void PictureLayerListModel::switchDrawTool(const QString& tool)
{
    if (tool == QLatin1String("select"))
        toolMode = 0;
    else if (tool == QLatin1String("draw_shape"))
        toolMode = 1;
    else if (tool == QLatin1String("text"))
        toolMode = 2;
    drawTool = tool;
    polygonOpen = false;
    selectDrawType = nameOfKind(0);
    emit dataChanged();
}

void PictureLayerListModel::switchDrawType(const QString& type)
{
    drawType = std::max(kindOfName(type), 0);
    polygonOpen = false;
}

void PictureLayerListModel::setCurrCursorPosInfo(const QString& value)
{
    currCursorPosInfo = value;
    emit currCursorPosInfo_Notify();
}

void PictureLayerListModel::setImageOffsetX(float value)
{
    imageOffsetX = value;
    emit imageOffsetX_Notify();
}

void PictureLayerListModel::setImageOffsetY(float value)
{
    imageOffsetY = value;
    emit imageOffsetY_Notify();
}

void PictureLayerListModel::drawText(const QString& text)
{
    PictureLayer* layer = currLayer();
    FontGlyphPath::getInstance()->drawText(text, layer->items, textPos, pixelSize);
    // Text takes the drawing colour, as does everything on its layer.
    layer->color = color;
    for (PictureItem* item : layer->items)
        item->color = color;
    emit dataChanged();
}
