#include "layout/LayoutTarget.h"

#include <QMutexLocker>

#include <cmath>

#include "core/MeshElement.h"
#include "core/MeshIterator.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "core/SupportSetPort.h"
#include "core/ViewStatePort.h"
#include "jobs/GuiThreadBake.h"

LayoutTarget::LayoutTarget(Model* model) : model_(model), serial_(model ? model->_m_serial : 0) {}

Model* LayoutTarget::live() const
{
    if (!model_ || !ModelSet::getInstance()->contains(model_, serial_))
        return nullptr;
    return model_->_m_deleted ? nullptr : model_;
}

void LayoutTarget::bake() const
{
    Model* model = live();
    if (!model)
        return;
    // The bake leaves the model's pending replacement as it was.
    changeOnGuiThread(model, [](Model* m) {
        const bool replacePending = m->_m_replacePending;
        m->applyTransform(false, nullptr, nullptr);
        m->_m_replacePending = replacePending;
        return true;
    });
}

LayoutPart LayoutTarget::part() const
{
    LayoutPart part;
    Model* model = live();
    if (!model)
        return part;
    {
        // The user may move the model while the layout job reads it; the GUI
        // thread does so under the render mutex, which comes before the
        // model's lock.
        QMutexLocker frame(&ViewStatePort::renderMutex());
        QMutexLocker lock(&model->_m_mutex);
        part.boxMin = QVector2D(model->_m_boxMin.x(), model->_m_boxMin.y());
        part.boxMax = QVector2D(model->_m_boxMax.x(), model->_m_boxMax.y());
        part.position = QVector2D(model->_m_position.x(), model->_m_position.y());
    }
    const LayoutTarget target = *this;
    part.triangles = [target](const LayoutTriangleVisitor& visit) {
        Model* m = target.live();
        if (!m)
            return false;
        QMutexLocker lock(&m->_m_mutex);
        MeshIterator it(&m->_m_mesh);
        QVector3D v[3];
        while (it.nextLiveTriangle(v))
            visit(v[0].toVector2D(), v[1].toVector2D(), v[2].toVector2D());
        return !m->_m_deleted;
    };
    return part;
}

void LayoutTarget::turnAndPlace(float angle, const QVector2D& position) const
{
    Model* model = live();
    if (!model)
        return;
    // The render pass draws the model and its supports while they turn and
    // move; the layout jobs call this from their done step on the job thread.
    QMutexLocker frame(&ViewStatePort::renderMutex());
    if (angle != 0.0f)
        model->rotateAroundZ(double(angle));
    QVector3D shift;
    {
        QMutexLocker lock(&model->_m_mutex);
        model->updateBoundingBox();
        const float dz = model->_m_boxCentre.z();
        // The inner shell of a hollowed model moves with its mesh.
        for (ElementMesh* inner : {&model->_m_auxMesh1, &model->_m_auxMesh2}) {
            if (angle != 0.0f)
                inner->rotateZ(double(angle));
            inner->translateZ(dz);
        }
        model->recenterMeshZ();
        const QVector3D centre = model->_m_boxCentre;
        model->recenterMesh(false);
        model->_m_position.setX(position.x() + centre.x());
        model->_m_position.setY(position.y() + centre.y());
        model->setBufferDirty(true);
        shift = QVector3D(centre.x(), centre.y(), dz);
    }
    // The supports take the mesh's turn and its recentring, so that they
    // stay where they stood against the model.
    SupportSetPort* supports = SupportSetPort::instance();
    SupportGroup* group = supports->getSupportGroup(model->_m_id);
    if (!group)
        return;
    const double c = std::cos(double(angle)), s = std::sin(double(angle));
    auto turn = [c, s, shift](QVector3D& v) {
        const double x = v.x(), y = v.y();
        v = QVector3D(float(x * c - y * s), float(x * s + y * c), v.z()) - shift;
    };
    supports->editParts(group, [&turn](QVector<MeshElement*>& elements, QVector3D& start, QVector3D& end) {
        for (MeshElement* element : elements)
            for (QVector3D& v : element->_m_vertexDat)
                turn(v);
        turn(start);
        turn(end);
    });
}
