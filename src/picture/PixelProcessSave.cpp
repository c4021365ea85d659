#include "picture/PixelProcessSave.h"

#include "picture/PreviewPaiter.h"
#include "slicer/LonelyIsland.h"
#include "slicer/LonelyIslandTools.h"
#include "view/QmlSignalProxy.h"

#include <algorithm>

PixelProcessSave* PixelProcessSave::getInstance()
{
    static PixelProcessSave* instance = new PixelProcessSave(LonelyIsland::getInstance(), LonelyIslandTools::getInstance());
    return instance;
}

PixelProcessSave::PixelProcessSave(LonelyIsland* island, LonelyIslandTools* tools, QObject* parent)
    : QObject(parent), island_(island), tools_(tools)
{
}

void PixelProcessSave::resetForRun(int layers)
{
    layerMarks.fill(0, std::max(0, layers));
    layerCount = std::max(0, layers);
    islandEdited = false;
    riskEdited = false;
}

bool PixelProcessSave::hasIslandLayer(int layer) const
{
    return layer >= 0 && layer < layerCount && island_->hasIslandLayer(layer);
}

void PixelProcessSave::setIslandPixel(int layer)
{
    if (layer >= layerCount || (layer != -1 && !island_->hasIslandLayer(layer)))
        return;
    island_->eraseIslands(layer);
    QStringList list = tools_->storedIslandList();
    if (layer == -1)
        list.clear();
    else
        list.removeAll(QString::number(layer));
    tools_->set_qmlLonelyIslandList(list);
    QmlSignalProxy::getInstance()->setIslandThumbObjName(QStringLiteral("--%1--").arg(++thumbCounter_));
    if (PreviewPaiter* preview = PreviewPaiter::getInstance())
        preview->update();
}
