#pragma once

#include <QImage>
#include <QObject>
#include <QPointF>
#include <QString>

#include "slicer/SignalHubPort.h"

// Small pieces of interface state and signals shared between QML and the
// program, shown to QML as properties: the layer sliders, the zoom of the 2D
// layer preview, the four-view layout, flags of the island and repair pages,
// the model and support volume with their price, and the vertex and facet
// counts of the scene in the status bar. The stored values are
// SignalHubPort's; this class adds the figures computed on reading, the layer
// jumps and the active view of the four-view layout. One per process, created
// on first use on the GUI thread.
class QmlSignalProxy : public SignalHubPort
{
    Q_OBJECT
    Q_PROPERTY(QString supportParaWinClickColor READ getSupportParaWinClickColor WRITE
                   setSupportParaWinClickColor NOTIFY supportParaWinClickColor_Notify)
    Q_PROPERTY(int previewPainterModeCtrlBtnShow READ getPreviewPainterModeCtrlBtnShow
                   WRITE setPreviewPainterModeCtrlBtnShow NOTIFY previewPainterModeCtrlBtnShow_Notify)
    Q_PROPERTY(bool formatBrushTipShowCtrl READ getFormatBrushTipShowCtrl NOTIFY formatBrushTipShowCtrl_Notify)
    Q_PROPERTY(bool formatBrushIsSelColor READ getFormatBrushIsSelColor NOTIFY formatBrushIsSelColor_Notify)
    Q_PROPERTY(QColor triangleLineColor READ getTriangleLineColor WRITE setTriangleLineColor NOTIFY
                   triangleLineColor_Notify)
    Q_PROPERTY(int firstViewX READ getFirstViewX WRITE setFirstViewX NOTIFY firstViewX_Notify)
    Q_PROPERTY(int firstViewY READ getFirstViewY WRITE setFirstViewY NOTIFY firstViewY_Notify)
    Q_PROPERTY(int firstViewW READ getFirstViewW WRITE setFirstViewW NOTIFY firstViewW_Notify)
    Q_PROPERTY(int firstViewH READ getFirstViewH WRITE setFirstViewH NOTIFY firstViewH_Notify)
    Q_PROPERTY(int secondViewX READ getSecondViewX WRITE setSecondViewX NOTIFY secondViewX_Notify)
    Q_PROPERTY(int secondViewY READ getSecondViewY WRITE setSecondViewY NOTIFY secondViewY_Notify)
    Q_PROPERTY(int secondViewW READ getSecondViewW WRITE setSecondViewW NOTIFY secondViewW_Notify)
    Q_PROPERTY(int secondViewH READ getSecondViewH WRITE setSecondViewH NOTIFY secondViewH_Notify)
    Q_PROPERTY(int thirdViewX READ getThirdViewX WRITE setThirdViewX NOTIFY thirdViewX_Notify)
    Q_PROPERTY(int thirdViewY READ getThirdViewY WRITE setThirdViewY NOTIFY thirdViewY_Notify)
    Q_PROPERTY(int thirdViewW READ getThirdViewW WRITE setThirdViewW NOTIFY thirdViewW_Notify)
    Q_PROPERTY(int thirdViewH READ getThirdViewH WRITE setThirdViewH NOTIFY thirdViewH_Notify)
    Q_PROPERTY(int fourthViewX READ getFourthViewX WRITE setFourthViewX NOTIFY fourthViewX_Notify)
    Q_PROPERTY(int fourthViewY READ getFourthViewY WRITE setFourthViewY NOTIFY fourthViewY_Notify)
    Q_PROPERTY(int fourthViewW READ getFourthViewW WRITE setFourthViewW NOTIFY fourthViewW_Notify)
    Q_PROPERTY(int fourthViewH READ getFourthViewH WRITE setFourthViewH NOTIFY fourthViewH_Notify)
    Q_PROPERTY(bool repairUiHidePlatformFlag READ getRepairUiHidePlatformFlag WRITE setRepairUiHidePlatformFlag NOTIFY
                   repairUiHidePlatformFlag_Notify)
    Q_PROPERTY(bool repairUiFlag READ getRepairUiFlag WRITE setRepairUiFlag NOTIFY repairUiFlag_Notify)
    Q_PROPERTY(bool fourViewsFlag READ getFourViewsFlag WRITE setFourViewsFlag NOTIFY fourViewsFlag_Notify)
    Q_PROPERTY(float scaleNow READ getScaleNow WRITE setScaleNow NOTIFY scaleNow_Notify)
    Q_PROPERTY(float initScale READ getInitScale WRITE setInitScale NOTIFY initScale_Notify)
    Q_PROPERTY(bool deleteIslandFlag READ getDeleteIslandFlag WRITE setDeleteIslandFlag NOTIFY deleteIslandFlag_Notify)
    Q_PROPERTY(bool editPixelsFlag READ getEditPixelsFlag WRITE setEditPixelsFlag NOTIFY editPixelsFlag_Notify)
    Q_PROPERTY(bool openMagnifyingGlass READ getOpenMagnifyingGlass WRITE setOpenMagnifyingGlass NOTIFY
                   openMagnifyingGlass_Notify)
    Q_PROPERTY(int openMagnifySize READ getOpenMagnifySize WRITE setOpenMagnifySize NOTIFY openMagnifySize_Notify)
    Q_PROPERTY(int openMagnifyMultiple READ getOpenMagnifyMultiple WRITE setOpenMagnifyMultiple NOTIFY
                   openMagnifyMultiple_Notify)
    Q_PROPERTY(int enlargeNum READ getEnlargeNum WRITE setEnlargeNum NOTIFY enlargeNum_Notify)
    Q_PROPERTY(int shrinkNum READ getShrinkNum WRITE setShrinkNum NOTIFY shrinkNum_Notify)
    Q_PROPERTY(int jumpLayerShow READ getJumpLayerShow WRITE setJumpLayerShow NOTIFY jumpLayerShow_Notify)
    Q_PROPERTY(int jumpLayerShowDown READ getJumpLayerShowDown WRITE setJumpLayerShowDown NOTIFY
                   jumpLayerShowDown_Notify)
    Q_PROPERTY(QString islandThumbObjName READ getIslandThumbObjName WRITE setIslandThumbObjName NOTIFY
                   islandThumbObjName_Notify)
    Q_PROPERTY(qulonglong vertexCount READ getVertexCount WRITE setVertexCount NOTIFY vertexCountChanged)
    Q_PROPERTY(qulonglong surfaceCount READ getSurfaceCount WRITE setSurfaceCount NOTIFY surfaceCountChanged)
    Q_PROPERTY(float modelVolume READ getModelVolume WRITE setModelVolume NOTIFY modelVolumeChanged)
    Q_PROPERTY(float supportVolume READ getSupportVolume WRITE setSupportVolume NOTIFY supportVolumeChanged)
    Q_PROPERTY(float price READ getPrice WRITE setPrice NOTIFY priceChanged)
    // A volume run is queued or under way: the figures above are an earlier
    // scene's.
    Q_PROPERTY(bool volumeMeasuring READ getVolumeMeasuring NOTIFY volumeMeasuringChanged)
    Q_PROPERTY(float supportPrice READ getSupportPrice WRITE setSupportPrice NOTIFY supportPriceChanged)
    Q_PROPERTY(bool showLightPosAdjustSwitch READ getShowLightPosAdjustSwitch WRITE setShowLightPosAdjustSwitch NOTIFY
                   showLightPosAdjustSwitch_Notify)
    Q_PROPERTY(int previewShowMode READ getPreviewShowMode WRITE setPreviewShowMode NOTIFY previewShowMode_Notify)
    Q_PROPERTY(bool someToolsHideFlag READ getSomeToolsHideFlag WRITE setSomeToolsHideFlag NOTIFY
                   someToolsHideFlag_Notify)
    Q_PROPERTY(bool foldRightFlag READ getFoldRightFlag WRITE setFoldRightFlag NOTIFY foldRightFlag_Notify)
    Q_PROPERTY(bool saveSelectModelFlag READ getSaveSelectModelFlag WRITE setSaveSelectModelFlag NOTIFY
                   saveSelectModelFlag_Notify)
public:
    static QmlSignalProxy* getInstance();

