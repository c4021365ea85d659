/*
 * Holds the installed view state in one slot and implements the behaviour that needs no window.
 * Camera fields become matrices in updateViewMatrix, and the clipping ratios become heights scaled
 * by the tallest model in the scene. The setters store first and signal afterwards, so directly
 * connected slots read the new value.
 */
#include "core/ViewStatePort.h"

#include "core/Model.h"
#include "core/ModelSet.h"
#include "platform/PortSlot.h"

#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>

namespace {
PortSlot<ViewStatePort> viewStatePortSlot;
} // namespace

ViewStatePort* ViewStatePort::instance() { return viewStatePortSlot.get(); }
void ViewStatePort::install(ViewStatePort* view) { viewStatePortSlot.install(view); }
void ViewStatePort::installMaker(ViewStatePort* (*maker)()) { viewStatePortSlot.installMaker(maker); }
ViewStatePort::~ViewStatePort() { viewStatePortSlot.uninstall(this); }

QMutex& ViewStatePort::renderMutex()
{
    static QMutex mutex;
    return mutex;
}

void ViewStatePort::setUiMode(const QString& mode)
{
    {
        QMutexLocker lock(&uiModeMutex);
        uiMode = mode;
    }
    // Emitted after the lock is released: a directly connected slot may call uiModeSnapshot, which
    // would deadlock on this non-recursive mutex.
    emit uiMode_Notify();
}

QString ViewStatePort::uiModeSnapshot() const
{
    QMutexLocker lock(&uiModeMutex);
    return uiMode;
}

void ViewStatePort::setIsSlicerFlag(bool value)
{
    isSlicerFlag = value;
    emit isSlicerFlag_Notify();
}

void ViewStatePort::layerViewStep(const QString& cmd, int count)
{
    emit layerViewStepSig(cmd, count);
}

void ViewStatePort::updateViewMatrix(bool axisView)
{
    viewTranslateMatrix.setToIdentity();
    viewRotateMatrix.setToIdentity();
    // Each call multiplies on the right, so a point is moved by centreOffset first, then turned
    // about z, y and x.
    viewRotateMatrix.rotate(xRot, 1, 0, 0);
    viewRotateMatrix.rotate(yRot, 0, 1, 0);
    viewRotateMatrix.rotate(zRot, 0, 0, 1);
    if (!axisView) {
        viewTranslateMatrix.translate(panX, panY, viewDistance);
        viewRotateMatrix.translate(centreOffset);
    }
    lightPos = QVector3D(0, 0, 2000);
    // A view without a size counts as 1 pixel, which avoids a division by zero below.
    const float w = viewportWidth > 0 ? float(viewportWidth) : 1.0f;
    const float h = viewportHeight > 0 ? float(viewportHeight) : 1.0f;
    projectionMatrix.setToIdentity();
    // In the orthographic case a negative viewDistance is the left edge: at -370 in an 800 x 400
    // view, x spans -370 to 370 and y -185 to 185.
    if (perspectiveFlag)
        projectionMatrix.perspective(45.0f, w / h, 1.0f, 6000.0f);
    else
        projectionMatrix.ortho(viewDistance, -viewDistance, h * viewDistance / w, -h * viewDistance / w, -1000.0f, 2000.0f);
    viewProjectionMatrix = projectionMatrix * viewTranslateMatrix * viewRotateMatrix;
}

void ViewStatePort::updateMaxVisibleHeight()
{
    float height = 0.0f;
    for (Model* model : ModelSet::getInstance()->models()) {
        if (!model->_m_deleted)
            height = std::max(height, model->_m_boxSize.z() + model->_m_lift);
    }
    maxVisibleHeight = height;
}

void ViewStatePort::updateVisibleHeights()
{
    updateMaxVisibleHeight();
    // The end ratios put the planes outside the scene: at height 100, bottom 0 gives about -100
    // and top 1 about 200, while a ratio of 0.5 gives about 50.00001.
    const float bottom = bottomRatioApplied == 0.0f || bottomRatioApplied == 1.0f ? -1.0f : bottomRatioApplied;
    const float top = topRatioApplied == 1.0f ? 2.0f : topRatioApplied;
    bottomVisibleHeight = float(double(maxVisibleHeight * bottom) + 1e-5);
    topVisibleHeight = float(double(maxVisibleHeight * top) + 1e-5);
}

QPointF ViewStatePort::adjustForToolPanel(const QPointF& position) const
{
    return position;
}

QString ViewStatePort::lastFileFolder() const
{
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
}

// Without a window there is nobody to show progress to or to open files for.
void ViewStatePort::setLastFileFolder(const QString&) {}
void ViewStatePort::setProgressValue(float) {}
void ViewStatePort::setProgressText(QString) {}
