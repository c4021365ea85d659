// Adding one support where the user clicked the model.
#include "support/SupportGroup.h"

#include <QMutexLocker>
#include <QVector2D>

#include <cmath>

#include "core/MeshIterator.h"
#include "core/Model.h"
#include "core/SupportSetPort.h"
#include "support/SupportEngine.h"
#include "support/SupportPara.h"
#include "support/SupportPartType.h"

void SupportGroup::clickAdd(bool preview)
{
    if (busy)
        return;
    QVector3D point, normal;
    if (!cursorSurfacePoint(point, normal))
        return;
    int before;
    {
        QMutexLocker lock(&mutex);
        before = parts.size();
    }
    const QVector3D down(0, 0, -1);
    if (engine)
        engine->placeSingleSupport(point, down, true, false, preview);
    bool placed;
    {
        QMutexLocker lock(&mutex);
        placed = parts.size() > before;
    }
    // An engine that cannot place supports still leaves the user a plain
    // vertical one.
    if (!placed)
        addVerticalSupport_(point);
    keepAddedParts_(before, preview);
    if (!preview)
        emit statusBatChangeSig();
}

void SupportGroup::updateRealTimePreview(const QString& addKind)
{
    static const char* const previewKinds[] = {"add-default", "add-perp", "add-vert", "add-fork", "add-tree"};
    SupportSetPort* editor = SupportSetPort::instance();
    editor->highlightParts.clear();
    if (!pendingAdded.empty()) {
        removeParts(pendingAdded, true);
        pendingAdded.clear();
    }
    bool previewed = false;
    for (const char* kind : previewKinds)
        previewed = previewed || addKind == QLatin1String(kind);
    if (!previewed)
        return;
    clickAdd(true);
    editor->highlightParts = pendingAdded;
}

namespace {

// Where the vertical line through p last leaves the model going down: a
// support from there reaches the platform without passing through it.
QVector3D lowestSurfaceBelow(Model* model, const QVector3D& p)
{
    QVector3D lowest = p;
    MeshIterator it(&model->_m_mesh);
    QVector3D v[3];
    while (it.nextLiveTriangle(v)) {
        const QVector2D a = v[0].toVector2D(), b = v[1].toVector2D(), c = v[2].toVector2D();
        const float det = (b.x() - a.x()) * (c.y() - a.y()) - (c.x() - a.x()) * (b.y() - a.y());
        if (std::fabs(det) < 1e-12f)
            continue;
        const float u = ((b.x() - p.x()) * (c.y() - p.y()) - (c.x() - p.x()) * (b.y() - p.y())) / det;
        const float w = ((c.x() - p.x()) * (a.y() - p.y()) - (a.x() - p.x()) * (c.y() - p.y())) / det;
        if (u < 0.0f || w < 0.0f || u + w > 1.0f)
            continue;
        const float z = u * v[0].z() + w * v[1].z() + (1.0f - u - w) * v[2].z();
        if (z < lowest.z())
            lowest.setZ(z);
    }
    return lowest;
}

} // namespace

void SupportGroup::addVerticalSupport_(const QVector3D& clicked)
{
    Model* owner = model();
    if (!owner)
        return;
    const QVector3D point = lowestSurfaceBelow(owner, clicked);
    platformLevel = -owner->_m_position.z() - owner->_m_lift;
    const SupportPara* para = SupportPara::getInstance();
    const float tipLength = float(para->supportTipLength);
    const float baseThickness = float(para->supportBottomThickness);
    const QVector3D tipEnd = point - QVector3D(0, 0, tipLength);
    const QVector3D baseTop(point.x(), point.y(), platformLevel + baseThickness);
    const QVector3D floor(point.x(), point.y(), platformLevel);
    // Too close to the platform for a tip, a pillar and a base.
    if (!(tipEnd.z() > baseTop.z()))
        return;
    addPart(TopTip, point, tipEnd);
    addPart(Pillar, tipEnd, baseTop);
    addPart(Base, baseTop, floor);
}

void SupportGroup::reinsertParts(const std::vector<SupportPart*>& list)
{
    appendParts(list);
    emit statusBatChangeSig();
}
