#pragma once

#include <QObject>
#include <QString>

// Small pieces of interface state and signals shared between QML and the
// program. One per process, created on first use on the GUI thread.
class QmlSignalProxy : public QObject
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

    float getModelVolume() const { return modelVolume; }
    bool getFourViewsFlag() const { return fourViewsFlag; }
    void setFourViewsFlag(bool value);
    bool getSaveSelectModelFlag() const { return saveSelectModelFlag; }
    void setSaveSelectModelFlag(bool value);
    // The layer number (from 1) the layer slider jumped to.
    int getJumpLayerShow() const { return jumpLayerShow; }
    void setJumpLayerShow(int value);
    bool getDeleteIslandFlag() const { return deleteIslandFlag; }
    void setDeleteIslandFlag(bool value);
    QString getIslandThumbObjName() const { return islandThumbObjName; }
    void setIslandThumbObjName(const QString& value);

    float modelVolume = 0.0f;
    bool fourViewsFlag = false;
    // A left press landed on a model; cleared on the release.
    bool modelPressFlag = false;
    // Set by "saveAs" before the save dialog opens: the writers write only
    // the selected models and clear it. Plain flags, set on the GUI thread
    // before the save is queued.
    bool saveSelectModelFlag = false;
    // Set by "exportParts": the mesh writers write one file per selected model.
    bool exportPartsFlag = false;
    int jumpLayerShow = 0;
    bool deleteIslandFlag = false;
    QString islandThumbObjName;

signals:
    void modelVolumeChanged();
    void priceChanged();
    void fourViewsFlag_Notify();
    void saveSelectModelFlag_Notify();
    void jumpLayerShow_Notify();
    void deleteIslandFlag_Notify();
    void islandThumbObjName_Notify();

private:
    QmlSignalProxy() = default;
};
