#pragma once

#include <QColor>
#include <QHash>
#include <QMargins>
#include <QObject>
#include <QRect>
#include <QSize>
#include <QString>
#include <QTimer>
#include <QVector3D>

#include <array>
#include <atomic>
#include <limits>

#include "scene/WindowOpHub.h"
#include "view/HoverAnswer.h"
#include "view/ViewCamera.h"
#include "view/ViewLayerPlanes.h"

class Model;

// Process-wide state of the 3D view and the main window as QML sees it: the
// properties and calls of the view, the viewport, the mode flags and the
// scratch state the view item and the render pass share. The camera moves
// through ViewCamera, the clipping planes of the layer view through
// ViewLayerPlanes; what the lower layers read lives in ViewStatePort, the
// progress line and the signals through which the view hands mouse events to
// the tools in WindowOpHub, and the files the user opens or saves go to
// ModelFileService. Created on first use on the GUI thread and kept until
// the process ends.
class WindowOpPara : public WindowOpHub
{
    Q_OBJECT
    Q_PROPERTY(bool mouseClickRotateCenter READ getMouseClickRotateCenter WRITE setMouseClickRotateCenter NOTIFY
                   mouseClickRotateCenter_Notify)
    Q_PROPERTY(QString saveProjPath READ getSaveProjPath WRITE setSaveProjPath NOTIFY saveProjPath_Notify)
    Q_PROPERTY(QString rulerShowText READ getRulerShowText WRITE setRulerShowText NOTIFY rulerShowText_Notify)
    Q_PROPERTY(double rulerLen READ getRulerLen WRITE setRulerLen NOTIFY rulerLen_Notify)
    Q_PROPERTY(double startMotionZ READ getStartMotionZ NOTIFY startMotionZ_Notify)
    Q_PROPERTY(double topVisibleHeight_Ratio READ getTopVisibleHeightRatio NOTIFY topVisibleHeight_Ratio_Notify)
    Q_PROPERTY(double bottomVisibleHeight_Ratio READ getBottomVisibleHeightRatio NOTIFY
                   bottomVisibleHeight_Ratio_Notify)
    Q_PROPERTY(double hideMinX READ getHideMinX WRITE setHideMinX NOTIFY hideMinX_Notify)
    Q_PROPERTY(double hideMaxX READ getHideMaxX WRITE setHideMaxX NOTIFY hideMaxX_Notify)
    Q_PROPERTY(double hideMinY READ getHideMinY WRITE setHideMinY NOTIFY hideMinY_Notify)
    Q_PROPERTY(double hideMaxY READ getHideMaxY WRITE setHideMaxY NOTIFY hideMaxY_Notify)
    Q_PROPERTY(bool sliderXState READ getSliderXState WRITE setSliderXState NOTIFY sliderXState_Notify)
    Q_PROPERTY(bool sliderYState READ getSliderYState WRITE setSliderYState NOTIFY sliderYState_Notify)
    Q_PROPERTY(bool sliderZState READ getSliderZState WRITE setSliderZState NOTIFY sliderZState_Notify)
    Q_PROPERTY(int sliderWhichAxis READ getSliderWhichAxis WRITE setSliderWhichAxis NOTIFY sliderWhichAxis_Notify)
    Q_PROPERTY(bool isSupportMode READ getIsSupportMode NOTIFY isSupportMode_Notify)
    Q_PROPERTY(QString s_topVisibleHeight READ topVisibleHeightText NOTIFY topVisibleHeight_Ratio_Notify)
    Q_PROPERTY(QString s_bottomVisibleHeight READ bottomVisibleHeightText NOTIFY bottomVisibleHeight_Ratio_Notify)
    Q_PROPERTY(QString s_currPickPosition READ currPickPositionText NOTIFY s_currPickPosition_Notify)
    Q_PROPERTY(int applicationWidth READ getApplicationWidth NOTIFY applicationWidth_Notify)
    Q_PROPERTY(int applicationHeight READ getApplicationHeight NOTIFY applicationHeight_Notify)
    Q_PROPERTY(QString uiMode READ getUiMode WRITE setUiMode NOTIFY uiMode_Notify)
    Q_PROPERTY(bool bModelEditModel READ getBModelEditModel NOTIFY bModelEditModel_Notify)
    Q_PROPERTY(QString softwareVersion READ getSoftwareVersion WRITE setSoftwareVersion NOTIFY softwareVersion_Notify)
    Q_PROPERTY(int screenAvailableHeight READ getScreenAvailableHeight NOTIFY screenAvailableHeight_Notify)
    Q_PROPERTY(int screenAvailableWidth READ getScreenAvailableWidth NOTIFY screenAvailableWidth_Notify)
    Q_PROPERTY(QColor bgColor READ getBgColor WRITE setBgColor NOTIFY bgColor_Notify)
    Q_PROPERTY(QColor fgColor READ getFgColor WRITE setFgColor NOTIFY fgColor_Notify)
    Q_PROPERTY(int xAxialX READ getXAxialX WRITE setXAxialX NOTIFY xAxialX_Notify)
    Q_PROPERTY(int xAxialY READ getXAxialY WRITE setXAxialY NOTIFY xAxialY_Notify)
    Q_PROPERTY(int yAxialX READ getYAxialX WRITE setYAxialX NOTIFY yAxialX_Notify)
    Q_PROPERTY(int yAxialY READ getYAxialY WRITE setYAxialY NOTIFY yAxialY_Notify)
    Q_PROPERTY(int zAxialX READ getZAxialX WRITE setZAxialX NOTIFY zAxialX_Notify)
    Q_PROPERTY(int zAxialY READ getZAxialY WRITE setZAxialY NOTIFY zAxialY_Notify)
    Q_PROPERTY(bool bShowFullSupport READ getBShowFullSupport WRITE setBShowFullSupport NOTIFY bShowFullSupport_Notify)
    Q_PROPERTY(int visibleAxialIndex READ getVisibleAxialIndex WRITE setVisibleAxialIndex NOTIFY
                   visibleAxialIndex_Notify)
    Q_PROPERTY(int xLightPos READ getXLightPos WRITE setXLightPos NOTIFY xLightPos_Notify)
    Q_PROPERTY(int yLightPos READ getYLightPos WRITE setYLightPos NOTIFY yLightPos_Notify)
    Q_PROPERTY(int modelViewCurrIndex READ getModelViewCurrIndex WRITE setModelViewCurrIndex NOTIFY
                   modelViewCurrIndex_Notify)
    Q_PROPERTY(float qmlXRotate READ getQmlXRotate WRITE setQmlXRotate NOTIFY qmlXRotate_Notify)
    Q_PROPERTY(float qmlYRotate READ getQmlYRotate WRITE setQmlYRotate NOTIFY qmlYRotate_Notify)
    Q_PROPERTY(float qmlZRotate READ getQmlZRotate WRITE setQmlZRotate NOTIFY qmlZRotate_Notify)
    Q_PROPERTY(bool isHoverModel READ getIsHoverModel WRITE setIsHoverModel NOTIFY isHoverModel_Notify)
    Q_PROPERTY(bool isVisibleWelcome READ getIsVisibleWelcome WRITE setIsVisibleWelcome NOTIFY isVisibleWelcome_Notify)
    Q_PROPERTY(bool isSlicerFlag READ getIsSlicerFlag WRITE setIsSlicerFlag NOTIFY isSlicerFlag_Notify)

public:
    static WindowOpPara* getInstance();
    ~WindowOpPara() override;

