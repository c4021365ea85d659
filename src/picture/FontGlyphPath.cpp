/*
 * Converts a text to a QPainterPath in the current font style and copies that path, element by
 * element, into newly allocated picture items. drawText rebuilds the font, the outline and the
 * offsets, which pathToItems_ then reads, so the path and both offsets must be set before that
 * call. The style setters only store and notify; a new style shows in the next drawText, not in
 * items already made.
 */
#include "picture/FontGlyphPath.h"

#include "io/PictureItem.h"
#include "settings/ConfigSet.h"

#include <QFontDatabase>

#include <algorithm>

FontGlyphPath* FontGlyphPath::getInstance()
{
    static FontGlyphPath* instance = new FontGlyphPath();
    return instance;
}

FontGlyphPath::FontGlyphPath()
{
    scanFontFamilies_();
    pixelSize = int(ConfigSet::getInstance()->getGlobalConfParaR(QStringLiteral("tagTextFont"), 20.0));
    if (!fontFamilies.isEmpty())
        setFontName(fontFamilies.first());
}

void FontGlyphPath::scanFontFamilies_()
{
    QStringList found;
    for (const QString& family : QFontDatabase().families()) {
        if (!found.contains(family))
            found.append(family);
    }
    // QString compares by code unit, so families starting with a capital come before those
    // starting with a small letter.
    std::sort(found.begin(), found.end());
    fontFamilies = found;
    emit fontFamilies_Notify();
}

void FontGlyphPath::drawText(const QString& text, QList<PictureItem*>& target, const QPointF& position, int size)
{
    outline = QPainterPath();
    font = QFont(fontName);
    font.setWeight(isBold ? QFont::Bold : QFont::Normal);
    font.setStyle(isItalic ? QFont::StyleItalic : QFont::StyleNormal);
    setPixelSize(size);
    // QFont does not accept a pixel size of 0 or less. Only the font gets the raised value; the
    // pixelSize property keeps size as passed.
    font.setPixelSize(std::max(size, 1));
    outline.addText(position, font, text);
    outlineBounds = outline.boundingRect();
    // addText puts the baseline at position, so the glyphs rise above it. For position (100, 50)
    // and a box starting at (102, 38) the shift is (-2, 12), which moves the box's corner onto
    // position.
    offsetX = position.x() - outlineBounds.x();
    offsetY = position.y() - outlineBounds.y();
    // The list may already hold items of other drawings; only those appended from here on get new
    // bounds, once their nodes are complete.
    const int first = target.size();
    pathToItems_(target);
    for (int i = first; i < target.size(); ++i)
        target[i]->updateBounds();
}

void FontGlyphPath::pathToItems_(QList<PictureItem*>& target) const
{
    const QPointF shift(offsetX, offsetY);
    PictureItem* item = nullptr;
    QPointF previous;
    for (int i = 0; i < outline.elementCount(); ++i) {
        const QPainterPath::Element e = outline.elementAt(i);
        const QPointF p = QPointF(e.x, e.y) + shift;
        if (e.isMoveTo()) {
            item = new PictureItem(PictureItem::bezier);
            target.append(item);
            item->nodes.append(PathNode::figureStart(p));
        } else if (!item) {
            continue;
        } else if (e.isLineTo()) {
            item->nodes.append(PathNode::straight(previous, p));
        } else if (e.isCurveTo() && i + 2 < outline.elementCount()) {
            // A cubic curve takes three path elements: p is the first control point, the next two
            // are the second control point and the end. The extra step of 2 keeps these from being
            // read as elements of their own.
            const QPainterPath::Element c2 = outline.elementAt(i + 1);
            const QPainterPath::Element end = outline.elementAt(i + 2);
            const QPointF endPoint = QPointF(end.x, end.y) + shift;
            item->nodes.append(PathNode{PathNode::segment, previous, p, QPointF(c2.x, c2.y) + shift, endPoint});
            i += 2;
            previous = endPoint;
            continue;
        }
        previous = p;
    }
}

void FontGlyphPath::setFontName(const QString& value)
{
    fontName = value;
    emit fontName_Notify();
}

void FontGlyphPath::setFontFamilies(const QStringList& value)
{
    fontFamilies = value;
    emit fontFamilies_Notify();
}

void FontGlyphPath::setIsBold(bool value)
{
    isBold = value;
    emit isBold_Notify();
}

void FontGlyphPath::setIsItalic(bool value)
{
    isItalic = value;
    emit isItalic_Notify();
}

void FontGlyphPath::setPixelSize(int value)
{
    pixelSize = value;
    emit pixelSize_Notify();
}
