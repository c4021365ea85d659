#pragma once

#include <QObject>
#include <QString>

// Small pieces of interface state and signals shared between QML, the view
// and the layers below it: the slicer's layer jumps and island flags, the
// selection-save and part-export switches of the mesh writers, the model
// volume. The QML signal hub (QmlSignalProxy) derives from it and is installed
// at start-up; until then this state is the program's own and nobody listens.
class SignalHubPort : public QObject
{
    Q_OBJECT
public:
    static SignalHubPort* instance();
    static void install(SignalHubPort* hub);
    // Or the maker of the implementation, called when the port is first used.
    static void installMaker(SignalHubPort* (*maker)());

    ~SignalHubPort() override;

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

};