    // Stores, remembers it in the global settings and announces.
    void setRepairUiHidePlatformFlag(bool value);
    // Jumps beyond the last layer stop one past it; in the model view a jump
    // above the scene's top is ignored, and -1 goes to the top.
    void setJumpLayerShow(int value) override;
    void setJumpLayerShowDown(int value) override;

    // Vertices and facets of the scene's models and of their supports,
    // counted on every read. A write only announces.
    qulonglong getVertexCount();
    void setVertexCount(qulonglong ignored);
    qulonglong getSurfaceCount();
    void setSurfaceCount(qulonglong ignored);
    // A write takes the volume of the volume job's last run (mm^3).
    void setModelVolume(float ignored);
    void setSupportVolume(float ignored);
    // Also while queued loads may still put a model on the plate: a load
    // adds it from the job thread, before the window takes it in and has
    // the scene measured, and the last figure would stand beside it.
    bool getVolumeMeasuring() const { return volumeMeasuring || modelsArriving; }
    void setVolumeMeasuring(bool measuring);
    void setModelsArriving(bool arriving);
    // Resin price of models and supports, and of the supports alone,
    // computed on every read from the volumes and the printer's resin price.
    float getPrice();
    void setPrice(float ignored);
    float getSupportPrice();
    void setSupportPrice(float ignored);

