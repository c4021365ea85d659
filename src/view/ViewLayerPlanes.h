#pragma once

#include <QString>
#include <QTimer>

#include <atomic>

class ViewStatePort;
class WindowOpPara;

// The layer view of the 3D view: the two clipping planes, stepping them by
// layers (by the slice result's or an opened slice file's layers where one
// answers, else by layer heights), the layer animation, the texts the height
// sliders show and the layer the preview shows. The plane values live in the
// view state, where the renderers and the lower layers read them; this class
// moves them and announces them through the view state's signals. GUI thread.
class ViewLayerPlanes
{
public:
    explicit ViewLayerPlanes(WindowOpPara& view);

    // The plane the user moved last: the render pass draws the cut there.
    bool lastMovedTop = true;
    // Layer shown by the slice preview; -1 for none. The render pass reads it
    // while the layer buttons step it.
    std::atomic<int> previewLayer{-1};
    QString layerStepCommand;
    int layerStepCount = 0;
    QTimer layerViewTimer;

    // The scene's height, or the opened slice file's in the preview.
    void updateMaxVisibleHeight();
    void setTopVisibleHeightRatio(float ratio, bool force, bool ignoreUpdate);
    void setBottomVisibleHeightRatio(float ratio, bool force, bool ignoreUpdate);
    // Both planes back at the ends of the range: nothing of the scene cut.
    void showFullHeight();
    // "Set_layer", "Set_layer_down", "T_up", "T_down", "B_up", "B_down".
    void layerViewStep(const QString& cmd, int count);
    void stepLayerDown(int modifiers);
    void stepLayerUp(int modifiers);
    // "up", "down" or "stop".
    void startLayerViewAnimotion(const QString& cmd, int layerNrEveryTime);
    // One tick of the layer animation.
    void layerViewTick();
    void toggleLayerViewAnimation();
    // Reading a text also updates the layer number the sliders show.
    QString topVisibleHeightText();
    QString bottomVisibleHeightText();
    // The view state's mode changed.
    void onUiModeChanged();

private:
    bool isLayered() const;
    float stepHeight(int count) const;
    float layerThickness() const;
    void resyncTopLayer();
    void resyncBottomLayer();
    void askShownLayer(void (ViewStatePort::*ask)(float, int&), float height);
    void followMovedPlane(float height);
    void stepPlaneLayered(const QString& cmd, int count);
    void stepPlaneFree(const QString& cmd, int count);
    void stepOnePlane(int modifiers, const QString& direction);
    float ratioOfHeight(float height) const;
    QString planeText(double ratio, bool top);
    void announcePlaneTexts();

    WindowOpPara& view_;
    QString lastUiMode_;
};
