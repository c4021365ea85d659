/*
 * Keeps the designer's list of layers and carries out what the panel and the editor ask of it.
 * Drawing and adding go through currLayer, which creates a layer when none can be used, while the
 * layer settings work on the cached currentLayer and do nothing without one. set_currentLayerIndex
 * keeps the index, that cached pointer, the drawing colour and the preview height in step.
 * Selection edits take the picked items from the editor, transform them or build new paths from
 * them, and then recompute the size and position fields. Before layers are deleted, the editor and
 * the text entry drop their pointers into them.
 */
#include "picture/PictureLayerListModel.h"

#include "geometry/ConvexHull2D.h"
#include "geometry/PolygonOffsetter.h"
#include "picture/DynGenerateAddTagItemListModel.h"
#include "picture/FontGlyphPath.h"
#include "picture/PictureItemConversions.h"
#include "picture/PictureLayer.h"
#include "picture/PictureLayerPainter.h"
#include "picture/PictureLog.h"
#include "settings/ConfigSet.h"
#include "settings/CurrentMachinePara.h"

#include <QBuffer>

#include <cmath>

namespace {

constexpr double kWideAspect = 1.7777777777777777;
constexpr int kFullWidth = 1920;
constexpr int kFullHeight = 1080;
// Start value for the minimum and, negated, the maximum in updateSelectionGeometry; if no item
// contributes, left stays greater than right, which marks an empty union.
constexpr float kNoExtent = 1000000.0f;

} // namespace

// addNewLayer picks from this by layer index modulo 12, so a change in the number of colours has
// to be made there as well.
const QColor PictureLayerListModel::colorTable_[12] = {
    QColor("#000000"), QColor("#aa0000"), QColor("#005500"), QColor("#aa5500"),
    QColor("#00aa00"), QColor("#aaaa00"), QColor("#00ff00"), QColor("#aaff00"),
    QColor("#00007f"), QColor("#aa007f"), QColor("#00557f"), QColor("#aa557f"),
};

PictureLayerListModel* PictureLayerListModel::getInstance()
{
    // Created on the first call and kept until the process ends; nothing here deletes it.
    static PictureLayerListModel* instance = new PictureLayerListModel();
    return instance;
}

PictureLayerListModel::PictureLayerListModel(QObject* parent) : QAbstractListModel(parent)
{
    pixelSize = int(ConfigSet::getInstance()->getGlobalConfParaR(QStringLiteral("tagTextFont"), 20.0));
    // Runs once by hand, because the connections below only report later changes of the plate.
    updatePainterSize();
    CurrentMachinePara* machine = CurrentMachinePara::getInstance();
    connect(machine, &CurrentMachinePara::machineDepth_Notify, this, &PictureLayerListModel::updatePainterSize);
    connect(machine, &CurrentMachinePara::machineWidth_Notify, this, &PictureLayerListModel::updatePainterSize);
    // The threshold, the height and the picture's path all lead to the same slot, so the setters
    // only store a value and emit; the preview is rebuilt from there.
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
    // The list is flat: a valid parent is a layer, and layers have no child rows.
    return parent.isValid() ? 0 : layers.size();
}

QVariant PictureLayerListModel::data(const QModelIndex& index, int role) const
{
    // The row is checked against the list as well, since a valid index may have been made before
    // layers were removed.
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
    // A plate without a usable size would divide by zero below, so it gets the full area.
    if (plateWidth <= 0.0 || plateDepth <= 0.0)
        return QSize(kFullWidth, kFullHeight);
    // The wider side is fixed and the other follows the plate. A 300 x 150 plate has ratio 2,
    // above 16:9, and gives 1920 x 960; a 200 x 200 plate falls through and gives 1080 x 1080.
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
    // The new size is stored before the editor is told to update its mapping. There may be no
    // editor yet, for instance while the model is being constructed.
    if (PictureLayerPainter* editor = PictureLayerPainter::getInstance())
        editor->updateMmMapping();
    // This is the signal without arguments declared in this class; it hides the one of
    // QAbstractItemModel that carries an index range.
    emit dataChanged();
}

