#pragma once

#include <QMatrix4x4>
#include <QString>
#include <QtGlobal>

class Model;

// View inputs of the renderers that WindowOpPara does not carry: drawing
// switches the passes flip around single draws, the cut band, the section
// axis and hide limits of the layer view, and the running pick base.
// One per process; read and written on the render thread inside the paint
// routine (the GUI thread writes the switches under the render mutex). What
// comes from the window's state is copied in at the view item's
// synchronisation, while the GUI thread waits.
class RenderViewState
{
public:
    static RenderViewState* getInstance();

    // Draw see-through (alpha 0.5, flat colours); without keepDepth also
    // without depth writes.
    bool seeThrough = false;
    bool keepDepth = false;
    // Height of the dark cut band; -100000 when no cut is shown.
    float cutHeight = -100000.0f;
    // Section axis of the visible range: 0 x, 1 y, any other value z.
    int visibleAxialIndex = 2;
    // The visible range along z, its ends as ratios of the platform along
    // x and y, and whether the top end moved last (the layer shown).
    float topVisibleHeight = 5000.0f;
    float bottomVisibleHeight = -50.0f;
    double topVisibleRatio = 1.0;
    double bottomVisibleRatio = 0.0;
    bool lastMovedTop = true;
    // Hide limits in platform coordinates from the platform's corner; 0 or at
    // least the platform size means no limit.
    double hideMinX = 0.0, hideMaxX = 0.0, hideMinY = 0.0, hideMaxY = 0.0;
    // Width of the view's window in logical pixels; 0 until the view tells,
    // then the viewport width over the device pixel ratio stands in.
    int windowWidth = 0;
    // Display switches of the view's context menu: solid faces hidden
    // (wire-frame only) and triangle edges drawn over the models.
    bool wireframeOnly = false;
    bool triangleEdges = false;
    // This frame answers the slicer's screenshot request: its passes draw on
    // the picture's background. Taken at the synchronisation, as the request
    // may come or be withdrawn while the frame is drawn.
    bool screenshotFrame = false;
    // Corners drawn so far by the current pick pass. 64 bits: a pass over
    // more than 2^32 / 3 triangles still numbers every triangle.
    quint64 pickBase = 0;
    // The axis indicator's camera, made at the synchronisation with the
    // scene's, and while its pass draws the camera every renderer takes
    // instead of the scene's (null otherwise): the window's own matrices
    // are the GUI thread's too, and are not changed for one pass.
    struct Camera
    {
        QMatrix4x4 projection;
        QMatrix4x4 view;
    };
    Camera axisCamera;
    const Camera* cameraOverride = nullptr;
    // The printer the frames draw: its plate, build-area offsets and layer
    // grid. The GUI thread rewrites the printer's parameters (another
    // printer, another profile) while a frame is drawn, so the passes read
    // this copy, taken at the synchronisation.
    struct Printer
    {
        double width = 0.0, depth = 0.0, height = 0.0;
        bool areaOffsets = false;
        double offsetLeft = 0.0, offsetRight = 0.0, offsetTop = 0.0, offsetBottom = 0.0;
        double layerHeight = 0.0;
        int resolutionX = 0, resolutionY = 0;
        QString machineType;
    };
    Printer printer;
    // The model the list made current, as the synchronisation found it: the
    // list's clicks change WindowOpPara's pointer while a frame is drawn.
    const Model* currentModel = nullptr;
    // The keys held over the view that switch what a frame shows (the
    // contour directions, random contour colours, the picked face): key
    // events and focus changes rewrite WindowOpPara's flags meanwhile.
    struct HeldKeys
    {
        bool shift = false, ctrl = false, u = false, r = false;
    };
    HeldKeys heldKeys;
    // The cut dialog's plane: shown while the dialog is open, along an axis
    // (0 x, 1 y, 2 z, other: none) at an offset. The dialog changes them on
    // the GUI thread.
    struct CutPlane
    {
        bool shown = false;
        int axis = -1;
        float value = 0.0f;
    };
    CutPlane cutPlane;
    // The planes between the height bands of several print profiles are
    // drawn; the multi-profile switches change on the GUI thread.
    bool profileBandPlanes = false;
    // The printer's outline is drawn round the plate; the View menu switches
    // it on the GUI thread.
    bool machineOutline = false;
    // The whole supports are drawn (else only their tips, in the model UI);
    // its property's setter runs on the GUI thread whenever it is set.
    bool fullSupports = true;
    // The view's layout index (2 and 3 draw no profile planes); its
    // property's setter runs on the GUI thread whenever it is set.
    int modelViewIndex = 0;
    // The sculpt panel is open: the hover shows its ball and the picked
    // face. The panel switches it on the GUI thread.
    bool sculpting = false;
    // Settings the frames follow: the sculpt brush's size, the camera tilt
    // from which the lower support parts are hidden, and the user's switch
    // that hides them. The settings' setters run on the GUI thread whenever
    // the user changes them.
    struct Settings
    {
        float brushSize = 10.0f;
        float supportHiddenAngle = 10.0f;
        bool hideLowerSupports = false;
    };
    Settings settings;
    // The camera's turn and distance as the synchronisation found them: the
    // GUI thread's animation ticks move the camera while a frame is drawn,
    // without waiting for it.
    struct Pose
    {
        float xRot = 0.0f, yRot = 0.0f, zRot = 0.0f;
        float viewDistance = 0.0f;
    };
    Pose pose;

    // The triangle id the next picked element starts from: pickBase / 3.
    quint32 pickTriangleBase() const { return quint32(pickBase / 3); }
    int effectiveWindowWidth() const;
    // Takes `printer` from the current printer's parameters (GUI thread, or
    // the render thread while the GUI thread waits).
    void copyPrinter();

private:
    RenderViewState() = default;
};
