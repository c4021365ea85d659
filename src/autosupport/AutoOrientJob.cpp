#include "autosupport/AutoOrientJob.h"

#include <QMetaObject>
#include <QMutexLocker>

#include <array>

#include "autosupport/AutoOrientOp.h"
#include "autosupport/AutoSupportLog.h"
#include "core/DebugLineList.h"
#include "core/ElementMesh.h"
#include "core/MeshIterator.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "core/ViewStatePort.h"
#include "jobs/GuiThreadBake.h"
#include "tools/ToolsProxy.h"

AutoOrientJob::AutoOrientJob(AutoOrientOp* op, int step) : operation(op), undoStep(step)
{
    name = QStringLiteral("autoOrientJob");
}

QQuaternion AutoOrientJob::chooseRotation(ElementMesh& mesh, const QVector3D& boxMin, const QVector3D& boxMax)
{
    const QVector3D c = (boxMin + boxMax) / 2.0f;
    const QVector3D e = boxMax - boxMin;
    const std::array<QVector3D, 4> axes = {
        QVector3D(e.x(), e.y(), e.z()).normalized(), QVector3D(e.x(), -e.y(), e.z()).normalized(),
        QVector3D(-e.x(), e.y(), e.z()).normalized(), QVector3D(-e.x(), -e.y(), e.z()).normalized()};
    std::array<float, 4> sums{};
    std::array<float, 4> low{1.0e9f, 1.0e9f, 1.0e9f, 1.0e9f};
    std::array<float, 4> high{-1.0e9f, -1.0e9f, -1.0e9f, -1.0e9f};
    auto forEachCorner = [&mesh](auto visit) {
        MeshIterator it(&mesh);
        QVector3D v[3];
        while (it.nextLiveTriangle(v))
            for (const QVector3D& corner : v)
                visit(corner);
    };
    forEachCorner([&](const QVector3D& v) {
        const QVector3D r = v - c;
        for (size_t k = 0; k < 4; ++k) {
            const float t = QVector3D::dotProduct(r, axes[k]);
            sums[k] = float(double(sums[k]) + double((r - t * axes[k]).length()));
            low[k] = std::min(low[k], t);
            high[k] = std::max(high[k], t);
        }
    });
    size_t g = 0;
    for (size_t k = 1; k < 4; ++k)
        if (sums[k] < sums[g])
            g = k;
    const QVector3D axis = axes[g];
    const QVector3D mid = c + axis * ((low[g] + high[g]) / 2.0f);
    double upper = 0.0;
    double lower = 0.0;
    forEachCorner([&](const QVector3D& v) {
        const QVector3D r = v - mid;
        const float t = QVector3D::dotProduct(r, axis);
        const double d = double((r - t * axis).length());
        if (t > 0.0f)
            upper += d;
        else if (t < 0.0f)
            lower += d;
    });
    // The end whose corners spread wider goes to the bottom.
    const QVector3D up(0.0f, 0.0f, 1.0f);
    return lower > upper ? QQuaternion::rotationTo(axis, up) : QQuaternion::rotationTo(-axis, up);
}

void AutoOrientJob::orient()
{
    QQuaternion q;
    {
        QMutexLocker lock(&model->_m_mutex);
        q = chooseRotation(model->_m_mesh, model->_m_boxMin, model->_m_boxMax);
    }
    // The panels read the placement on the GUI thread without a lock and
    // the frames draw the model, so it turns and settles there.
    changeOnGuiThread(model, [q](Model* m) {
        QMutexLocker lock(&m->_m_mutex);
        m->_m_mesh.rotate(q);
        m->recenterMeshZ();
        m->recenterMesh(false);
        m->setBufferDirty(true);
        m->resetSlicePreprocess(true);
        return true;
    });
}

void AutoOrientJob::exec()
{
    qCDebug(autoSupportLog) << "auto orient run";
    ViewStatePort* view = ViewStatePort::instance();
    Model* current = nullptr;
    {
        // Picking in the view changes it on the GUI thread under this mutex.
        QMutexLocker frame(&ViewStatePort::renderMutex());
        current = view->currentModel;
    }
    if (current && ModelSet::getInstance()->contains(current) && !current->_m_deleted) {
        DebugLineList::getInstance()->clear();
        model = current;
        // Baked on the GUI thread, as the turn below: false once the user
        // removed the model.
        const bool baked = changeOnGuiThread(model, [this](Model* m) {
            m->applyTransform(false, nullptr, nullptr);
            QMutexLocker lock(&m->_m_mutex);
            operation->placements.saveMeshAndPosition(undoStep, m);
            return true;
        });
        if (baked)
            orient();
        DebugLineList::getInstance()->dirty = true;
        emit view->updateRequestSig();
    }
    // Operations belong to the GUI thread: the detection is asked for there.
    // It is not recorded, so one undo press takes the turn back.
    QMetaObject::invokeMethod(ToolsProxy::getInstance(), [] {
        ToolsProxy::getInstance()->doOperation(QStringLiteral("detectSuspend"), QStringLiteral("detect"), QString(), false);
    }, Qt::QueuedConnection);
}

void AutoOrientJob::applyOutcome()
{
    if (errorText.isEmpty())
        ToolsProxy::getInstance()->doOperation(QStringLiteral("autoLayout"), QStringLiteral("method"),
                                               QStringLiteral("Default"), false);
}
