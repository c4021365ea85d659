/*
 * Joins the island detection to the layer preview: it hands out the list of island layers, keeps
 * the current preview layer, steps between island layers and paints a layer's islands over its
 * image. Results are read from the detection object on demand and the list text is rebuilt from
 * them, so a finished run only has to send the change signals. Jumps come in through the signal
 * hub and steps go out through the view state port, both meeting in modelCurrentLayer.
 */
#include "slicer/LonelyIslandTools.h"

#include "slicer/LonelyIsland.h"
#include "slicer/SignalHubPort.h"
#include "core/ViewStatePort.h"

#include <algorithm>
#include <climits>

LonelyIslandTools* LonelyIslandTools::getInstance()
{
    static LonelyIslandTools* instance = new LonelyIslandTools(LonelyIsland::getInstance());
    return instance;
}

LonelyIslandTools::LonelyIslandTools(LonelyIsland* island, QObject* parent) : QObject(parent), island_(island)
{
    connect(SignalHubPort::instance(), &SignalHubPort::jumpLayerShow_Notify, this,
            &LonelyIslandTools::setModelCurrLayerFormJumpSlot);
    // The run ends on the job thread; the lists are told on this one.
    connect(island_, &LonelyIsland::islandListsChangedSig, this, [this] {
        emit qmlRiskList_Notify();
        emit qmlLonelyIslandList_Notify();
    });
}

void LonelyIslandTools::setIsNeedJumpSwitch(bool value)
{
    isNeedJumpSwitch = value;
    emit isNeedJumpSwitch_Notify();
}

// The getter is const, yet refreshes the mutable islandList_, which storedIslandList() and
// getIslandSizeToQml() then use.
QStringList LonelyIslandTools::get_qmlLonelyIslandList() const
{
    islandList_.clear();
    for (const int layer : island_->islandLayers())
        islandList_.append(QString::number(layer));
    return islandList_;
}

// A list set here lasts until the next read of the property, which rebuilds it.
void LonelyIslandTools::set_qmlLonelyIslandList(const QStringList& list)
{
    islandList_ = list;
    emit qmlLonelyIslandList_Notify();
}

void LonelyIslandTools::set_qmlRiskList(const QStringList& list)
{
    riskList_ = list;
    emit qmlRiskList_Notify();
}

void LonelyIslandTools::setModelCurrentLayer(int value)
{
    modelCurrentLayer = value;
    emit modelCurrentLayer_Notify();
}

void LonelyIslandTools::setIsShowLonelyIsland(bool value)
{
    isShowLonelyIsland = value;
    emit isShowLonelyIsland_Notify();
}

void LonelyIslandTools::setIsShowRisk(bool value)
{
    isShowRisk = value;
    emit isShowRisk_Notify();
}

void LonelyIslandTools::setModelCurrLayerFormJumpSlot()
{
    // A jump from anywhere (the island list, the slider, a key) is told, so
    // that the preview's slider shows the layer too.
    const int layer = SignalHubPort::instance()->jumpLayerShow - 1;
    // jumpLayerShow is one higher than the layer index, so 12 means layer 11. An unchanged layer
    // sends no second notification.
    if (layer == modelCurrentLayer)
        return;
    modelCurrentLayer = layer;
    emit modelCurrentLayer_Notify();
}

bool LonelyIslandTools::confirmWhichLayerUp(bool upFlag)
{
    if (island_->islandLayerCount() == 0)
        return false;
    modelCurrentLayer = isShowLonelyIsland ? island_->nearestIslandLayerBelow(modelCurrentLayer) : 0;
    moveLayerView_(upFlag);
    return true;
}

bool LonelyIslandTools::confirmWhichLayerDown(bool upFlag)
{
    if (island_->islandLayerCount() == 0)
        return false;
    // The total is cut to INT_MAX before the cast so that it cannot turn negative. 500 layers give
    // last = 499; before any run the total is 0 and last is -1, which switches off the clamp
    // below.
    const int last = int(std::min<qulonglong>(island_->getTotalNum(), qulonglong(INT_MAX))) - 1;
    int candidate = 0;
    if (isShowLonelyIsland)
        candidate = island_->nearestIslandLayerAbove(modelCurrentLayer);
    else if (isShowRisk)
        candidate = last;
    modelCurrentLayer = last >= 0 ? std::min(candidate, last) : candidate;
    moveLayerView_(upFlag);
    return true;
}

// upFlag picks only the command name sent to the view; the target layer has already been chosen by
// the caller. The property change is told before the view steps.
void LonelyIslandTools::moveLayerView_(bool upFlag)
{
    emit modelCurrentLayer_Notify();
    ViewStatePort::instance()->layerViewStep(upFlag ? QStringLiteral("Set_layer") : QStringLiteral("Set_layer_down"),
                                               modelCurrentLayer);
}

void LonelyIslandTools::emitCurrentChange()
{
    ViewStatePort::instance()->layerViewStep(QStringLiteral("Set_layer"), modelCurrentLayer);
}

void LonelyIslandTools::getModelLonelyIsland()
{
    island_->start();
}

// Counts the stored list and rebuilds it only when it is empty, so a filled list is counted as it
// was last read or set.
int LonelyIslandTools::getIslandSizeToQml()
{
    if (islandList_.isEmpty())
        get_qmlLonelyIslandList();
    return islandList_.size();
}

void LonelyIslandTools::paintLayerIslands(QImage& image, int layer)
{
    if (island_->getIsRuning())
        return;
    // The current layer follows the painted one even without islands or with the overlay hidden;
    // that is why it is set before the visibility check.
    if (!island_->hasIslandLayer(layer)) {
        setModelCurrentLayer(layer);
        return;
    }
    if (modelCurrentLayer != layer)
        setModelCurrentLayer(layer);
    if (!isShowLonelyIsland)
        return;
    QVector<QPoint> points;
    island_->getLayerIslandPoints(layer, points);
    // Points outside the image are passed over, as setPixel needs a valid position.
    for (const QPoint& p : points)
        if (image.valid(p))
            image.setPixel(p, islandColour);
}