    // The view of the four-view layout a press at pos (view pixels) fell into.
    void updateActiveView(QPointF pos);

    // The price of a resin volume (mm^3) at the given price per unit; per
    // mass when perVolume is false.
    static float priceOf(float volume, double resinPrice, double resinDensity, bool perVolume);

    Q_INVOKABLE void modelStatusChange(int count);
    Q_INVOKABLE void sendSenlargeSig();
    Q_INVOKABLE void sendShrinkSig();
    Q_INVOKABLE void sendNowScaleChangeSig();
    // The number of layers of the previewed slice file.
    Q_INVOKABLE int getModelTotalLayer();
    Q_INVOKABLE void setPreviewPainterMode(int mode);
    Q_INVOKABLE void setPreviewPainterMode();
    Q_INVOKABLE void jumpLayer(int layer, int upDown);
    Q_INVOKABLE void jumpLayer(int layer) { jumpLayer(layer, 0); }
    Q_INVOKABLE void jumpLayerDown(int layer, int upDown);
    Q_INVOKABLE void jumpLayerDown(int layer) { jumpLayerDown(layer, 0); }
    Q_INVOKABLE void selectModelOnly(bool enable);
    Q_INVOKABLE void qmlStatusBarAllChange();
    // Picks the colour of the image at (x, y) into supportParaWinClickColor.
    Q_INVOKABLE void supportParaImagePixelGet(QImage image, int x, int y);

signals:
    void volumeMeasuringChanged();

public slots:
    void updateUI();
    // Queues the volume job and announces the status-bar figures.
    void statusBarAllChange();
    void formatBrushTipShowSlot();

private:
    QmlSignalProxy();
    // The layer a jump may reach, or -1 when the jump is to be ignored.
    int boundedJump_(int value);
    static bool readRepairUiHidePlatformFlag_();

    qulonglong vertexTotal = 0;
    qulonglong facetTotal = 0;
    float cachedPrice = 0.0f;
    float cachedSupportPrice = 0.0f;
    bool volumeMeasuring = false;
    bool modelsArriving = false;
};
