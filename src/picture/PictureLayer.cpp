#include "picture/PictureLayer.h"

#include "io/PictureItem.h"
#include "settings/ConfigSet.h"

PictureLayer::PictureLayer()
{
    height = ConfigSet::getInstance()->getDefaultGlobalConfParaR(QStringLiteral("tagLayerHeight"), 3.0);
}

PictureLayer::~PictureLayer()
{
    qDeleteAll(items);
}
