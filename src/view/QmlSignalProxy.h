#pragma once

#include <QObject>

// Small pieces of interface state and signals shared between QML and the
// program. One per process, created on first use on the GUI thread.
class QmlSignalProxy : public QObject
{
    Q_OBJECT
    Q_PROPERTY(float modelVolume READ getModelVolume NOTIFY modelVolumeChanged)
    Q_PROPERTY(bool fourViewsFlag READ getFourViewsFlag WRITE setFourViewsFlag NOTIFY fourViewsFlag_Notify)
    Q_PROPERTY(bool saveSelectModelFlag READ getSaveSelectModelFlag WRITE setSaveSelectModelFlag NOTIFY
                   saveSelectModelFlag_Notify)
public:
    static QmlSignalProxy* getInstance();

    float getModelVolume() const { return modelVolume; }
    bool getFourViewsFlag() const { return fourViewsFlag; }
    void setFourViewsFlag(bool value);
    bool getSaveSelectModelFlag() const { return saveSelectModelFlag; }
    void setSaveSelectModelFlag(bool value);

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

signals:
    void modelVolumeChanged();
    void priceChanged();
    void fourViewsFlag_Notify();
    void saveSelectModelFlag_Notify();

private:
    QmlSignalProxy() = default;
};