PictureLayer* PictureLayerListModel::currLayer()
{
    // An index past the end falls back to the last layer: 5 with three layers becomes 2. With an
    // empty list it becomes -1, which leads on to addNewLayer.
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
    // The new layer goes directly above the current one and starts where that one ends: above a
    // layer with z 1 and height 3 it gets z 4. Without a current layer it is appended and keeps z
    // 0.
    if (holdsIndex_(currentLayerIndex)) {
        const PictureLayer* current = layers.at(currentLayerIndex);
        layer->z = current->z + current->height;
        layers.insert(currentLayerIndex + 1, layer);
    } else {
        layers.append(layer);
    }
    // Moves on to the inserted layer. In an empty document the index goes from -1 to 0; with layer
    // 0 of one current, the list grows to two and the index becomes 1.
    if (currentLayerIndex < layers.size() - 1)
        ++currentLayerIndex;
    // The number is the count of layers after the insertion, not the layer's position in the list.
    layer->name = QStringLiteral("layer %1").arg(layers.size());
    // The thirteenth index, 12, starts again at the first colour. The colour must be on the layer
    // before the next call, which copies it into the drawing colour.
    layer->color = colorTable_[std::max(currentLayerIndex, 0) % 12];
    set_currentLayerIndex(currentLayerIndex);
    beginResetModel();
    endResetModel();
    emit currentLayerIndex_Notify();
}

void PictureLayerListModel::deleteCurrLayer()
{
    if (!holdsIndex_(currentLayerIndex))
        return;
    // The editor and the text entry must not keep pointing at its items.
    if (PictureLayerPainter* editor = PictureLayerPainter::getInstance())
        editor->dropReferences();
    forgetTextObject();
    beginResetModel();
    // Cleared before the delete, so that nothing run by the end of the reset can reach the freed
    // layer through it.
    currentLayer = nullptr;
    delete layers.takeAt(currentLayerIndex);
    endResetModel();
    // The layers above have moved down by one, so the same index now names the next higher layer.
    // Deleting row 1 of three keeps index 1, the former row 2; deleting row 2 gives index 1. After
    // the last layer the index is -1.
    int index = currentLayerIndex;
    if (index >= layers.size())
        index = layers.size() - 1;
    set_currentLayerIndex(index);
    emit dataChanged();
    emit currentLayerIndex_Notify();
}

void PictureLayerListModel::setLayerName(int index, const QString& name)
{
    if (!holdsIndex_(index))
        return;
    // A full reset makes attached views read the name again, at the price of dropping their
    // per-row state.
    beginResetModel();
    layers.at(index)->name = name;
    endResetModel();
}

void PictureLayerListModel::setLayerVisible(int index, bool visible)
{
    if (!holdsIndex_(index))
        return;
    layers.at(index)->visible = visible;
    emit dataChanged();
}

void PictureLayerListModel::setLayerColor(const QColor& colour)
{
    // Without a current layer the drawing colour stays as it was, too.
    if (!currentLayer)
        return;
    beginResetModel();
    currentLayer->setColorAll(colour);
    endResetModel();
    color = colour;
    emit dataChanged();
}

double PictureLayerListModel::getLayerZ() const
{
    return currentLayer ? currentLayer->z : 0.0;
}

void PictureLayerListModel::setLayerZ(double value)
{
    if (!currentLayer)
        return;
    currentLayer->z = value;
    // The panel's field shows what was stored.
    emit layerZ_Notify();
}

double PictureLayerListModel::getLayerHeight() const
{
    return currentLayer ? currentLayer->height : 0.0;
}

void PictureLayerListModel::set_layerHeight(double value)
{
    if (!currentLayer)
        return;
    currentLayer->height = value;
    // The preview value is a copy, so it has to be published again whenever the height changes.
    publishPreviewLayerHeight_();
    // The constructor of PictureLayer reads this key, which is how the next new layer gets the
    // same height.
    ConfigSet::getInstance()->setGlobalConfParaR(QStringLiteral("tagLayerHeight"), value);
    emit layerHeight_Notify();
}

