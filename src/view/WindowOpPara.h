#pragma once

#include <QMatrix4x4>
#include <QObject>

#include <atomic>

class Model;

// Process-wide state of the 3D view and the main window: camera matrices,
// display scale, mode flags and the model the view works on. Created on first
// use on the GUI thread.
class WindowOpPara : public QObject
{
    Q_OBJECT
public:
    static WindowOpPara* getInstance();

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

signals:
    // Asks for a redraw of the 3D view.
    void updateRequestSig();

private:
    WindowOpPara() = default;
};
