// The pass after an automatic run that slices the supported model and gives
// every island still starting in mid air a support at its lowest point, the
// way a support placed by hand is built.

#include "autosupport/zqAddSupport.h"

#include <QMutexLocker>
#include <QScopeGuard>

#include <algorithm>
#include <cfloat>

#include "autosupport/AddSupportCtx.h"
#include "autosupport/SupportedModelIslands.h"
#include "core/DistanceQueries.h"
#include "core/MeshIterator.h"
#include "core/Model.h"
#include "core/SupportSetPort.h"
#include "jobs/GuiThreadCall.h"
#include "support/SupportGroup.h"

namespace {

// Islands smaller than this (mm²) cure onto whatever grows beside them; one
// this large prints as a loose flake.
const float significantIslandArea = 0.05f;
const double islandHitTolerance = 0.002;

// Where an island starts, in the model's own coordinates: the lowest face
// looking down that its pixels meet between the cut below and its own cut;
// where none is met, the pixel nearest its middle at the cut below, facing
// down.
struct IslandStart
{
    QVector3D point;
    QVector3D normal;
};

IslandStart lowestPointOf(Model* model, const SupportedModelIslands::Island& island)
{
    const QVector3D origin = model->_m_position + QVector3D(0.0f, 0.0f, model->_m_lift);
    const float low = island.heightBelow - origin.z(), high = island.height - origin.z();
    IslandStart start;
    float lowest = FLT_MAX;
    QVector2D middle(0.0f, 0.0f);
    {
        QMutexLocker lock(&model->_m_mutex);
        for (const QVector2D& pixel : island.pixels) {
            const QVector2D xy = pixel - origin.toVector2D();
            middle += xy;
            const QVector2D box[2] = {xy, xy};
            MeshIterator it(&model->_m_mesh);
            QVector3D tri[3];
            while (it.nextTriangleInColumn(box, tri)) {
                const QVector3D normal = QVector3D::normal(tri[0], tri[1], tri[2]);
                QVector3D hit;
                if (normal.z() >= 0.0f ||
                    !printerHelper::segmentTriangleIntersection(QVector3D(xy, low), QVector3D(xy, high), tri, normal,
                                                                hit, islandHitTolerance, true))
                    continue;
                if (hit.z() < lowest) {
                    lowest = hit.z();
                    start = {hit, normal};
                }
            }
        }
    }
    if (lowest < FLT_MAX)
        return start;
    middle /= float(island.pixels.size());
    float nearest = FLT_MAX;
    for (const QVector2D& pixel : island.pixels) {
        const QVector2D xy = pixel - origin.toVector2D();
        const float d = (xy - middle).lengthSquared();
        if (d < nearest) {
            nearest = d;
            start = {QVector3D(xy, low), QVector3D(0.0f, 0.0f, -1.0f)};
        }
    }
    return start;
}

int partCount(SupportGroup* group)
{
    QMutexLocker lock(&group->mutex);
    return group->parts.size();
}

} // namespace

std::vector<QVector3D> zqAddSupport::supportFloatingIslands()
{
    std::vector<QVector3D> unsupported;
    SupportGroup* group = ctx->group;
    if (!group || !model || cancelled_())
        return unsupported;
    // The printer's values and the scene belong to the GUI thread; of the
    // scene only this model with its supports is sliced.
    SliceRunSettings printer;
    std::shared_ptr<SliceScene> scene;
    const int id = model->_m_id;
    callOnGuiThread([&printer, &scene, id] {
        printer = SliceRunSettings::capture();
        scene = SliceScene::capture();
        auto others = std::remove_if(scene->items.begin(), scene->items.end(),
                                     [id](const SliceScene::Item& item) { return item.id != id; });
        scene->items.erase(others, scene->items.end());
    });
    SupportedModelIslands layers(printer, significantIslandArea);
    if (!layers.find(scene))
        return unsupported;
    // The supports are placed as clicks are, and a click of the "add-tree"
    // kind starts a tree the next click continues: the run leaves the
    // user's tree as it found it.
    SupportSetPort* editor = SupportSetPort::instance();
    const bool continuation = editor->treeContinuation, anchorKnown = editor->treeAnchorKnown;
    const QVector3D anchor = editor->treeAnchor;
    auto restoreTree = qScopeGuard([&] {
        editor->treeContinuation = continuation;
        editor->treeAnchorKnown = anchorKnown;
        editor->treeAnchor = anchor;
    });
    for (const SupportedModelIslands::Island& island : layers.islands()) {
        if (cancelled_())
            break;
        const IslandStart start = lowestPointOf(model, island);
        const int before = partCount(group);
        placeSupportAt(start.point, start.normal, true, true);
        if (partCount(group) == before)
            unsupported.push_back(start.point);
    }
    return unsupported;
}