double PictureLayerListModel::getLayerOffset() const
{
    return currentLayer ? currentLayer->offset : 0.0;
}

void PictureLayerListModel::setLayerOffset(double value)
{
    if (!currentLayer)
        return;
    currentLayer->offset = value;
    // The panel's field shows what was stored.
    emit layerOffset_Notify();
}

void PictureLayerListModel::publishPreviewLayerHeight_()
{
    // The render thread reads this number and never the layer itself, so a layer can be deleted
    // without a lock. The release store pairs with the acquire load in previewLayerHeight.
    previewLayerHeight_.store(currentLayer ? float(currentLayer->height) : 0.0f, std::memory_order_release);
}

// Writing currentLayerIndex directly would leave the cached layer, the drawing colour and the
// preview height behind. An index outside the list is stored as given; it means no current layer
// and leaves the drawing colour alone.
void PictureLayerListModel::set_currentLayerIndex(int index)
{
    currentLayerIndex = index;
    if (holdsIndex_(index)) {
        currentLayer = layers.at(index);
        color = currentLayer->color;
    } else {
        currentLayer = nullptr;
    }
    publishPreviewLayerHeight_();
    // Sent even if the number is the same, because after a deletion the same index can stand for
    // another layer with other values.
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
    forgetTextObject();
    beginResetModel();
    currentLayer = nullptr;
    // With currentLayer already null this publishes 0, before the layers are freed.
    publishPreviewLayerHeight_();
    qDeleteAll(layers);
    layers.clear();
    endResetModel();
}

void PictureLayerListModel::addToCurrentLayer(const QList<PictureItem*>& items)
{
    // The layer takes ownership: its destructor deletes the items, so the caller must not. In an
    // empty document this call also creates the first layer.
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
            // A move node gives its start and any other node its end, so a move followed by two
            // lines yields three points. Curves are not flattened here; only their end points are
            // taken.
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
    // The picture has to be stored before the path is announced, because the connected slot reads
    // importImage to build the preview.
    importImage = image;
    imageFilePath = path;
    emit imageFilePath_Notify();
    emit dataChanged();
}

// The width follows the picture's proportions, and a height of 0 or less counts as 1. A 200 x 100
// picture at height 50 becomes 100 x 50.
QImage PictureLayerListModel::scaledPicture(const QImage& picture, int height)
{
    // Smooth scaling premultiplies, which turns a fully transparent pixel
    // black whatever colour it hid; a picture already at the height would
    // keep that colour and trace its transparent background as a shape.
    return picture.convertToFormat(QImage::Format_ARGB32_Premultiplied)
        .scaledToHeight(std::max(height, 1), Qt::SmoothTransformation);
}

QImage PictureLayerListModel::thresholdPreview(const QImage& picture, int height, int threshold)
{
    // Back to plain ARGB, so that the channels compared below are no longer multiplied by alpha.
    // Fully transparent pixels are black by now and stay below any threshold from 0 up.
    const QImage scaled = scaledPicture(picture, height).convertToFormat(QImage::Format_ARGB32);
    QImage preview(scaled.size(), QImage::Format_ARGB32);
    // A new QImage has undefined pixels, and the loop writes only the light ones.
    preview.fill(QColor(0, 0, 0, 0));
    for (int y = 0; y < scaled.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(scaled.constScanLine(y));
        QRgb* out = reinterpret_cast<QRgb*>(preview.scanLine(y));
        for (int x = 0; x < scaled.width(); ++x) {
            // The weights add up to 32, so the shift by 5 divides by their sum and white stays
            // 255. Pure red gives 87 and pure green 127, so at threshold 127 both stay
            // transparent, because the comparison is strict.
            const int grey = (11 * qRed(row[x]) + 16 * qGreen(row[x]) + 5 * qBlue(row[x])) >> 5;
            if (grey > threshold)
                out[x] = qRgba(0, 0, 0, 255);
        }
    }
    return preview;
}

