#pragma once

#include <QMutex>

#include "slicer/LayerParaContext.h"
#include "slicer/MultiProfileItem.h"

#include <QAbstractListModel>
#include <QColor>
#include <QList>
#include <QVector>

#include "settings/MultiProfileSwitchPort.h"
#include "slicer/MultiProfileWalkPort.h"

// The rules of slicing one job with several print profiles of the current
// printer (by height band, by model or by layer area), stored per printer,
// and the list model of the dialog that edits them.
class MultiProfileModel : public QAbstractListModel, public MultiProfileSwitchPort, public MultiProfileWalkPort
{
    Q_OBJECT
    Q_PROPERTY(int layerCount READ layerCount NOTIFY layerCount_Notify)
    Q_PROPERTY(bool bMultiProfileEnable READ getEnabled WRITE setEnabled NOTIFY bMultiProfileEnable_Notify)
    Q_PROPERTY(int multiProfileMode READ getMode WRITE setMode NOTIFY multiProfileMode_Notify)
public:
    enum Mode { heightMode = 0, modelMode = 1, areaMode = 2 };
    enum Roles {
        StartHeightRole = 257,
        EndHeightRole,
        ProfileNameRole,
        ProfileColorRole,
        ValidRole,
        TypeIndexRole,
        ModelNameRole,
        StartAreaRole,
        EndAreaRole,
        StartPercentRole,
        EndPercentRole,
        AreaValidRole,
        ModelNameValidRole
    };

    static MultiProfileModel* getInstance();
    ~MultiProfileModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int layerCount() const { return rows.size(); }
    bool getEnabled() const override { return bMultiProfileEnable; }
    void setEnabled(bool value);
    int getMode() const override { return mode; }
    void setMode(int value);
    QVector<HeightBand> heightBands() const override;

    // GUI thread: a copy of the rules with every profile they name, for a
    // job that walks its layers later on its own thread. The scene's models
    // are filled in by the caller (see sceneModels).
    std::shared_ptr<LayerWalkInputs> captureWalkInputs() const override;
    // The heights of the scene's models and supports, as the walk reads them.
    static std::vector<LayerWalkModel> sceneModels();
    // Prepares a walk. A context without inputs takes a capture of the rules
    // and the scene now, so it must then be called on the GUI thread.
    static void initLayerParaContext(LayerParaContext& context);
    static bool nextLayerPara(LayerParaContext& context, int callerTag);

    Q_INVOKABLE void addProfileItem(bool addDefault = false);
    Q_INVOKABLE void saveParameter();
    Q_INVOKABLE float setEndArea(int index, float area);
    Q_INVOKABLE void setEndPercent(int index, float area);
    Q_INVOKABLE void deleteProfileItem(int index);
    Q_INVOKABLE void setEndHeight(int index, float height);
    Q_INVOKABLE void setColor(int index, QColor color);
    Q_INVOKABLE void setProfileName(int index, QString name);
    Q_INVOKABLE void setTypeIndex(int index, int idx);
    Q_INVOKABLE void setModelName(int index, QStringList name);

    // The stored text of one mode's rows, and the rows read back from it.
    static QString formatRows(int mode, const QList<MultiProfileItem*>& rows);
    static QList<MultiProfileItem*> parseRows(int mode, const QString& text);
    static QString keyOfMode(int mode);

    QVector<QColor> palette;
    bool bMultiProfileEnable = false;
    int mode = heightMode;
    QList<MultiProfileItem*> rows;

public slots:
    void changeMachineSlot();

signals:
    void layerCount_Notify();
    void bMultiProfileEnable_Notify();
    void multiProfileMode_Notify();

protected:
    MultiProfileModel();

private:
    void reloadFromConfig_();
    void clearRows_();
    void rowsChanged_(int first, int last);
    void allRowsChanged_();
    bool nameSharedWithOtherRow_(int row) const;
    float platformArea_() const;
    float buildHeight_() const;
    QString currentProfile_() const;
    void requestViewUpdate_();
    // Copies the rules' heights and colours for the render thread.
    void publishBands_();

    mutable QMutex bandsMutex_;
    QVector<HeightBand> bands_;
};
