#pragma once

#include <QObject>
#include <QPointF>
#include <QSize>

class MainWindow;
class QQuickWindow;
class RenderViewState;
class WindowOpPara;

// Draws one frame of the 3D scene into the window's framebuffer, before Qt
// Quick draws the QML on top: `paint` is connected directly to the window's
// beforeRendering, so it runs on the render thread with the window's context
// current. It holds the render mutex for the whole frame, clears, runs the
// passes in their fixed order, does the hover pick under the mouse, keeps
// its results in WindowOpPara for the frame's own readers and hands them to
// the GUI thread as a HoverAnswer, and answers the slicer's screenshot
// requests. One per process, made by the view item's first synchronisation
// and deleted when the scene graph goes.
class MainWindowRenderer : public QObject
{
    Q_OBJECT
public:
    // The process-wide renderer, made on first use; null after destroy.
    static MainWindowRenderer* getInstance();
    static void destroyInstance();
    // The item is going: a frame that is being drawn meanwhile must not
    // reach it (waits for that frame to end).
    static void forgetItem(MainWindow* item);

    // Set at every synchronisation (GUI thread blocked).
    void setViewportSize(const QSize& logicalSize) { viewportSize = logicalSize; }
    void setItem(MainWindow* item, QQuickWindow* itemWindow);
    // Copies what the frames read of the window's state; called at the view
    // item's synchronisation (render thread, the GUI thread waits).
    void synchronize(bool itemHovered);

    // The item's size in logical pixels.
    QSize viewportSize;
    MainWindow* mainWindow = nullptr;
    QQuickWindow* window = nullptr;

signals:
    void paintStart();

public slots:
    void paint();

private:
    MainWindowRenderer() = default;
    ~MainWindowRenderer() override;

    // First frame: the GL environment and the renderers, made with the
    // view's context current.
    bool prepareEnvironment_();
    // What the passes read of objects the GUI thread goes on changing while
    // a frame is drawn: the printer, the current model, held keys, the cut
    // plane, the profile bands' switches.
    static void copyGuiInputs_(const WindowOpPara& view, RenderViewState* state);
    // Starts the frame's drawing switches from the synchronised view state.
    void syncRenderState_();
    void clear_();
    // Hover pick under the mouse; fills the hover fields of WindowOpPara.
    void hoverPick_();
    void clearHover_();
    void setHoverModel_(bool hovered);
    // Hands the frame's hover pick to the GUI thread (HoverAnswer).
    void answerHover_();
    // Picks again with the mouse at the position, unless the last pick
    // looked there.
    void pickAt_(const QPointF& position);
    // Tells the view item, when a held press waits for one, that this
    // frame's pick is done.
    void reportAwaitedPick_();
    // Step "hovered model" of the frame: normal marker, brush, face preview.
    void hoverPasses_();

    bool environmentReady_ = false;
    // The mouse is over the view item (its hover-enter came, no leave yet).
    bool itemHovered_ = false;
    // A row of the side list is hovered (the list is the GUI thread's).
    bool listHovered_ = false;
    // What the last synchronisation found: the slicer waits for a
    // screenshot, to be taken from this view preset (0: the user's view).
    bool screenshotFrame_ = false;
    int screenshotView_ = 0;
    // The pointer's move count the last synchronisation found: the hover
    // answers are stamped with it.
    quint64 pointerMoves_ = 0;
};