void PictureLayerListModel::updateBase64ImageSlot()
{
    // Without a picture the preview becomes empty and is still announced, so that an old one
    // disappears from the panel.
    if (importImage.isNull()) {
        importImageBase.clear();
        emit importImageBase_Notify();
        return;
    }
    // The plate's depth corresponds to the paint height. At 1080 pixels for 270 mm there are 4
    // pixels per millimetre, and a height of 30 mm becomes 120 pixels; fractions are cut off.
    const double depth = CurrentMachinePara::getInstance()->machineDepth;
    // A plate without depth has no scale: the picture keeps its height in pixels.
    const int height = depth > 0.0 ? int(imageConvertHeight * (paintHeight / depth)) : importImage.height();
    // The image is encoded in memory, as PNG because the transparent pixels must survive.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    thresholdPreview(importImage, height, imageConvertThreshold).save(&buffer, "PNG");
    importImageBase = QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
    emit importImageBase_Notify();
}

namespace {

// The position in this table is the item kind's number, so the order must match the kinds of
// PictureItem. The null entry is a kind without a name, which both lookups below have to skip.
const char* const kKindNames[] = {"none", "line", "polygon", nullptr, "arrow", "text", "rectangle", "ellipse", "image",
                                  "bezier"};

} // namespace

// The name "none" gives 0, while an unknown name gives -1, so a caller can tell them apart.
int PictureLayerListModel::kindOfName(const QString& name)
{
    for (int kind = 0; kind < int(sizeof kKindNames / sizeof *kKindNames); ++kind)
        if (kKindNames[kind] && name == QLatin1String(kKindNames[kind]))
            return kind;
    return -1;
}

QString PictureLayerListModel::nameOfKind(int kind)
{
    // Numbers outside the table and the unnamed kind are all reported as "none", so the result can
    // be shown without a check.
    if (kind < 0 || kind >= int(sizeof kKindNames / sizeof *kKindNames) || !kKindNames[kind])
        return QStringLiteral("none");
    return QString::fromLatin1(kKindNames[kind]);
}

void PictureLayerListModel::switchDrawTool(const QString& tool)
{
    // An unknown name leaves toolMode as it was, but it is still stored as drawTool and still ends
    // text entry and an open polygon.
    if (tool == QLatin1String("select"))
        toolMode = 0;
    else if (tool == QLatin1String("draw_shape"))
        toolMode = 1;
    else if (tool == QLatin1String("text"))
        toolMode = 2;
    drawTool = tool;
    setDrawTextAppending(false);
    polygonOpen = false;
    selectDrawType = nameOfKind(0);
    emit selectDrawType_Notify();
    emit drawTool_Notify();
    emit dataChanged();
}

void PictureLayerListModel::switchDrawType(const QString& type)
{
    // The -1 for an unknown name is raised to 0 here, so drawType is always an index of the name
    // table.
    drawType = std::max(kindOfName(type), 0);
    setDrawTextAppending(false);
    polygonOpen = false;
}

void PictureLayerListModel::setIsGenerateModelInPlatform(bool value)
{
    isGenerateModelInPlatform = value;
    emit isGenerateModelInPlatform_Notify();
}

void PictureLayerListModel::setSelectDrawType(const QString& name)
{
    selectDrawType = name;
    emit selectDrawType_Notify();
}

void PictureLayerListModel::setFontWeight(int value)
{
    fontWeight = value;
    emit fontWeight_Notify();
}

void PictureLayerListModel::allCleanFunction()
{
    if (PictureLayerPainter* editor = PictureLayerPainter::getInstance())
        editor->allCleanFunction();
}

void PictureLayerListModel::sendSelectCleanFunction()
{
    if (PictureLayerPainter* editor = PictureLayerPainter::getInstance())
        editor->sendSelectCleanFunction();
}

void PictureLayerListModel::applyAllLayer()
{
    if (PictureLayerPainter* editor = PictureLayerPainter::getInstance())
        editor->applyAllLayer();
}

