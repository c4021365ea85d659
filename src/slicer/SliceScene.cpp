/*
 * Copies the live models with their supports, then turns, scales, centres and drops the copies
 * without going back to the models. capture() stores the matrix and the flags that decide the drop
 * along with the meshes, because the live values may have changed by the time bake() runs.
 * walkModels() reads position and box, which bake() rewrites, so the bake has to come first if the
 * heights are to be those of the placed copies.
 */
#include "slicer/SliceScene.h"

#include "core/ElementMesh.h"
#include "core/MeshElement.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "core/SupportSetPort.h"
#include "core/ViewStatePort.h"
#include "slicer/SlicerJob.h"
#include "support/SupportGroup.h"
#include "support/SupportPart.h"

#include <QMutexLocker>


namespace {

std::shared_ptr<ElementMesh> meshCopy(const ElementMesh& source)
{
    auto copy = std::make_shared<ElementMesh>();
    copy->copyFrom(source);
    return copy;
}

template <typename Change>
void changeSupportVertices(std::vector<SliceScene::Support>& supports, Change change)
{
    for (SliceScene::Support& support : supports)
        for (MeshElement* element : support.mesh->elements)
            for (QVector3D& v : element->_m_vertexDat)
                change(v);
}

// What Model::applyTransform decides from the live model before it bakes.
void capturePlacement(const Model& model, bool supportMode, SliceScene::Item& item)
{
    const bool scaleDiffers = model._m_scale != model._m_referenceScale;
    // A model without mesh elements is never baked. In support mode _m_replacePending asks for a
    // bake even when rotation and scale are untouched.
    item.bakePending = !model._m_mesh.elements.isEmpty()
                       && (!model._m_rotationMatrix.isIdentity() || scaleDiffers
                           || (supportMode && model._m_replacePending));
    item.bakeMatrix = model._m_rotationMatrix;
    if (scaleDiffers) {
        QMatrix4x4 s;
        model.scaleAlongOwnAxes(s);
        // The product applies the scale first and the rotation after it.
        item.bakeMatrix *= s;
    }
    // After the bake the rotation is the identity and the scale its reference.
    item.forceDrop = model._m_forceDrop;
    item.dropUnchangedScale = model._m_scale == model._m_dropScale;
    item.dropRotationIdentity = QMatrix4x4() == model._m_dropRotation;
    item.dropLiftUnchanged = model._m_lift == model._m_dropLift;
    item.dropSizeZ = model._m_dropSizeZ;
}

void captureSupports(SupportGroup* group, bool bakePending, SliceScene::Item& item)
{
    if (!group)
        return;
    // The bake empties a group whose clearing is pending.
    if (bakePending && group->clearPending)
        return;
    QMutexLocker lock(&group->mutex);
    for (const SupportPart* part : group->parts)
        item.supports.push_back({meshCopy(part->mesh), part->type == 6});
}

} // namespace

std::shared_ptr<SliceScene> SliceScene::capture()
{
    auto scene = std::make_shared<SliceScene>();
    if (const SlicerJob* main = SlicerJob::existingInstance())
        scene->plateChanges = main->plateChanges();
    const bool supportMode = ViewStatePort::instance()->isSupportMode.load(std::memory_order_acquire);
    for (Model* model : ModelSet::getInstance()->models()) {
        if (model->_m_deleted)
            continue;
        Item item;
        item.id = model->_m_id;
        item.name = model->_m_displayName.isEmpty() ? model->_m_name : model->_m_displayName;
        {
            // One lock over all three copies, so that they belong together.
            QMutexLocker lock(&model->_m_mutex);
            item.mesh = meshCopy(model->_m_mesh);
            item.auxMesh1 = meshCopy(model->_m_auxMesh1);
            item.auxMesh2 = meshCopy(model->_m_auxMesh2);
        }
        item.position = model->_m_position;
        item.lift = model->_m_lift;
        item.boxMin = model->_m_boxMin;
        item.boxMax = model->_m_boxMax;
        item.boxSize = model->_m_boxSize;
        capturePlacement(*model, supportMode, item);
        captureSupports(SupportSetPort::instance()->getSupportGroup(model->_m_id), item.bakePending, item);
        scene->items.push_back(std::move(item));
    }
    return scene;
}

void SliceScene::bake()
{
    // Slicer::sceneOutOfBounds() may have baked this scene already; a second pass would turn and
    // scale the vertices twice.
    if (baked_)
        return;
    baked_ = true;
    for (Item& item : items)
        item.bake();
}

void SliceScene::Item::bake()
{
    if (!bakePending)
        return;
    bakePending = false;
    // The steps of the model's own bake, on the copies: turn and scale,
    // centre the mesh on its box, then stand it on the plate.
    const QMatrix4x4 m = bakeMatrix;
    for (ElementMesh* copy : {mesh.get(), auxMesh1.get(), auxMesh2.get()})
        copy->transform(m, nullptr);
    changeSupportVertices(supports, [&m](QVector3D& v) { v = m.map(v); });

    // The box is that of the main mesh alone; the other two meshes and the supports follow its
    // centre.
    QVector3D min, max;
    mesh->boundingBox(&min, &max);
    boxSize = max - min;
    const QVector3D centre = (min + max) / 2.0f;
    if (!(centre.x() == 0.0f && centre.y() == 0.0f && centre.z() == 0.0f))
        for (ElementMesh* copy : {mesh.get(), auxMesh1.get(), auxMesh2.get()})
            copy->translate(-centre);
    boxMin = -boxSize / 2.0f;
    boxMax = boxSize / 2.0f;
    // The position takes up in x and y what the vertices lose, so nothing moves on the plate: with
    // the centre at x 3 and the position at x 10, the position becomes 13 and a support vertex at
    // 4 goes to 1, still at 14 on the plate. The supports keep their heights.
    const QVector3D recentre(-centre.x(), -centre.y(), 0.0f);
    position -= recentre;
    changeSupportVertices(supports, [&recentre](QVector3D& v) { v += recentre; });

    // The size is compared exactly, so even a rounding difference makes the model drop again.
    const bool unchanged = boxSize.z() == dropSizeZ && dropUnchangedScale && dropRotationIdentity && dropLiftUnchanged;
    // The mesh is centred by now: at a height of 20 its lowest point is -10 and z becomes 10. The
    // lift is left out, as origin() adds it.
    if (forceDrop || !unchanged)
        position.setZ(-mesh->minZTransformed(QMatrix4x4()));
}

std::vector<LayerWalkModel> SliceScene::walkModels() const
{
    std::vector<LayerWalkModel> out;
    for (const Item& item : items) {
        LayerWalkModel m;
        m.id = item.id;
        m.name = item.name;
        // The lift counts here: position z 10, lift 5 and a box from -10 to 10 give bottom 5 and
        // top 25.
        const QVector3D origin = item.origin();
        m.bottom = origin.z() + item.boxMin.z();
        m.top = origin.z() + item.boxMax.z();
        for (const Support& support : item.supports)
            m.addSupportMesh(origin.z(), *support.mesh);
        out.push_back(m);
    }
    return out;
}
