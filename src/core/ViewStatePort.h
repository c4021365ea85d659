#pragma once

#include <QHash>
#include <QMatrix4x4>
#include <QMutex>
#include <QObject>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QColor>
#include <QString>
#include <QVector3D>

#include <atomic>

class MeshLoaderBase;
class Model;

// What the layers below the window know of the 3D view: the camera, the mode
// flags, the clipping heights and the mouse scratch state, the signals they
// connect to, and the services they ask of it (progress, opening and saving
// files). The window's view state (WindowOpPara) derives from it and is
// installed at start-up; until then, and in programs without a window, an
// inert state of its own answers: the defaults below, no progress shown and no
// file opened.
class ViewStatePort : public QObject
{
    Q_OBJECT
public:
    // The installed view state, or the inert one.
    static ViewStatePort* instance();
    // Installs the window's view state; null goes back to the inert one.
    static void install(ViewStatePort* view);
    // Or the maker of the implementation, called when the port is first used.
    static void installMaker(ViewStatePort* (*maker)());

    ViewStatePort() = default;
    ~ViewStatePort() override;

    // The render mutex of the 3D view, one per process and not recursive:
    // the render pass holds it for a whole frame and the view's press,
    // release and left-button drag handlers for their event (through
    // GuiRenderLock, as do the tools' changes they reach); other writers of
    // the view's flags hold it around each write. The camera's pose and the
    // pointer are the GUI thread's alone: the frames read the copies the
    // view's synchronisation takes (the matrices are made there too), and
    // the hover pick comes back to the GUI thread as a posted value, so the
    // animation ticks, hover moves, right-button turns and wheel zooms never
    // wait for a frame. Nothing called with it held may take it
    // again, other than through GuiRenderLock inside a GuiRenderLock.
    static QMutex& renderMutex();

    // Kept current by the camera code whenever the view changes: P, T, R and
    // their product P x T x R. T x R maps model into camera coordinates.
    QMatrix4x4 projectionMatrix;
    QMatrix4x4 viewTranslateMatrix;
    QMatrix4x4 viewRotateMatrix;
    QMatrix4x4 viewProjectionMatrix;

    // devicePixelRatio of the view's window.
    float devicePixelRatio = 1.0f;

    // The support editor is open. Read from the job and render threads.
    std::atomic<bool> isSupportMode{false};

    // Set by the renderer's first paint and never cleared: from then on
    // models and supports are deleted inside the render pass.
    std::atomic<bool> firstFramePainted{false};

    // The model the view centres on and the transform panels show; borrowed.
    Model* currentModel = nullptr;

    // Camera (degrees and scene millimetres).
    float xRot = -70.0f, yRot = 0.0f, zRot = 15.0f;
    float panX = 0.0f, panY = -50.0f;
    float viewDistance = -370.0f;
    bool perspectiveFlag = true;
    QVector3D centreOffset;
    QVector3D lightPos;

    // Size of the 3D view in device pixels.
    int viewportWidth = 0;
    int viewportHeight = 0;

    // "model", "edit" or "preview". Written on the GUI thread through
    // setUiMode; other threads read it through uiModeSnapshot.
    QString uiMode = QStringLiteral("model");
    void setUiMode(const QString& mode);
    // A copy taken under the lock setUiMode writes under (any thread).
    QString uiModeSnapshot() const;
    bool bModelEditModel = false;
    bool isHoverModel = false;
    int modelViewCurrIndex = 0;
    // From the start to the end of a slicing run.
    bool isSlicerFlag = false;
    void setIsSlicerFlag(bool value);

    // Clipping planes of the layer view.
    double topVisibleHeight_Ratio = 1.0;
    double bottomVisibleHeight_Ratio = 0.0;
    float topRatioApplied = 1.0f;
    float bottomRatioApplied = 0.0f;
    float topVisibleHeight = 5000.0f;
    float bottomVisibleHeight = -50.0f;
    float maxVisibleHeight = 0.0f;