    using CameraPose = ViewCamera::CameraPose;
    using FixedView = ViewCamera::FixedView;

    // --- camera -------------------------------------------------------------
    // Fine factor of mouse rotation and layer stepping; 0.15 while Control is held.
    float rotateSpeed = 1.0f;
    // Screen offsets of the axis letters of the axis mini-view:
    // xAxialX, xAxialY, yAxialX, yAxialY, zAxialX, zAxialY.
    std::array<int, 6> axisLabels{};
    float qmlXRotate = 0.0f, qmlYRotate = 0.0f, qmlZRotate = 0.0f;

    // --- viewport and window ------------------------------------------------
    int windowWidth = 0;
    int windowHeight = 0;
    QSize viewportSize;
    // What the bars over the view's edges cover, in logical pixels: framing
    // keeps the scene out from under them.
    QMarginsF viewInsets;
    QRect screenGeometry;
    QRect availableGeometry;
    int applicationX = 0;
    int applicationY = 0;
    int applicationWidth = 1024;
    int applicationHeight = 830;

    // --- modes and flags ----------------------------------------------------
    QString viewMode = QStringLiteral("normal");
    bool xRayView = false;
    bool showMachineOutline = false;
    bool mouseClickRotateCenter = false;
    bool bShowFullSupport = true;
    bool isVisibleWelcome = true;
    int visibleAxialIndex = 2;
    bool sliderXState = true, sliderYState = true, sliderZState = true;
    int sliderWhichAxis = -1;
    double hideMinX = std::numeric_limits<double>::lowest();
    double hideMaxX = std::numeric_limits<double>::max();
    double hideMinY = std::numeric_limits<double>::lowest();
    double hideMaxY = std::numeric_limits<double>::max();
    int xLightPos = 0, yLightPos = 0;
    QString rulerShowText;
    double rulerLen = 0.0;
    QString softwareVersion;
    QColor bgColor;
    QColor fgColor;

