#pragma once

#include <QMatrix4x4>
#include <QString>
#include <QTimer>
#include <QVector3D>
#include <QVector>

#include "view/ViewFraming.h"

class WindowOpPara;

// The camera of the 3D view and its animations: the matrices the renderers
// draw with, the named view presets and the animated moves to them, the
// rotation buttons of the view cube, the fitting of the home view and of the
// four-view layout, and the rotation centre's glide in support mode. The pose
// itself lives in the view state (where the lower layers read it); this
// class moves it and announces every change through the view state's
// signals. GUI thread; writes of the pose hold the render mutex.
class ViewCamera
{
public:
    explicit ViewCamera(WindowOpPara& view);

    // Six camera values: a view animation's target and the view a preset left.
    struct CameraPose
    {
        float xRot = 0.0f, yRot = 0.0f, zRot = 0.0f;
        float panX = 0.0f, panY = 0.0f;
        float viewDistance = 0.0f;
        bool operator==(const CameraPose& other) const;
    };
    // One of the fixed views of the four-view layout.
    struct FixedView
    {
        float xRot = 0.0f, yRot = 0.0f, zRot = 0.0f;
        float viewDistance = 0.0f;
        float panX = 0.0f, panY = 0.0f;
        float reserved = 0.0f;
    };

    CameraPose viewTarget;
    CameraPose savedView;
    int viewSteps = 0;
    FixedView topView, leftView, frontView;
    int centreSteps = 0;
    QTimer viewAnimTimer;
    QTimer centreTimer;

    // Rebuilds projection, view translation and rotation from the pose;
    // axisView builds the matrices of the axis mini-view instead.
    void updateViewMatrix(bool axisView);
    // Projection times translation of the pose as it is now, made without
    // touching the matrices the frames draw with (GUI thread).
    QMatrix4x4 eyeAlignedMatrix() const;
    // The whole-turn angle nearest to target, truncated to whole degrees:
    // what an animated rotation starts from so it takes the short way.
    static float nearestTurn(float angle, float target);

    // Named presets ("front", "home", "perspect", …), animated unless not motion.
    void setViewAxis(const QString& axis, bool motion);
    void restoreViewAxia(bool motion);
    // One tick of the preset animation.
    void switchViewer();
    // The view cube's buttons: a turn about one axis (1 x, 2 y, 3 z) and the
    // quarter turns about the plate's normal.
    void qmlViewCtrlAngle(int angle, int axis);
    void qmlViewCtrlLeftClick();
    void qmlViewCtrlRightClick();
    void lookAt(const QVector3D& point);
    void frameRegion(const QVector3D& centre, float size);

    // What the bars over the view's edges cover changed.
    void setViewInsets(qreal left, qreal top, qreal right, qreal bottom);
    // Home again with the view's new size or bars, while the camera still
    // stands where Home put it: the first Home comes before the view has
    // its size.
    void refitUnmovedHome();

    // The axis-aligned box of the visible scene models as its eight corners
    // (top four, then bottom four); empty without such a model. A model
    // dropping onto the plate counts where it is now, or where it lands.
    QVector<QVector3D> sceneBoxCorners(bool whereModelsLand = false) const;
    // Fits pan and distance so the scene box fills the view of kind "top",
    // "front" or "left"; unchanged without a visible model.
    void fitViewRecord(float& panXRef, float& panYRef, float& distance, bool perspective, float w, float h,
                       const QString& kind) const;
    void resetFourViewPos();

    // The rotation centre glides by offset to its new place.
    void startCentreAnimation(const QVector3D& offset);
    // One tick of that glide.
    void switchCenterModel();

private:
    QVector3D rotationCentreShift() const;
    QMatrix4x4 sceneProjection_() const;
    QMatrix4x4 sceneTurn(const CameraPose& pose) const;
    void updateAxisLabels(float r);
    void copyRotationForQml();
    CameraPose currentPose() const;
    void setPose(const CameraPose& pose);
    void startViewAnimation(bool motion);
    void turnAboutZ(float degrees);
    QVector<QVector3D> homeArea() const;
    ViewFraming::Area freeViewArea() const;
    void frameScene(CameraPose& target, QVector<QVector3D> points, bool refit) const;

    WindowOpPara& view_;
    // The pose the last Home framed, while nothing has moved the camera since.
    CameraPose homePose_;
    bool homeFramed_ = false;
};