void PictureLayerListModel::setCurrCursorPosInfo(const QString& value)
{
    currCursorPosInfo = value;
    emit currCursorPosInfo_Notify();
}

// Shares the signal of the font size, so bindings to pixelSize are evaluated again after a zoom
// although the number itself is unchanged.
void PictureLayerListModel::setScaleRatio(double ratio)
{
    scaleRatio = ratio;
    emit pixelSize_Notify();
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
    // Must come before the items are counted, because taking out the earlier outlines shortens the
    // list.
    if (drawTextAppending)
        removeTextObjectOutlines_(layer);
    // Marks where the new outlines begin; this relies on them being appended at the end. If two
    // items remain and the text adds four, mid(2) returns exactly those four.
    const int before = layer->items.size();
    FontGlyphPath::getInstance()->drawText(text, layer->items, textPos, pixelSize);
    if (drawTextAppending) {
        // Remembered only during text entry, so that the next call can replace these outlines. The
        // layer still owns them; this is a second list of the same pointers.
        textObjectLayer_ = layer;
        textObjectItems_ = layer->items.mid(before);
    }
    // Text takes the drawing colour, as does everything on its layer.
    layer->color = color;
    for (PictureItem* item : layer->items)
        item->color = color;
    emit dataChanged();
}

// Only outlines still held by their layer are taken out: anything the
// editor deleted since is no longer in the list.
void PictureLayerListModel::removeTextObjectOutlines_(PictureLayer* layer)
{
    // The remembered layer is only compared, not followed, until the list confirms that it still
    // exists. If the text now goes to another layer, the earlier outlines stay where they are.
    if (textObjectLayer_ == layer && layers.contains(layer)) {
        bool removed = false;
        // The item is deleted only if the layer's list gave it up; a pointer no longer found there
        // may already be freed and must not be touched.
        for (PictureItem* item : qAsConst(textObjectItems_))
            if (layer->items.removeOne(item)) {
                delete item;
                removed = true;
            }
        // The editor may have picked some of them.
        if (removed)
            if (PictureLayerPainter* editor = PictureLayerPainter::getInstance())
                editor->dropReferences();
    }
    // Done in either case, since the remembered pointers may just have been deleted.
    forgetTextObject();
}

void PictureLayerListModel::forgetTextObject()
{
    textObjectLayer_ = nullptr;
    textObjectItems_.clear();
}

void PictureLayerListModel::setXPosition(int value)
{
    xPosition = value;
    emit xPosition_Notify();
}

void PictureLayerListModel::setYPosition(int value)
{
    yPosition = value;
    emit yPosition_Notify();
}

void PictureLayerListModel::set_pixelSize(int value)
{
    pixelSize = value;
    ConfigSet::getInstance()->setGlobalConfParaF(QStringLiteral("tagTextFont"), float(value));
    emit pixelSize_Notify();
}

void PictureLayerListModel::setDrawTextAppending(bool value)
{
    drawTextAppending = value;
    // Ending the entry leaves the outlines in their layer and only cuts the link to them, so the
    // next text is added beside them instead of replacing them.
    if (!value)
        forgetTextObject();
    emit drawTextAppending_Notify();
}

void PictureLayerListModel::nextTextObjectName()
{
    // Counts through the whole run of the program, starting with "0", and is not reset when the
    // document is cleared.
    static int counter = 0;
    textObjectName = QString::number(counter);
    // Without this the first text of the new object would replace the outlines of the previous
    // one.
    forgetTextObject();
    emit textObjectName_Notify();
    ++counter;
}

void PictureLayerListModel::drawTextWithID(int id, const QString& text)
{
    PictureLayer* layer = currLayer();
    FontGlyphPath* glyphs = FontGlyphPath::getInstance();
    QList<PictureItem*> outlines;
    // The outlines go into a list of their own rather than into the layer's items. The size comes
    // from the glyph object, not from this model's pixelSize, which drawText uses.
    glyphs->drawText(text, outlines, textPos, glyphs->pixelSize);
    // The tag's outlines show in the drawing colour like the layer's items.
    for (PictureItem* item : qAsConst(outlines))
        item->color = color;
    // The old outlines are freed before insert overwrites the list that holds their pointers. An
    // id not seen before gives an empty list, and nothing is deleted.
    qDeleteAll(layer->textItems.value(id));
    layer->textItems.insert(id, outlines);
    // Covers the layer and its items but not textItems, which is why the outlines were coloured
    // separately above.
    layer->setColorAll(color);
    emit dataChanged();
}

