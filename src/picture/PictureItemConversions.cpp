/*
 * Turns the selected items on visible layers into new items and leaves the sources as they are.
 * Each conversion walks the list from selectedVisible_. Filtered and edge pictures go to the layer
 * chosen by derivedTarget_ and remember their source, which lets a repeated filter replace its
 * last result. Skeleton lines and contours go to the current layer as polylines and polygons. Text
 * is first drawn into an image by renderText, so that it can be traced like a picture.
 */
#include "picture/PictureItemConversions.h"

#include "core/ImageFilters.h"
#include "io/PictureItem.h"
#include "picture/ImageEdgeTools.h"
#include "picture/PictureLayer.h"
#include "picture/PictureLayerListModel.h"
#include "picture/PictureLayerPainter.h"
#include "picture/PictureLog.h"
#include "picture/SkeletonLines.h"

#include <QPainter>

#include <algorithm>

namespace {

// Adapts the filter to the value, source, target form that filterPictures_ calls; smooth does the
// same for blurring.
void localAverage(int level, const QImage& source, QImage& target)
{
    imageLocalAverageFilter(level, source, target, QStringLiteral("localAverage"));
}

void smooth(int size, const QImage& source, QImage& target)
{
    // A size of zero or less is raised to 1.
    imageSmoothFilter(std::max(size, 1), source, target);
}

// Pictures and texts are what the tracing conversions start from.
bool isTraceSource(const PictureItem* item)
{
    return item->kind == PictureItem::image || item->kind == PictureItem::text;
}

// A traced item of the current colour and text size, marked as traced.
PictureItem* tracedItem(int kind)
{
    const PictureLayerListModel* model = PictureLayerListModel::getInstance();
    // The item belongs to no layer yet; the tracing code fills in its nodes and then appends it to
    // one.
    PictureItem* item = new PictureItem(kind);
    item->color = model->color;
    item->pixelSize = model->pixelSize;
    item->traceMark = -1.0f;
    return item;
}

} // namespace

// The result follows the order of layers and of items within them, not the order of selection. It
// is a separate list, so the conversions can append to a layer while walking it without meeting
// their own results.
QList<PictureItem*> PictureItemConversions::selectedVisible_(const PictureLayerPainter& editor)
{
    QList<PictureItem*> selected;
    for (const PictureLayer* layer : PictureLayerListModel::getInstance()->layers) {
        if (!layer->visible)
            continue;
        for (PictureItem* item : layer->items)
            if (editor.selectedItems.contains(item))
                selected.append(item);
    }
    return selected;
}

// An empty selection gives false. One picture is enough, because the filters and to3D skip items
// of other kinds.
bool PictureItemConversions::picturesSelected(const PictureLayerPainter& editor)
{
    const QList<PictureItem*> selected = selectedVisible_(editor);
    return std::any_of(selected.begin(), selected.end(),
                       [](const PictureItem* item) { return item->kind == PictureItem::image; });
}

// One picture or text anywhere in the selection is enough, because toLines gets no contours from
// other kinds and moves on.
bool PictureItemConversions::centreLineSourcesSelected(const PictureLayerPainter& editor)
{
    const QList<PictureItem*> selected = selectedVisible_(editor);
    return std::any_of(selected.begin(), selected.end(), isTraceSource);
}

// Only the first item counts, because toPath stops at the first one that is neither picture nor
// text. A rectangle ahead of a text therefore gives false.
bool PictureItemConversions::outlineSourcesSelected(const PictureLayerPainter& editor)
{
    const QList<PictureItem*> selected = selectedVisible_(editor);
    return !selected.isEmpty() && isTraceSource(selected.first());
}

// The clicked layer takes precedence over the current one. The callers use the result without a
// null check, so one of the two has to exist.
PictureLayer* PictureItemConversions::derivedTarget_(const PictureLayerPainter& editor)
{
    return editor.currClickLayer ? editor.currClickLayer : PictureLayerListModel::getInstance()->currLayer();
}

// The position comes from the source, so the result starts at the same p1, while colour and text
// size are the model's current ones.
PictureItem* PictureItemConversions::derivedPicture_(const PictureItem& source, const QImage& image)
{
    const PictureLayerListModel* model = PictureLayerListModel::getInstance();
    PictureItem* item = new PictureItem(PictureItem::image);
    item->p1 = source.p1;
    item->color = model->color;
    item->pixelSize = model->pixelSize;
    item->picture = image;
    // The address serves to recognise the source again in filterPictures_.
    item->sourceItem = &source;
    item->updateBounds();
    return item;
}

void PictureItemConversions::filterPictures_(PictureLayerPainter& editor, int value, Filter filter)
{
    for (PictureItem* source : selectedVisible_(editor)) {
        if (source->kind != PictureItem::image)
            continue;
        PictureLayer* target = derivedTarget_(editor);
        qCDebug(pictureLog) << "currClickLayer:" << editor.currClickLayer << target;
        // Only the target's last item is compared. Running toGrey at level 10 and then at 20 on
        // one picture leaves one result, not two. A blur run after that replaces the grey picture
        // too, and starts from the source's pixels, so filters do not pile up.
        if (!target->items.isEmpty() && target->items.last()->kind == PictureItem::image &&
            target->items.last()->sourceItem == source) {
            PictureItem* derived = target->items.last();
            // Only the pixels are renewed; the derived item keeps its place in the layer, its
            // position and its colour.
            derived->picture = QImage(source->picture.size(), QImage::Format_ARGB32);
            filter(value, source->picture, derived->picture);
        } else {
            QImage image(source->picture.size(), QImage::Format_ARGB32);
            filter(value, source->picture, image);
            target->items.append(derivedPicture_(*source, image));
        }
        editor.update();
    }
}

