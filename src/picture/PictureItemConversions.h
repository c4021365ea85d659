#pragma once

#include <QVector>

#include "core/ContourTracer.h"

class PictureLayer;
class PictureLayerPainter;
struct PictureItem;

// Turns the editor's selected pictures and texts into other items: black
// and white or blurred copies, traced polylines and polygons, and the edge
// and line analysis pictures. Hidden layers are skipped. GUI thread.
class PictureItemConversions
{
public:
    // Black and white by local average; a second run on the same picture
    // updates the copy it made, as long as it is its layer's last item.
    static void toGrey(PictureLayerPainter& editor, int level);
    // Grey box blur over size x size pixels; sizes below 1 count as 1.
    static void toBlurred(PictureLayerPainter& editor, int size);
    // Centre lines of pictures and texts as open polylines.
    static void toLines(PictureLayerPainter& editor);
    // Outlines of pictures and texts as closed polygons. Stops at the first
    // selected item that is neither.
    static void toPath(PictureLayerPainter& editor);
    // The five-panel edge analysis and the detected straight lines.
    static void to3D(PictureLayerPainter& editor);

    // Whether a conversion has anything to act on in the editor's selection:
    // a picture for black and white, blur and edges; a picture or a text for
    // centre lines; and for outlines, a picture or a text before any other
    // kind of item, since the first other item ends that conversion.
    static bool picturesSelected(const PictureLayerPainter& editor);
    static bool centreLineSourcesSelected(const PictureLayerPainter& editor);
    static bool outlineSourcesSelected(const PictureLayerPainter& editor);

    // One closed polygon per non-empty contour, added to the current layer.
    static void addTracedContours(const QVector<TracedContour>& contours);

    // The text of a text item drawn black on white, one pixel larger than
    // its drawn rectangle on every side; at (1, 1) for centre lines.
    static QImage renderText(const PictureItem& item, const QPointF& at);

private:
    using Filter = void (*)(int, const QImage&, QImage&);
    static void filterPictures_(PictureLayerPainter& editor, int value, Filter filter);
    // Where derived pictures go: the layer clicked last, else the current one.
    static PictureLayer* derivedTarget_(const PictureLayerPainter& editor);
    static PictureItem* derivedPicture_(const PictureItem& source, const QImage& image);
    // The selected items of the visible layers, in drawing order.
    static QList<PictureItem*> selectedVisible_(const PictureLayerPainter& editor);
};