    // --- models and files ---------------------------------------------------
    // The model whose drop animation runs, and its offset (z: the motion height).
    Model* motionModel = nullptr;
    QVector3D motionOffset;
    float startMotionZ = 300.0f;
    // The scene view item, set by its constructor; null without one.
    QObject* mainWindow = nullptr;

    // --- view-item scratch state (beside ViewStatePort's) -------------------
    bool altHeld = false, shiftHeld = false, ctrlHeld = false;
    bool uHeld = false, rHeld = false, hHeld = false, wHeld = false;
    // The hover pick's model, part, face and triangle are ViewStatePort's,
    // where the support layers read them; here only the depth (NDC) of
    // pickPoint.
    float pickDepth = 0.0f;
    // The hover pick's own bookkeeping: the render pass picks at all (until
    // its renderer goes), and the mouse position its last completed pick
    // looked at (render mutex).
    std::atomic<bool> hoverPickRunning{false};
    QPointF hoverPickedAt;
    // The pointer over the view as the GUI thread moved it last, and how
    // many moves it has made. GUI thread only: a move never waits for the
    // frame being drawn. The view's synchronisation hands it to the frames
    // (mousePos, lastMousePos), while this thread waits.
    struct Pointer
    {
        QPointF position;
        QPoint last;
        quint64 moves = 0;
    };
    Pointer pointer;
    // The last hover pick the render pass handed to the GUI thread (GUI
    // thread only); see HoverAnswer.
    HoverAnswer hover;
    // A press waits for the pick of its position: the frame that made it
    // tells the view item (PendingPressEvents).
    std::atomic<bool> pressPickAwaited{false};
    QVector3D pressPickPoint;
    QVector3D pressPickNormal;
    // -100000 when nothing is hovered.
    float hangHeight = 10.0f;

    // --- what the view state is made of -------------------------------------
    // Moves the camera above and animates it.
    ViewCamera camera{*this};
    // Moves the clipping planes of the layer view and steps its layers.
    ViewLayerPlanes layerPlanes{*this};