// Returned as a plain QObject, so the header does not need the concrete type.
QObject* PictureLayerListModel::getTextTags() const
{
    return DynGenerateAddTagItemListModel::getInstance();
}

QObject* PictureLayerListModel::getTextFont() const
{
    return FontGlyphPath::getInstance();
}

void PictureLayerListModel::storeItemSizeX(double value)
{
    itemSizeX = value;
    emit itemSizeX_Notify();
}

void PictureLayerListModel::storeItemSizeY(double value)
{
    itemSizeY = value;
    emit itemSizeY_Notify();
}

void PictureLayerListModel::storeItemSizeX_mm(double value)
{
    itemSizeX_mm = value;
    emit itemSizeX_mm_Notify();
}

void PictureLayerListModel::storeItemSizeY_mm(double value)
{
    itemSizeY_mm = value;
    emit itemSizeY_mm_Notify();
}

void PictureLayerListModel::storeItemPosX(double value)
{
    itemPosX = value;
    emit itemPosX_Notify();
}

void PictureLayerListModel::storeItemPosY(double value)
{
    itemPosY = value;
    emit itemPosY_Notify();
}

// Walks the layers instead of the selection, so the result follows the drawing order. A selected
// pointer that no layer holds is left out without being followed. Hidden layers are included.
QList<PictureItem*> PictureLayerListModel::selectedInOrder_(const PictureLayerPainter& editor) const
{
    QList<PictureItem*> selected;
    for (const PictureLayer* layer : layers)
        for (PictureItem* item : layer->items)
            if (editor.selectedItems.contains(item))
                selected.append(item);
    return selected;
}

void PictureLayerListModel::updateSelectionGeometry()
{
    const PictureLayerPainter* editor = PictureLayerPainter::getInstance();
    float left = kNoExtent, top = kNoExtent, right = -kNoExtent, bottom = -kNoExtent;
    if (editor) {
        for (const PictureItem* item : selectedInOrder_(*editor)) {
            // Items without extent (lines, texts) would turn the union inside out.
            if (item->bounds.left() > item->bounds.right())
                continue;
            left = std::min(left, float(item->bounds.left()));
            top = std::min(top, float(item->bounds.top()));
            right = std::max(right, float(item->bounds.right()));
            bottom = std::max(bottom, float(item->bounds.bottom()));
        }
    }
    // True when there is no editor, no selection, or nothing selected that has an extent. The
    // other branch can therefore use editor without a check.
    if (left > right) {
        itemSizeX = itemSizeY = itemPosX = itemPosY = itemSizeX_mm = itemSizeY_mm = 0.0;
    } else {
        // The union counts, not the single items: bounds from 10 to 30 and from 50 to 90 give a
        // size of 80 and a centre of 50.
        itemSizeX = double(right - left);
        itemSizeY = double(bottom - top);
        itemPosX = double(left + right) * 0.5;
        itemPosY = double(top + bottom) * 0.5;
        // The absolute value keeps the size positive whatever the sign of the scale.
        itemSizeX_mm = std::abs(editor->mmPerPixelX) * itemSizeX;
        itemSizeY_mm = std::abs(editor->mmPerPixelY) * itemSizeY;
    }
    emit itemSizeX_Notify();
    emit itemSizeY_Notify();
    emit itemPosX_Notify();
    emit itemPosY_Notify();
    emit itemSizeX_mm_Notify();
    emit itemSizeY_mm_Notify();
}

