#pragma once

#include <QImage>
#include <QObject>
#include <QStringList>

class LonelyIsland;

// What the layer preview shows of the island detection: the list of layers
// with islands, the current preview layer, jumps between island layers and
// the red overlay of a layer's islands. GUI thread only.
class LonelyIslandTools : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isNeedJumpSwitch READ getIsNeedJumpSwitch WRITE setIsNeedJumpSwitch NOTIFY
                   isNeedJumpSwitch_Notify)
    Q_PROPERTY(QStringList qmlLonelyIslandList READ get_qmlLonelyIslandList WRITE set_qmlLonelyIslandList NOTIFY
                   qmlLonelyIslandList_Notify)
    Q_PROPERTY(QStringList qmlRiskList READ get_qmlRiskList WRITE set_qmlRiskList NOTIFY qmlRiskList_Notify)
    Q_PROPERTY(int modelCurrentLayer READ getModelCurrentLayer WRITE setModelCurrentLayer NOTIFY
                   modelCurrentLayer_Notify)
    Q_PROPERTY(bool isShowLonelyIsland READ getIsShowLonelyIsland WRITE setIsShowLonelyIsland NOTIFY
                   isShowLonelyIsland_Notify)
    Q_PROPERTY(bool isShowRisk READ getIsShowRisk WRITE setIsShowRisk NOTIFY isShowRisk_Notify)
public:
    static constexpr QRgb islandColour = 0xFFFF0000;

    static LonelyIslandTools* getInstance();
    explicit LonelyIslandTools(LonelyIsland* island, QObject* parent = nullptr);

    bool getIsNeedJumpSwitch() const { return isNeedJumpSwitch; }
    void setIsNeedJumpSwitch(bool value);
    // Rebuilt from the island layers on every read.
    QStringList get_qmlLonelyIslandList() const;
    void set_qmlLonelyIslandList(const QStringList& list);
    QStringList get_qmlRiskList() const { return riskList_; }
    void set_qmlRiskList(const QStringList& list);
    int getModelCurrentLayer() const { return modelCurrentLayer; }
    void setModelCurrentLayer(int value);
    bool getIsShowLonelyIsland() const { return isShowLonelyIsland; }
    void setIsShowLonelyIsland(bool value);
    bool getIsShowRisk() const { return isShowRisk; }
    void setIsShowRisk(bool value);

    // Paints the layer's islands red when they are shown, and makes the
    // layer the current one; nothing while a detection runs.
    void paintLayerIslands(QImage& image, int layer);
    // The stored island list as it stands, without rebuilding it.
    const QStringList& storedIslandList() const { return islandList_; }

    Q_INVOKABLE bool confirmWhichLayerUp(bool upFlag);
    Q_INVOKABLE bool confirmWhichLayerUp() { return confirmWhichLayerUp(true); }
    Q_INVOKABLE bool confirmWhichLayerDown(bool upFlag);
    Q_INVOKABLE bool confirmWhichLayerDown() { return confirmWhichLayerDown(true); }
    Q_INVOKABLE void emitCurrentChange();
    Q_INVOKABLE void getModelLonelyIsland();
    Q_INVOKABLE int getIslandSizeToQml();
    Q_INVOKABLE int getRiskSizeToQml() const { return riskList_.size(); }

    bool isNeedJumpSwitch = true;
    int modelCurrentLayer = 0;
    bool isShowLonelyIsland = false;
    bool isShowRisk = false;

signals:
    void isNeedJumpSwitch_Notify();
    void modelCurrentLayer_Notify();
    void isShowLonelyIsland_Notify();
    void isShowRisk_Notify();
    void qmlLonelyIslandList_Notify();
    void qmlRiskList_Notify();

public slots:
    void setModelCurrLayerFormJumpSlot();

private:
    void moveLayerView_(bool upFlag);

    LonelyIsland* island_;
    mutable QStringList islandList_;
    QStringList riskList_;
};
