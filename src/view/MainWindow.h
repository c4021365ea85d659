#pragma once

#include <QQuickItem>

#include "view/PendingPressEvents.h"

#include <functional>
#include <vector>

class MainWindowRenderer;
class Mouse3DInput;
class QQuickWindow;

// The QML item of the 3D scene ("MainWindow" of module Vexil 1.0). It draws
// nothing itself: it hooks the window's scene-graph signals so that
// MainWindowRenderer paints the scene on the render thread before the QML,
// and it turns the mouse, wheel, key, 3D-mouse and drop events on the view
// into changes of the view state (WindowOpPara), calls of the model tools
// and the model list, and signals for the tools that listen to the view.
//
// The passes draw from the framebuffer's origin, so the item fills its
// window; the panels of the main window lie over it.
class MainWindow : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(int mainWindowID READ getMainWindowID WRITE setMainWindowID NOTIFY mainWindowID_Notify)
    Q_PROPERTY(double motionZ READ getMotionZ WRITE setMotionZ NOTIFY motionZChangeSig)
public:
    explicit MainWindow(QQuickItem* parent = nullptr);
    ~MainWindow() override;

    int getMainWindowID() const { return mainWindowID; }
    void setMainWindowID(int value);
    // Reads the drop animation's height; the animation only writes it.
    double getMotionZ() const;
    void setMotionZ(double value);
    // The render pass made the pick a held press waited for (queued from
    // the render thread).
    void pressPickArrived();
    // Input of the window waits behind a press for the pick of its
    // position: what the user did last has not yet acted.
    bool holdsInput() const { return pendingPresses_.holding(); }

    int mainWindowID = 0;
    // Between hover-enter and hover-leave: an empty pixel under the cursor
    // then clears the hovered model.
    bool hovering = false;
    // From a press until its release.
    bool pressed = false;
    // The left press fell beside every model and handle: released where it
    // was pressed, it clears the selection.
    bool pressBesideModels = false;
    // Cleared by the first wheel event, which first takes its position.
    bool firstWheel = true;
    // Time of day (ms) of the last 3D-mouse rotation: wheel zoom waits 30 ms.
    int lastMouse3DRotateMs = -1000;
    MainWindowRenderer* renderer = nullptr;
    // Made after the first synchronisation; lives until the process ends.
    Mouse3DInput* mouse3DInput = nullptr;

signals:
    // A loaded model joined the scene: the QML restarts the drop animation.
    void motionZChangeSig();
    void mainWindowID_Notify();

public slots:
    void sync();
    void cleanup();
    void onMouse3DMove(std::vector<float>& vec);
    void updateCursor() {}
    void handleWindowChanged(QQuickWindow* win);

    // A key of the view's table pressed while another item has the focus
    // (a text field, the model list): the window's shortcuts pass it on.
    void pressKey(int key, int modifiers);
    // Undo (false) or redo (true) from the window's shortcuts, in its place
    // behind a click still waiting for its pick.
    void pressHistoryKey(bool redo);
    void rightMenuSaveSlot();
    void rightMenuSaveAsSlot();
    void rightMenuSelModelSlot();
    void rightMenuUnSelModelSlot();
    void rightMenuReverseSlot();
    void rightMenuDelModelSlot();
    void rightMenuCopyPasteSlot();
    void rightMenuHideSlot();
    void rightMenuHideOtherSlot();
    void rightMenuShowAllSlot();
    void rightMenuShowEntitySlot();
    void rightMenuShowPerspeSlot();
    void rightMenuShowTriangleSlot();
    void rightMenuShowWireSlot();
    void rightMenuMoveSlot();
    void rightMenuRotateSlot();
    void rightMenuScaleSlot();
    void rightMenuMirrorSlot();
    void rightMenuSelectAllSlot();
    void rightMenuUnSelectAllSlot();
    void rightMenuDelectAllSlot();
    void rightMenuMainViewSlot();
    void rightMenuFrontViewSlot();
    void rightMenuRearViewSlot();
    void rightMenuLeftViewSlot();
    void rightMenuRightViewSlot();
    void rightMenuTopViewSlot();
    void rightMenuBottomViewSlot();
    void rightMenuLightPosSlot();

protected:
    void hoverEnterEvent(QHoverEvent* event) override;
    void hoverLeaveEvent(QHoverEvent* event) override;
    void hoverMoveEvent(QHoverEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // The 3D mouse: reports are read on the GUI thread, so it is made there.
    void startMouse3D_();
    // Which transform handle a press grabbed.
    enum class Grab { none, rotate, scale, move };
    Grab grabHandle_();
    // The hover pick looks where the pointer is now, in item coordinates.
    void followPointer_(const QPointF& position);
    // The GUI thread's pointer becomes the frames' mouse position now, not
    // only at the next synchronisation (render mutex held).
    static void takePointerToFrames_();
    void routeDrag_(QMouseEvent* event);
    void pressSelectsTarget_(QMouseEvent* event, Grab grab);
    void pressRunsTools_(QMouseEvent* event, Grab grab);
    void pressSelectsInList_(QMouseEvent* event, Grab grab);
    void releaseBesideModelsDeselects_(QMouseEvent* event);
    void zoom_(const QPointF& position, int delta, bool fine);
    // Key table; false for a key the view does not consume.
    bool handleKey_(QKeyEvent* event);
    bool handleLetterKey_(QKeyEvent* event);
    bool handleArrowKey_(QKeyEvent* event);
    void handleEscape_();
    void handleDelete_();
    // Camera and flags written outside the mouse handlers (keys, 3D mouse,
    // menu) take the render mutex only around the write.
    static void underRenderLock_(const std::function<void()>& write);
    void showToolPanel_(const QString& name);
    void makeToolActive_(const QString& name);
    void hideModelsBySelection_(bool sameAsHovered);
    void sendSaveShortcut_(Qt::KeyboardModifiers modifiers);
    // Lets the text field being typed into take its value, as a click on a
    // button does when it takes the focus.
    void endTypingInField_();
    void setLayOnFace_(bool on);

    PendingPressEvents pendingPresses_;
};