void PictureLayerListModel::transformSelection_(double sx, double sy, double dx, double dy)
{
    PictureLayerPainter* editor = PictureLayerPainter::getInstance();
    if (!editor)
        return;
    // The same stored centre is passed for the whole selection, so the items keep their
    // arrangement. It must not be recomputed inside the loop, or it would shift from item to item.
    for (PictureItem* item : selectedInOrder_(*editor))
        item->transform(sx, sy, itemPosX, itemPosY, dx, dy);
    updateSelectionGeometry();
    emit dataChanged();
}

void PictureLayerListModel::setItemPosX(double value)
{
    // A difference of up to 0.01 pixel counts as no change, so writing back a rounded value does
    // not move the selection. From a centre of 50, the value 60 moves it by 10.
    if (std::abs(value - itemPosX) > 0.01)
        transformSelection_(1.0, 1.0, value - itemPosX, 0.0);
}

void PictureLayerListModel::setItemPosY(double value)
{
    if (std::abs(value - itemPosY) > 0.01)
        transformSelection_(1.0, 1.0, 0.0, value - itemPosY);
}

void PictureLayerListModel::setItemSizeX(double value)
{
    // The current size is the divisor, so a selection without width is left alone, as is a target
    // below 0.1 pixel. Going from 80 to 120 scales by 1.5.
    if (std::abs(value - itemSizeX) > 0.02 && value >= 0.1 && itemSizeX >= 0.01)
        transformSelection_(value / itemSizeX, 1.0, 0.0, 0.0);
}

void PictureLayerListModel::setItemSizeY(double value)
{
    if (std::abs(value - itemSizeY) > 0.02 && value > 0.1 && itemSizeY >= 0.01)
        transformSelection_(1.0, value / itemSizeY, 0.0, 0.0);
}

// Converts to pixels and leaves the rest to setItemSizeX, whose limits therefore apply in pixels.
// At 0.25 mm per pixel, 20 mm asks for 80 pixels.
void PictureLayerListModel::setItemSizeX_mm(double value)
{
    const PictureLayerPainter* editor = PictureLayerPainter::getInstance();
    // Without a plate scale no millimetre maps to pixels.
    if (editor && editor->mmPerPixelX != 0.0)
        setItemSizeX(value / std::abs(editor->mmPerPixelX));
}

void PictureLayerListModel::setItemSizeY_mm(double value)
{
    const PictureLayerPainter* editor = PictureLayerPainter::getInstance();
    if (editor && editor->mmPerPixelY != 0.0)
        setItemSizeY(value / std::abs(editor->mmPerPixelY));
}

void PictureLayerListModel::setItemMirrorX()
{
    // Goes straight to transformSelection_, because setItemSizeX would reject the negative size a
    // mirrored selection would need.
    transformSelection_(-1.0, 1.0, 0.0, 0.0);
}

void PictureLayerListModel::setItemMirrorY()
{
    transformSelection_(1.0, -1.0, 0.0, 0.0);
}

std::vector<std::vector<QVector2D>> PictureLayerListModel::selectedPathPoints_(const PictureLayerPainter& editor) const
{
    std::vector<std::vector<QVector2D>> paths;
    for (const PictureItem* item : selectedInOrder_(editor)) {
        // Other kinds, such as pictures, texts and rectangles, are passed over.
        if (item->kind != PictureItem::polygon && item->kind != PictureItem::bezier)
            continue;
        std::vector<QVector2D> points;
        for (const PathNode& node : item->nodes)
            editor.flattenNode(node, points, false);
        // A path without points is added as an empty list; the callers drop those before they
        // compute anything.
        paths.push_back(std::move(points));
    }
    return paths;
}

void PictureLayerListModel::appendPathItems_(const std::vector<std::vector<QVector2D>>& outlines)
{
    // Outlines with fewer than three points give no item and are skipped. currLayer is called only
    // once there is an item, so an empty result creates no layer.
    for (const std::vector<QVector2D>& outline : outlines)
        if (PictureItem* item = pathItemFromPoints(outline))
            currLayer()->items.append(item);
    updateSelectionGeometry();
    emit dataChanged();
}