    // --- property accessors -------------------------------------------------
    bool getMouseClickRotateCenter() const { return mouseClickRotateCenter; }
    void setMouseClickRotateCenter(bool value);
    QString getSaveProjPath() const { return saveProjPath; }
    void setSaveProjPath(const QString& value);
    QString getRulerShowText() const { return rulerShowText; }
    void setRulerShowText(const QString& value);
    double getRulerLen() const { return rulerLen; }
    void setRulerLen(double value);
    double getStartMotionZ() const { return startMotionZ; }
    double getTopVisibleHeightRatio() const { return topVisibleHeight_Ratio; }
    double getBottomVisibleHeightRatio() const { return bottomVisibleHeight_Ratio; }
    double getHideMinX() const { return hideMinX; }
    void setHideMinX(double value);
    double getHideMaxX() const { return hideMaxX; }
    void setHideMaxX(double value);
    double getHideMinY() const { return hideMinY; }
    void setHideMinY(double value);
    double getHideMaxY() const { return hideMaxY; }
    void setHideMaxY(double value);
    bool getSliderXState() const { return sliderXState; }
    void setSliderXState(bool value);
    bool getSliderYState() const { return sliderYState; }
    void setSliderYState(bool value);
    bool getSliderZState() const { return sliderZState; }
    void setSliderZState(bool value);
    int getSliderWhichAxis() const { return sliderWhichAxis; }
    void setSliderWhichAxis(int value);
    bool getIsSupportMode() const { return isSupportMode; }
    QString topVisibleHeightText() { return layerPlanes.topVisibleHeightText(); }
    QString bottomVisibleHeightText() { return layerPlanes.bottomVisibleHeightText(); }
    QString currPickPositionText() const;
    int getApplicationWidth() const { return applicationWidth; }
    int getApplicationHeight() const { return applicationHeight; }
    bool getBModelEditModel() const { return bModelEditModel; }
    QString getSoftwareVersion() const { return softwareVersion; }
    void setSoftwareVersion(const QString& value);
    int getScreenAvailableHeight() const { return availableGeometry.height(); }
    int getScreenAvailableWidth() const { return availableGeometry.width(); }
    QColor getBgColor() const { return bgColor; }
    void setBgColor(const QColor& color);
    QColor getFgColor() const { return fgColor; }
    void setFgColor(const QColor& color);
    int getXAxialX() const { return axisLabels[0]; }
    void setXAxialX(int value);
    int getXAxialY() const { return axisLabels[1]; }
    void setXAxialY(int value);
    int getYAxialX() const { return axisLabels[2]; }
    void setYAxialX(int value);
    int getYAxialY() const { return axisLabels[3]; }
    void setYAxialY(int value);
    int getZAxialX() const { return axisLabels[4]; }
    void setZAxialX(int value);
    int getZAxialY() const { return axisLabels[5]; }
    void setZAxialY(int value);
    bool getBShowFullSupport() const { return bShowFullSupport; }
    void setBShowFullSupport(bool value);
    int getVisibleAxialIndex() const { return visibleAxialIndex; }
    void setVisibleAxialIndex(int value);
    int getXLightPos() const { return xLightPos; }
    void setXLightPos(int value);
    int getYLightPos() const { return yLightPos; }
    void setYLightPos(int value);
    int getModelViewCurrIndex() const { return modelViewCurrIndex; }
    void setModelViewCurrIndex(int value);
    float getQmlXRotate() const { return qmlXRotate; }
    void setQmlXRotate(float value);
    float getQmlYRotate() const { return qmlYRotate; }
    void setQmlYRotate(float value);
    float getQmlZRotate() const { return qmlZRotate; }
    void setQmlZRotate(float value);
    bool getIsHoverModel() const { return hover.hovered; }
    void setIsHoverModel(bool value);
    bool getIsVisibleWelcome() const { return isVisibleWelcome; }
    void setIsVisibleWelcome(bool value);
    bool getIsSlicerFlag() const { return isSlicerFlag; }

