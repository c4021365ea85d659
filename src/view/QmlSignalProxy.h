#pragma once

#include <QObject>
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

private:
    QmlSignalProxy() = default;
};