void PictureItemConversions::toGrey(PictureLayerPainter& editor, int level)
{
    filterPictures_(editor, level, &localAverage);
}

void PictureItemConversions::toBlurred(PictureLayerPainter& editor, int size)
{
    filterPictures_(editor, size, &smooth);
}

QImage PictureItemConversions::renderText(const PictureItem& item, const QPointF& at)
{
    // The two extra pixels leave a margin: a 40 x 12 text gives a 42 x 14 image. Drawn at (1, 1)
    // it has one pixel free on every side of its rectangle, at (0, 0) two on the right and bottom.
    QImage image(item.textRect.width() + 2, item.textRect.height() + 2, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, so the background must be filled before the text is
    // drawn.
    image.fill(QColor("#ffffff"));
    QFont font(item.fontFamily);
    // Qt accepts only pixel sizes above zero, hence the lower bound.
    font.setPixelSize(std::max(item.pixelSize, 1));
    font.setWeight(item.fontWeight);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(QColor("#000000"));
    painter.drawText(QRectF(at, QSizeF(item.textRect.size())), item.textString);
    return image;
}

void PictureItemConversions::toLines(PictureLayerPainter& editor)
{
    for (const PictureItem* source : selectedVisible_(editor)) {
        // Stays empty for kinds other than picture and text, so the loop below adds nothing for
        // them.
        QVector<TracedContour> lines;
        if (source->kind == PictureItem::image)
            imageToSkeletonLines(source->picture, lines, 127, source->p1);
        else if (source->kind == PictureItem::text)
            imageToSkeletonLines(renderText(*source, QPointF(1, 1)), lines, 127, source->p1);
        PictureLayer* layer = PictureLayerListModel::getInstance()->currLayer();
        for (const TracedContour& line : qAsConst(lines)) {
            // An empty line has no first point to start a figure from.
            if (line.points.isEmpty())
                continue;
            PictureItem* item = tracedItem(PictureItem::polyline);
            // A line of five points becomes one start node and four straight ones. It is left
            // open, unlike the polygons of addTracedContours.
            item->nodes.append(PathNode::figureStart(line.points.first()));
            for (int i = 1; i < line.points.size(); ++i)
                item->nodes.append(PathNode::straight(line.points.at(i - 1), line.points.at(i)));
            item->updateBounds();
            layer->items.append(item);
        }
        editor.update();
    }
}

void PictureItemConversions::toPath(PictureLayerPainter& editor)
{
    const int threshold = PictureLayerListModel::getInstance()->imageConvertThreshold;
    // An item that is neither picture nor text ends the whole run, but contours added for earlier
    // items stay.
    for (const PictureItem* source : selectedVisible_(editor)) {
        QVector<TracedContour> contours;
        if (source->kind == PictureItem::image)
            imageToContours(source->picture, contours, threshold, source->p1);
        else if (source->kind == PictureItem::text)
            imageToContours(renderText(*source, QPointF(0, 0)), contours, threshold, source->p1);
        else
            return;
        addTracedContours(contours);
        editor.update();
    }
}

void PictureItemConversions::to3D(PictureLayerPainter& editor)
{
    const ImageEdgeTools* edges = ImageEdgeTools::getInstance();
    for (const PictureItem* source : selectedVisible_(editor)) {
        if (source->kind != PictureItem::image)
            continue;
        PictureLayer* target = derivedTarget_(editor);
        // Two pictures are added per source: the panel strip, then the lines found in the
        // weak-edge map. Nothing is replaced, so a second run adds two more.
        target->items.append(derivedPicture_(*source, edges->edgeImage(source->picture, false)));
        target->items.append(derivedPicture_(*source, edges->lineImage(edges->edgeImage(source->picture, true))));
    }
}

void PictureItemConversions::addTracedContours(const QVector<TracedContour>& contours)
{
    PictureLayer* layer = PictureLayerListModel::getInstance()->currLayer();
    for (const TracedContour& contour : contours) {
        if (contour.points.isEmpty())
            continue;
        PictureItem* item = tracedItem(PictureItem::polygon);
        const QVector<QPointF>& points = contour.points;
        item->nodes.append(PathNode::figureStart(points.first()));
        for (int i = 1; i < points.size(); ++i)
            item->nodes.append(PathNode::straight(points.at(i - 1), points.at(i)));
        // The last node must end on the start point, as the point edits of a polygon expect. Four
        // distinct corners give a start, three sides and this closing side; if the trace already
        // repeats the first corner, the loop has made all four sides.
        if (points.last() != points.first())
            item->nodes.append(PathNode::straight(points.last(), points.first()));
        item->updateBounds();
        layer->items.append(item);
    }
}