void PictureLayerListModel::genItemConvexHull()
{
    const PictureLayerPainter* editor = PictureLayerPainter::getInstance();
    if (!editor)
        return;
    std::vector<std::vector<QVector2D>> paths;
    for (std::vector<QVector2D>& points : selectedPathPoints_(*editor))
        if (!points.empty())
            paths.push_back(std::move(points));
    std::vector<std::vector<QVector2D>> hull;
    if (!paths.empty()) {
        // The hull is taken around all selected paths together, so two separate shapes give one
        // outline that encloses both.
        ConvexHull2D tool;
        tool.computePaths(paths, false);
        hull.push_back(tool.getHull());
    }
    appendPathItems_(hull);
}

void PictureLayerListModel::setItemOffset(double value)
{
    PictureLayerPainter* editor = PictureLayerPainter::getInstance();
    if (!editor)
        return;
    // The scale is refreshed first, since the distance below is converted with it; a scale of 0
    // would mean a division by zero and ends the call.
    editor->updateMmMapping();
    if (editor->mmPerPixelX == 0.0)
        return;
    std::vector<std::vector<QVector2D>> paths;
    for (std::vector<QVector2D>& points : selectedPathPoints_(*editor)) {
        qCDebug(pictureLog) << "path.size():" << points.size();
        if (!points.empty())
            paths.push_back(std::move(points));
    }
    std::vector<std::vector<QVector2D>> grown;
    if (!paths.empty()) {
        PolygonOffsetter offsetter(200.0, false);
        // The distance arrives in millimetres and the paths are in pixels: 2 mm at 0.5 mm per
        // pixel is an offset of 4 pixels.
        offsetter.offsetBothSides(paths, value / std::abs(editor->mmPerPixelX), 0.0, 0.2);
        offsetter.getResult(grown);
    }
    appendPathItems_(grown);
}

PictureItem* PictureLayerListModel::pathItemFromPoints(const std::vector<QVector2D>& points) const
{
    if (points.size() < 3 || !PictureLayerPainter::getInstance())
        return nullptr;
    const std::vector<QVector2D> copied(points);
    qCDebug(pictureLog) << "orig/now:" << points.size() << copied.size();
    PictureItem* item = new PictureItem(PictureItem::bezier);
    const QPointF first = copied.front().toPointF();
    item->nodes.append(PathNode::figureStart(first));
    QPointF previous = first;
    for (const QVector2D& p : copied) {
        item->nodes.append(PathNode::straight(previous, p.toPointF()));
        previous = p.toPointF();
    }
    // Adds the closing line only if it is needed: A, B, C gets a line from C back to A, while A,
    // B, C, A is closed already.
    if (previous != first)
        item->nodes.append(PathNode::straight(previous, first));
    // Must follow the last node; updateSelectionGeometry reads these bounds once the item is
    // selected.
    item->updateBounds();
    return item;
}

void PictureLayerListModel::currImageToGrey(double grey)
{
    // The fraction is cut off, not rounded: 127.9 becomes 127.
    if (PictureLayerPainter* editor = PictureLayerPainter::getInstance())
        PictureItemConversions::toGrey(*editor, int(float(grey)));
}

void PictureLayerListModel::currImageToBlurred(double pixel)
{
    if (PictureLayerPainter* editor = PictureLayerPainter::getInstance())
        PictureItemConversions::toBlurred(*editor, int(pixel));
}

void PictureLayerListModel::currImageToLines()
{
    if (PictureLayerPainter* editor = PictureLayerPainter::getInstance())
        PictureItemConversions::toLines(*editor);
}

void PictureLayerListModel::currImageToPath()
{
    if (PictureLayerPainter* editor = PictureLayerPainter::getInstance())
        PictureItemConversions::toPath(*editor);
}

// Like the conversions above, this takes its sources from the editor's selection and does nothing
// without an editor.
void PictureLayerListModel::currImageTo3D()
{
    if (PictureLayerPainter* editor = PictureLayerPainter::getInstance())
        PictureItemConversions::to3D(*editor);
}
