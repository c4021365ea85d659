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
// looking down that its pixels meet between the cut below and its own cut,
// of equally low ones the nearest to the island's middle; where none is met,
// the pixel nearest its middle at the cut below, facing down.
struct IslandStart
{
    QVector3D point;
    QVector3D normal;
};

QVector2D middleOf(const std::vector<QVector2D>& pixels)
{
    QVector2D sum(0.0f, 0.0f);
    for (const QVector2D& p : pixels)
        sum += p;
    return sum / float(std::max<size_t>(1, pixels.size()));
}

// The lowest face looking down that the column at xy meets from low to high.
bool lowestFaceDown(Model* model, const QVector2D& xy, float low, float high, IslandStart& out)
{
    const QVector2D box[2] = {xy, xy};
    MeshIterator it(&model->_m_mesh);
    QVector3D tri[3];
    bool found = false;
    while (it.nextTriangleInColumn(box, tri)) {
        const QVector3D normal = QVector3D::normal(tri[0], tri[1], tri[2]);
        QVector3D hit;
        if (normal.z() >= 0.0f || !printerHelper::segmentTriangleIntersection(QVector3D(xy, low), QVector3D(xy, high),
                                                                              tri, normal, hit, islandHitTolerance, true))
            continue;
        if (!found || hit.z() < out.point.z())
            out = {hit, normal};
        found = true;
    }
    return found;
}

// origin: where the model's own origin stood in the sliced copy.
IslandStart lowestPointOf(Model* model, const QVector3D& origin, const SupportedModelIslands::Island& island)
{
    const float low = island.heightBelow - origin.z(), high = island.height - origin.z();
    const QVector2D middle = middleOf(island.pixels) - origin.toVector2D();
    // Heights this close count as one.
    const float level = 1e-4f;
    IslandStart best;
    float bestDistance = FLT_MAX;
    bool onFace = false;
    QMutexLocker lock(&model->_m_mutex);
    for (const QVector2D& pixel : island.pixels) {
        const QVector2D xy = pixel - origin.toVector2D();
        const float distance = (xy - middle).lengthSquared();
        IslandStart here;
        if (lowestFaceDown(model, xy, low, high, here)) {
            const bool lower = !onFace || here.point.z() < best.point.z() - level;
            const bool sameLevel = onFace && std::fabs(here.point.z() - best.point.z()) <= level;
            if (lower || (sameLevel && distance < bestDistance)) {
                best = here;
                bestDistance = distance;
                onFace = true;
            }
        } else if (!onFace && distance < bestDistance) {
            best = {QVector3D(xy, low), QVector3D(0.0f, 0.0f, -1.0f)};
            bestDistance = distance;
        }
    }
    return best;
}

int partCount(SupportGroup* group)
{
    QMutexLocker lock(&group->mutex);
    return group->parts.size();
}

} // namespace

std::vector<QVector3D> zqAddSupport::supportFloatingIslands(const std::vector<QVector3D>& marked)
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
    if (!layers.find(scene, [this] { return cancelled_(); }) || scene->items.empty())
        return unsupported;
    // The islands lie where the copy was sliced; the user may have moved the
    // model since, and the GUI thread moves it while this runs.
    const QVector3D origin = scene->items.front().origin();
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
        const IslandStart start = lowestPointOf(model, origin, island);
        const int before = partCount(group);
        placeSupportAt(start.point, start.normal, true, true);
        if (partCount(group) != before)
            continue;
        // A place is marked once, however many ways found it bare.
        const bool known = std::any_of(marked.begin(), marked.end(),
                                       [&](const QVector3D& p) { return island.holds(p + origin); });
        if (!known)
            unsupported.push_back(start.point);
    }
    return unsupported;
}
