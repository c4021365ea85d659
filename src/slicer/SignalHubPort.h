#pragma once

#include <QColor>
#include <QObject>
#include <QPointF>
#include <QString>

// Small pieces of interface state and signals shared between QML, the view
// and the layers below it: the layer sliders and the zoom of the 2D layer
// preview, the four-view layout, the island and repair page flags, the
// selection-save and part-export switches of the mesh writers, the volumes.
// The QML signal hub (QmlSignalProxy) derives from it, adds the computed
// figures and is installed at start-up; until then this state is the
// program's own and nobody listens. GUI thread, unless a member says otherwise.
class SignalHubPort : public QObject
{
    Q_OBJECT
public:
    static SignalHubPort* instance();
    static void install(SignalHubPort* hub);
    // Or the maker of the implementation, called when the port is first used.
    static void installMaker(SignalHubPort* (*maker)());

    ~SignalHubPort() override;

    QString getSupportParaWinClickColor() const { return supportParaWinClickColor; }
    int getPreviewPainterModeCtrlBtnShow() const { return previewPainterModeCtrlBtnShow; }
    bool getFormatBrushTipShowCtrl() const { return formatBrushTipShowCtrl; }
    bool getFormatBrushIsSelColor() const { return formatBrushIsSelColor; }
    QColor getTriangleLineColor() const { return triangleLineColor; }
    int getFirstViewX() const { return firstViewX; }
    int getFirstViewY() const { return firstViewY; }
    int getFirstViewW() const { return firstViewW; }
    int getFirstViewH() const { return firstViewH; }
    int getSecondViewX() const { return secondViewX; }
    int getSecondViewY() const { return secondViewY; }
    int getSecondViewW() const { return secondViewW; }
    int getSecondViewH() const { return secondViewH; }
    int getThirdViewX() const { return thirdViewX; }
    int getThirdViewY() const { return thirdViewY; }
    int getThirdViewW() const { return thirdViewW; }
    int getThirdViewH() const { return thirdViewH; }
    int getFourthViewX() const { return fourthViewX; }
    int getFourthViewY() const { return fourthViewY; }
    int getFourthViewW() const { return fourthViewW; }
    int getFourthViewH() const { return fourthViewH; }
    bool getRepairUiHidePlatformFlag() const { return repairUiHidePlatformFlag; }
    bool getRepairUiFlag() const { return repairUiFlag; }
    bool getFourViewsFlag() const { return fourViewsFlag; }
    float getScaleNow() const { return scaleNow; }
    float getInitScale() const { return initScale; }
    bool getDeleteIslandFlag() const { return deleteIslandFlag; }
    bool getEditPixelsFlag() const { return editPixelsFlag; }
    bool getOpenMagnifyingGlass() const { return openMagnifyingGlass; }
    int getOpenMagnifySize() const { return openMagnifySize; }
    int getOpenMagnifyMultiple() const { return openMagnifyMultiple; }
    int getEnlargeNum() const { return enlargeNum; }
    int getShrinkNum() const { return shrinkNum; }
    int getJumpLayerShow() const { return jumpLayerShow; }
    int getJumpLayerShowDown() const { return jumpLayerShowDown; }
    QString getIslandThumbObjName() const { return islandThumbObjName; }
    float getModelVolume() const { return modelVolume; }
    float getSupportVolume() const { return supportVolume; }
    bool getShowLightPosAdjustSwitch() const { return showLightPosAdjustSwitch; }
    int getPreviewShowMode() const { return previewShowMode; }
    bool getSomeToolsHideFlag() const { return someToolsHideFlag; }
    bool getFoldRightFlag() const { return foldRightFlag; }
    bool getSaveSelectModelFlag() const { return saveSelectModelFlag; }

    // Plain values: a write stores and announces.
    void setSupportParaWinClickColor(const QString& value);
    void setPreviewPainterModeCtrlBtnShow(int value);
    void setTriangleLineColor(const QColor& value);
    void setFirstViewX(int value);
    void setFirstViewY(int value);
    void setFirstViewW(int value);
    void setFirstViewH(int value);
    void setSecondViewX(int value);
    void setSecondViewY(int value);
    void setSecondViewW(int value);
    void setSecondViewH(int value);
    void setThirdViewX(int value);
    void setThirdViewY(int value);
    void setThirdViewW(int value);
    void setThirdViewH(int value);
    void setFourthViewX(int value);
    void setFourthViewY(int value);
    void setFourthViewW(int value);
    void setFourthViewH(int value);
    void setRepairUiFlag(bool value);
    void setFourViewsFlag(bool value);
    void setScaleNow(float value);
    void setInitScale(float value);
    void setDeleteIslandFlag(bool value);
    void setEditPixelsFlag(bool value);
    void setOpenMagnifyingGlass(bool value);
    void setOpenMagnifySize(int value);
    void setOpenMagnifyMultiple(int value);
    void setEnlargeNum(int value);
    void setShrinkNum(int value);
    void setShowLightPosAdjustSwitch(bool value);
    void setPreviewShowMode(int value);
    void setSomeToolsHideFlag(bool value);
    void setFoldRightFlag(bool value);
    void setSaveSelectModelFlag(bool value);

