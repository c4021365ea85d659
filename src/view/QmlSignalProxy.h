#pragma once

#include <QObject>
#include <QPointF>
#include <QString>

#include "slicer/SignalHubPort.h"

// Small pieces of interface state and signals shared between QML and the
// program (the state itself is SignalHubPort's), shown to QML as properties.
// One per process, created on first use on the GUI thread.
class QmlSignalProxy : public SignalHubPort
{
    Q_OBJECT
    Q_PROPERTY(float modelVolume READ getModelVolume NOTIFY modelVolumeChanged)
    Q_PROPERTY(bool fourViewsFlag READ getFourViewsFlag WRITE setFourViewsFlag NOTIFY fourViewsFlag_Notify)
    Q_PROPERTY(bool saveSelectModelFlag READ getSaveSelectModelFlag WRITE setSaveSelectModelFlag NOTIFY
                   saveSelectModelFlag_Notify)
    Q_PROPERTY(int jumpLayerShow READ getJumpLayerShow WRITE setJumpLayerShow NOTIFY jumpLayerShow_Notify)
    Q_PROPERTY(bool deleteIslandFlag READ getDeleteIslandFlag WRITE setDeleteIslandFlag NOTIFY
                   deleteIslandFlag_Notify)
    Q_PROPERTY(QString islandThumbObjName READ getIslandThumbObjName WRITE setIslandThumbObjName NOTIFY
                   islandThumbObjName_Notify)
public:
    static QmlSignalProxy* getInstance();

    // The layer number (from 1) the lower layer slider shows.
    int getJumpLayerShowDown() const { return jumpLayerShowDown; }
    void setJumpLayerShowDown(int value);

    bool getSomeToolsHideFlag() const { return someToolsHideFlag; }
    void setSomeToolsHideFlag(bool value);
    bool getShowLightPosAdjustSwitch() const { return showLightPosAdjustSwitch; }
    void setShowLightPosAdjustSwitch(bool value);
    // The view of the four-view layout under that point becomes the active one.
    void updateActiveView(const QPointF& position);
    bool someToolsHideFlag = false;
    bool showLightPosAdjustSwitch = false;

    // Size of the first view of the four-view layout (view pixels).
    int firstViewW = 0;
    int firstViewH = 0;
    // The view of the four-view layout the last press fell into (1 to 4);
    // 0 before the first press.
    int activeView = 0;
    int jumpLayerShowDown = 0;

signals:
    void jumpLayerShowDown_Notify();
    void someToolsHideFlag_Notify();
    void showLightPosAdjustSwitch_Notify();

private:
    QmlSignalProxy() = default;
};