    // Scratch state of the view item and the render pass (logical pixels).
    // The mouse position the frames pick at: the view's synchronisation
    // takes it from the GUI thread's pointer, and the handlers that hold the
    // render mutex set it to their event's place.
    QPointF mousePos;
    QPoint lastMousePos;
    QPoint pressPos;
    // X and Y of the pressed model and the panel model's lift, at the press.
    QVector3D pressTargetPos;
    // The left press landed on a model.
    bool dragOnModel = false;
    Model* hoveredModel = nullptr;
    int hoveredFaceIndex = -1;
    QVector3D pickPoint;
    QVector3D pickNormal;
    // Hover pick of the last painted frame: the hit model's index in the
    // scene list, the hit support part's index in its group and the part's
    // face (hoveredFaceIndex is -1 while a part is hit), and the hit
    // triangle in its mesh's own coordinates.
    int hoveredModelIndex = -1;
    int hoveredSupportIndex = -1;
    int hoveredSupportFace = -1;
    QVector3D hoveredTriangle[3];
    // Offset of the model being dragged, drawn before its move is applied.
    Model* draggedModel = nullptr;
    QVector3D dragOffset;

    // Where the project was last saved through the project dialogs.
    QString saveProjPath;

    // Rebuilds projection, view translation and rotation from the camera;
    // axisView builds the matrices of the axis mini-view instead.
    virtual void updateViewMatrix(bool axisView);
    // Height of the scene's top: the highest placed model.
    virtual void updateMaxVisibleHeight();
    // Both clipping planes from their ratios and the scene's height.
    void updateVisibleHeights();
    // Moves the layer view: "Set_layer" sets the top visible plane (in the
    // preview the shown layer) to layer `count`, "Set_layer_down" the bottom
    // one; "T_up", "T_down", "B_up" and "B_down" step a plane. Announced by
    // layerViewStepSig before the step is taken.
    virtual void layerViewStep(const QString& cmd, int count);
    // A view position shifted into the active view of the four-view layout.
    virtual QPointF adjustForToolPanel(const QPointF& position) const;

    // The 2D layer preview: its colours for grey 0 and 255, its layer
    // animation ("up", "down", "stop") and single steps, and where the
    // program's window lies on the screen (logical pixels).
    virtual QColor previewBackground() const { return QColor(0, 0, 0); }
    virtual QColor previewForeground() const { return QColor(255, 255, 255); }
    virtual void startLayerViewAnimotion(QString /*cmd*/, int /*layerNrEveryTime*/) {}
    virtual void toggleLayerViewAnimation() {}
    virtual void stepLayerUp(int /*modifiers*/) {}
    virtual void stepLayerDown(int /*modifiers*/) {}
    virtual QRect applicationRect() const { return QRect(); }

    // The file services of the window.
    // The remembered folder when it still exists, else the desktop.
    virtual QString lastFileFolder() const;
    // Remembers the path and, unless it lies in the examples folder, its folder.
    virtual void setLastFileFolder(const QString& path);

public slots:
    // Values above 1 are read as percent.
    virtual void setProgressValue(float value);
    // Texts starting with "@@:" are instructions and are never shown.
    virtual void setProgressText(QString text);

signals:
    // Asks for a redraw of the 3D view.
    void updateRequestSig();
    void windowsSizeChangeSig(int width, int height);
    void uiMode_Notify();
    void isSlicerFlag_Notify();
    void layerViewStepSig(QString cmd, int count);
    // Support editing was switched on or off.
    void supportModeSwitch_Sig(bool enable);

    // Questions of the layer preview, answered synchronously by whichever
    // source is connected (the sliced scene or an opened slice file).
    void requestPaintPreview(float height, int& layer);
    void requestPaintPreviewNr(int layer);
    void requestPaintPreviewLayerCnt(int& count);
    void requestPaintPreviewIndexHeight(int index, float& height);
    void requestPaintPreviewHeightIndex(float height, int& index);

private:
    mutable QMutex uiModeMutex;
};