    // The layer number (from 1) the layer sliders jumped to; the hub bounds
    // it by the layers there are.
    virtual void setJumpLayerShow(int value);
    virtual void setJumpLayerShowDown(int value);
    // Ignores the text: every write gives "--<n>--" with n counting the
    // writes, so items bound to it refresh.
    void setIslandThumbObjName(const QString& ignored);

    // A left press landed on a model; cleared on the release.
    bool modelPressFlag = false;
    // Set by "exportParts": the mesh writers write one file per selected model.
    bool exportPartsFlag = false;
    // The view of the four-view layout (1 to 4) that the last press fell
    // into; 0 before the first press.
    int activeView = 0;
    QPointF lastPressPos;
    // Nothing writes it yet; the camera update tests it with fourViewsFlag.
    int secondViewWord = 0;

signals:
    void triangleLineColor_Notify();
    void previewPainterModeCtrlBtnShow_Notify();
    void formatBrushIsSelColor_Notify();
    void formatBrushTipShowCtrl_Notify();
    void openMagnifySize_Notify();
    void openMagnifyMultiple_Notify();
    void enlargeNum_Notify();
    void shrinkNum_Notify();
    void previewShowMode_Notify();
    void firstViewX_Notify();
    void firstViewY_Notify();
    void firstViewW_Notify();
    void firstViewH_Notify();
    void secondViewX_Notify();
    void secondViewY_Notify();
    void secondViewW_Notify();
    void secondViewH_Notify();
    void thirdViewX_Notify();
    void thirdViewY_Notify();
    void thirdViewW_Notify();
    void thirdViewH_Notify();
    void fourthViewX_Notify();
    void fourthViewY_Notify();
    void fourthViewW_Notify();
    void fourthViewH_Notify();
    void fourViewsFlag_Notify();
    void repairUiHidePlatformFlag_Notify();
    void repairUiFlag_Notify();
    void deleteIslandFlag_Notify();
    void editPixelsFlag_Notify();
    void openMagnifyingGlass_Notify();
    void initScale_Notify();
    void scaleNow_Notify();
    void jumpLayerShow_Notify();
    void jumpLayerShowDown_Notify();
    void islandThumbObjName_Notify();
    void showLightPosAdjustSwitch_Notify();
    void someToolsHideFlag_Notify();
    void foldRightFlag_Notify();
    void saveSelectModelFlag_Notify();
    void supportParaWinClickColor_Notify();
    void enlargeSignals();
    void shrinkSignals();
    void nowScaleChangeSignals();
    void vertexCountChanged();
    void surfaceCountChanged();
    void modelVolumeChanged();
    void supportVolumeChanged();
    void priceChanged();
    void supportPriceChanged();

public:
    // The values; lower layers read and write some of them directly.
    QString supportParaWinClickColor;
    int previewPainterModeCtrlBtnShow = 0;
    bool formatBrushTipShowCtrl = false;
    bool formatBrushIsSelColor = false;
    QColor triangleLineColor;
    int firstViewX = 0;
    int firstViewY = 0;
    int firstViewW = 0;
    int firstViewH = 0;
    int secondViewX = 0;
    int secondViewY = 0;
    int secondViewW = 0;
    int secondViewH = 0;
    int thirdViewX = 0;
    int thirdViewY = 0;
    int thirdViewW = 0;
    int thirdViewH = 0;
    int fourthViewX = 0;
    int fourthViewY = 0;
    int fourthViewW = 0;
    int fourthViewH = 0;
    bool repairUiHidePlatformFlag = false;
    bool repairUiFlag = false;
    bool fourViewsFlag = false;
    float scaleNow = 0;
    float initScale = 0;
    bool deleteIslandFlag = false;
    bool editPixelsFlag = false;
    bool openMagnifyingGlass = false;
    int openMagnifySize = 200;
    int openMagnifyMultiple = 2;
    int enlargeNum = 2;
    int shrinkNum = 2;
    int jumpLayerShow = 0;
    int jumpLayerShowDown = 0;
    QString islandThumbObjName;
    float modelVolume = 0;
    float supportVolume = 0;
    bool showLightPosAdjustSwitch = false;
    int previewShowMode = 0;
    bool someToolsHideFlag = false;
    bool foldRightFlag = false;
    // Set by "saveAs" before the save dialog opens: the writers write only
    // the selected models and clear it.
    bool saveSelectModelFlag = false;
};