    // --- invokable surface --------------------------------------------------
    Q_INVOKABLE void resetFourViewPos() { camera.resetFourViewPos(); }
    Q_INVOKABLE void refreshUI();
    Q_INVOKABLE void qmlViewCtrlAngle(int angle, int axis) { camera.qmlViewCtrlAngle(angle, axis); }
    Q_INVOKABLE void qmlViewCtrlAngle(int angle) { qmlViewCtrlAngle(angle, 3); }
    Q_INVOKABLE void qmlViewCtrlAngle() { qmlViewCtrlAngle(90, 3); }
    Q_INVOKABLE void qmlViewCtrlLeftClick() { camera.qmlViewCtrlLeftClick(); }
    Q_INVOKABLE void qmlViewCtrlRightClick() { camera.qmlViewCtrlRightClick(); }
    Q_INVOKABLE int getWIDTH() const { return viewportWidth; }
    Q_INVOKABLE void setBottomVisibleHeightRatio(float ratio, bool force, bool ignoreUpdate)
    {
        layerPlanes.setBottomVisibleHeightRatio(ratio, force, ignoreUpdate);
    }
    Q_INVOKABLE void setBottomVisibleHeightRatio(float ratio, bool force) { setBottomVisibleHeightRatio(ratio, force, false); }
    Q_INVOKABLE void setBottomVisibleHeightRatio(float ratio) { setBottomVisibleHeightRatio(ratio, false, false); }
    Q_INVOKABLE void setBottomVisibleHeightRatio() { setBottomVisibleHeightRatio(-1.0f, false, false); }
    Q_INVOKABLE void setTopVisibleHeightRatio(float ratio, bool force, bool ignoreUpdate)
    {
        layerPlanes.setTopVisibleHeightRatio(ratio, force, ignoreUpdate);
    }
    Q_INVOKABLE void setTopVisibleHeightRatio(float ratio, bool force) { setTopVisibleHeightRatio(ratio, force, false); }
    Q_INVOKABLE void setTopVisibleHeightRatio(float ratio) { setTopVisibleHeightRatio(ratio, false, false); }
    Q_INVOKABLE void setTopVisibleHeightRatio() { setTopVisibleHeightRatio(-1.0f, false, false); }
    // Both planes back at the ends of the range: nothing of the scene cut.
    void showFullHeight() override { layerPlanes.showFullHeight(); }
    Q_INVOKABLE void setViewMode(QString mode);
    Q_INVOKABLE bool get_perspective() const { return perspectiveFlag; }
    Q_INVOKABLE void switchPerspective();
    Q_INVOKABLE void setSupportMode(bool enable) override;
    Q_INVOKABLE void focuseChanged(bool focus);
    Q_INVOKABLE void updateApplicationSize(int x, int y, int width, int height);
    Q_INVOKABLE void qmlLoadDone_Callback() {}
    Q_INVOKABLE void startLayerViewAnimotion(QString cmd, int layerNrEveryTime) override
    {
        layerPlanes.startLayerViewAnimotion(cmd, layerNrEveryTime);
    }
    Q_INVOKABLE void setViewAxis(QString axis, bool motion) { camera.setViewAxis(axis, motion); }
    Q_INVOKABLE void setViewAxis(QString axis) { setViewAxis(axis, true); }
    Q_INVOKABLE void setViewInsets(qreal left, qreal top, qreal right, qreal bottom)
    {
        camera.setViewInsets(left, top, right, bottom);
    }
    void lookAt(const QVector3D& point) override { camera.lookAt(point); }
    Q_INVOKABLE void restoreViewAxia(bool motion) { camera.restoreViewAxia(motion); }
    Q_INVOKABLE void restoreViewAxia() { restoreViewAxia(true); }
    Q_INVOKABLE void set_bShowMachineOutline(bool visible);
    Q_INVOKABLE void setModelEditMode(bool visible);
    Q_INVOKABLE QString getPathUrl(QString fileName) const { return ModelFileService::fileUrl(fileName); }
    Q_INVOKABLE bool selectFile(QString fileName) { return ModelFileService::revealInFileManager(fileName); }
    Q_INVOKABLE QString getPathDir(QString fileName) const { return ModelFileService::folderOf(fileName); }
    Q_INVOKABLE void tryToClose();

