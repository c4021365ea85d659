#include "view/WindowOpPara.h"

#include "app/MyMessageDialog.h"
#include "settings/MachineConfigImport.h"

#include "core/Model.h"
#include "core/ModelSet.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

WindowOpPara* WindowOpPara::getInstance()
{
    static WindowOpPara* instance = new WindowOpPara();
    return instance;
}

WindowOpPara::WindowOpPara()
{
    infoTimer.setSingleShot(true);
    connect(&infoTimer, &QTimer::timeout, this, &WindowOpPara::infoDispear);
}

void WindowOpPara::setUiMode(const QString& mode)
{
    uiMode = mode;
    emit uiMode_Notify();
}

void WindowOpPara::updateViewMatrix(bool axisView)
{
    viewTranslateMatrix.setToIdentity();
    viewRotateMatrix.setToIdentity();
    viewRotateMatrix.rotate(xRot, 1, 0, 0);
    viewRotateMatrix.rotate(yRot, 0, 1, 0);
    viewRotateMatrix.rotate(zRot, 0, 0, 1);
    if (!axisView) {
        viewTranslateMatrix.translate(panX, panY, viewDistance);
        viewRotateMatrix.translate(centreOffset);
    }
    lightPos = QVector3D(0, 0, 2000);
    const float w = viewportWidth > 0 ? float(viewportWidth) : 1.0f;
    const float h = viewportHeight > 0 ? float(viewportHeight) : 1.0f;
    projectionMatrix.setToIdentity();
    if (perspectiveFlag)
        projectionMatrix.perspective(45.0f, w / h, 1.0f, 6000.0f);
    else
        projectionMatrix.ortho(viewDistance, -viewDistance, h * viewDistance / w, -h * viewDistance / w, -1000.0f, 2000.0f);
    viewProjectionMatrix = projectionMatrix * viewTranslateMatrix * viewRotateMatrix;
}

void WindowOpPara::updateMaxVisibleHeight()
{
    float height = 0.0f;
    for (Model* model : ModelSet::getInstance()->models()) {
        if (!model->_m_deleted)
            height = std::max(height, model->_m_boxSize.z() + model->_m_lift);
    }
    maxVisibleHeight = height;
}

void WindowOpPara::updateVisibleHeights()
{
    updateMaxVisibleHeight();
    const float bottom = bottomRatioApplied == 0.0f || bottomRatioApplied == 1.0f ? -1.0f : bottomRatioApplied;
    const float top = topRatioApplied == 1.0f ? 2.0f : topRatioApplied;
    bottomVisibleHeight = float(double(maxVisibleHeight * bottom) + 1e-5);
    topVisibleHeight = float(double(maxVisibleHeight * top) + 1e-5);
}

QPointF WindowOpPara::adjustForToolPanel(const QPointF& position) const
{
    return position;
}

void WindowOpPara::setProgressValue(float value)
{
    if (value > 1.0f)
        value /= 100.0f;
    if (value != 0.0f && std::fabs(value - progressVal) < 0.01f)
        return;
    progressVal = value;
    emit progressVal_Notify();
}

void WindowOpPara::setProgressText(QString text)
{
    if (text.startsWith(QLatin1String("@@:"))) {
        const QStringList parts = text.split(':');
        if (parts.size() == 3 && parts[1] == QLatin1String("delay"))
            infoTimer.start(parts[2].toInt());
        return;
    }
    progressText = text;
    emit progressText_Notify();
    infoTimer.stop();
}

void WindowOpPara::infoDispear()
{
    progressVal = 0.0f;
    emit progressVal_Notify();
    setProgressText(QString());
    infoTimer.stop();
}


void WindowOpPara::setDisappearProgressText(QString text, int ms)
{
    setProgressText(text);
    infoTimer.start(ms);
}

void WindowOpPara::importMachineConfig(QString path, const QHash<QString, int>* keyFilter, QString mode)
{
    const MachineConfigImport::Result result = MachineConfigImport::run(path, keyFilter, mode);
    if (result == MachineConfigImport::NoPrinter)
        return;
    if (result == MachineConfigImport::TypeMismatch) {
        const QString text = tr("Printer type does not match and only the corresponding option parameters are imported.");
        if (mode == "show_on_progress")
            setDisappearProgressText(text, 3000);
        else
            MyMessageDialog::getInstance()->showInfo(tr("Info"), text, nullptr, nullptr);
    } else if (mode != "add_new_profile") {
        setDisappearProgressText(tr("Successful merge configuration!"), 3000);
    }
}
