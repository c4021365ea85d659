/*
 * Builds a layer with the stored default height, recolours it together with the entries of items,
 * and frees those entries and the tag outlines.
 */
#include "picture/PictureLayer.h"

#include "io/PictureItem.h"
#include "settings/ConfigSet.h"

PictureLayer::PictureLayer()
{
    height = ConfigSet::getInstance()->getGlobalConfParaR(QStringLiteral("tagLayerHeight"), 3.0);
}

PictureLayer::~PictureLayer()
{
    qDeleteAll(items);
    for (const QList<PictureItem*>& outlines : qAsConst(textItems))
        qDeleteAll(outlines);
}

void PictureLayer::setColorAll(const QColor& colour)
{
    color = colour;
    for (PictureItem* item : qAsConst(items))
        item->color = colour;
}