    // --- operations for the rest of the program -----------------------------
    void updateViewMatrix(bool axisView) override { camera.updateViewMatrix(axisView); }
    void updateMaxVisibleHeight() override { layerPlanes.updateMaxVisibleHeight(); }
    void layerViewStep(const QString& cmd, int count) override { layerPlanes.layerViewStep(cmd, count); }
    QPointF adjustForToolPanel(const QPointF& position) const override;
    // The pointer moved over the view (GUI thread); `last` is its whole
    // pixel, the one drags measure from.
    void movePointer(const QPointF& position, const QPoint& last);
    // Called by the view item's synchronisation with device-pixel sizes.
    void setViewport(QSize view, QSize window);
    void setCurrentModel(bool selected, Model* model) override;
    void dropModelIn(Model* model) override;
    void forgetModel(const Model* model) override;
    // For job threads that change a model's mesh while it is shown: asks for
    // a redraw and waits until the frame took the new mesh up.
    void requestUpdateAndWait(Model* model);
    void refreshXRayFlag();
    void stepLayerDown(int modifiers) override { layerPlanes.stepLayerDown(modifiers); }
    void stepLayerUp(int modifiers) override { layerPlanes.stepLayerUp(modifiers); }
    void toggleLayerViewAnimation() override { layerPlanes.toggleLayerViewAnimation(); }
    QColor previewBackground() const override { return bgColor; }
    QColor previewForeground() const override { return fgColor; }
    QRect applicationRect() const override { return {applicationX, applicationY, applicationWidth, applicationHeight}; }

    static float nearestTurn(float angle, float target) { return ViewCamera::nearestTurn(angle, target); }
    QVector<QVector3D> sceneBoxCorners(bool whereModelsLand = false) const
    {
        return camera.sceneBoxCorners(whereModelsLand);
    }
    void frameRegion(const QVector3D& centre, float size) override { camera.frameRegion(centre, size); }

    // Longest wait of requestUpdateAndWait, for a window that paints no frame.
    static constexpr int updateWaitLimitMs = 5000;

public slots:
    // Posted by the render pass after its hover pick (GUI thread).
    void takeHoverAnswer(const HoverAnswer& answer);
    void beforeConfSaveSlot();
    void layerViewTimer_Slot() { layerPlanes.layerViewTick(); }
    void switchCenterModelTimer_Slot() { camera.switchCenterModel(); }
    void switchViewer() { camera.switchViewer(); }
    void factorySettingSlot();

signals:
    void mouseClickRotateCenter_Notify();
    void saveProjPath_Notify();
    void rulerShowText_Notify();
    void rulerLen_Notify();
    void startMotionZ_Notify();
    void topVisibleHeight_Ratio_Notify();
    void bottomVisibleHeight_Ratio_Notify();
    void hideMinX_Notify();
    void hideMaxX_Notify();
    void hideMinY_Notify();
    void hideMaxY_Notify();
    void sliderXState_Notify();
    void sliderYState_Notify();
    void sliderZState_Notify();
    void sliderWhichAxis_Notify();
    void isSupportMode_Notify();
    void s_currPickPosition_Notify();
    void applicationWidth_Notify();
    void applicationHeight_Notify();
    void bModelEditModel_Notify();
    void softwareVersion_Notify();
    void screenAvailableHeight_Notify();
    void screenAvailableWidth_Notify();
    void bgColor_Notify();
    void fgColor_Notify();
    void xAxialX_Notify();
    void xAxialY_Notify();
    void yAxialX_Notify();
    void yAxialY_Notify();
    void zAxialX_Notify();
    void zAxialY_Notify();
    void bShowFullSupport_Notify();
    void visibleAxialIndex_Notify();
    void xLightPos_Notify();
    void yLightPos_Notify();
    void modelViewCurrIndex_Notify();
    void qmlXRotate_Notify();
    void qmlYRotate_Notify();
    void qmlZRotate_Notify();
    void isHoverModel_Notify();
    void isVisibleWelcome_Notify();
    // The application ends; the close control quits the event loop on it.
    void requestClose();

private:
    WindowOpPara();

    // construction and settings
    void loadStoredState_();
    static QColor colorFromSetting_(const QString& text, const QColor& fallback);
    void storeColor_(const QString& key, const QColor& color);

    // closing
    void closeApplication_();
};
