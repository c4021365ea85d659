/*
 * Draws the visible models with their supports, and frees models marked deleted in the same pass.
 * paintModelsAndSupports works on its own copy of the model list: destroyDeletedModels first
 * shortens that copy, then the loop draws surface, triangle edges and support parts for each model
 * left. Freeing goes through forgetFreedModel, which resets the shared pointers to a model before
 * its delete. Deletion has to come before the loop, since the loop dereferences each pointer in
 * the copy. The model list and the panels are updated later, through a queued call.
 */
#include "view/render/ScenePasses.h"

#include <QMetaObject>
#include <QMutexLocker>
#include <QVector3D>

#include <algorithm>
#include <vector>

#include "core/MeshElement.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "core/ModelSetHold.h"
#include "core/SupportSetPort.h"
#include "scene/AreaSelectData.h"
#include "scene/AreaSelectPnts.h"
#include "scene/BadEdgeShow.h"
#include "scene/BadTriShow.h"
#include "scene/CurrentModelPara.h"
#include "scene/LoadedFileListModel.h"
#include "scene/ModelHintData.h"
#include "scene/SymmetryPreviewData.h"
#include "support/SupportGroup.h"
#include "support/SupportPart.h"
#include "view/OpenGLEnv.h"
#include "view/render/ApointFacesShow.h"
#include "view/render/ModelRender.h"
#include "view/render/RenderProxy.h"
#include "view/render/RenderViewState.h"
#include "view/render/SupportFilters.h"
#include "view/WindowOpPara.h"

namespace {

// A highlight of the model goes with it.
template <typename Show>
void forgetShownModel(Show* show, const Model* model)
{
    {
        // The lock covers only the compare and the reset, and is released before clear() below. A
        // highlight that belongs to another model is left as it is.
        QMutexLocker lock(&show->mutex);
        if (show->model != model)
            return;
        show->model = nullptr;
    }
    show->clear();
}

} // namespace

// Call it before the delete, while the address still belongs to this model: once freed, the same
// address could be given to a new one and the comparisons would mean nothing.
void forgetFreedModel(const Model* model)
{
    WindowOpPara* view = WindowOpPara::getInstance();
    if (view->currentModel == model)
        view->currentModel = nullptr;
    RenderViewState* state = RenderViewState::getInstance();
    if (state->currentModel == model)
        state->currentModel = nullptr;
    // Pointer and flag change together, because tagPreviewWanted tests both before the tag preview
    // reads the hovered model.
    if (view->hoveredModel == model) {
        view->hoveredModel = nullptr;
        view->isHoverModel = false;
    }
    if (view->motionModel == model)
        view->motionModel = nullptr;
    if (view->draggedModel == model)
        view->draggedModel = nullptr;
    AreaSelectData* selection = AreaSelectData::getInstance();
    if (selection->currentModel == model)
        selection->forgetModel();
    if (AreaSelectPnts::getInstance()->model == model)
        AreaSelectPnts::getInstance()->clear();
    // The highlights of a check are drawn placed as their model is.
    forgetShownModel(BadEdgeShow::getInstance(), model);
    forgetShownModel(BadTriShow::getInstance(), model);
    ApointFacesShow::getInstance()->removeModel(model);
    SymmetryPreviewData* symmetry = SymmetryPreviewData::getInstance();
    // Held to the end of the function, so the compare and the reset are one step for whoever else
    // takes this mutex.
    QMutexLocker lock(&symmetry->mutex);
    if (symmetry->model == model)
        symmetry->model = nullptr;
}

namespace {

// Takes the models marked deleted out of the scene (and out of `scene`, the
// pass's copy) and frees them with their supports and highlights. Returns
// how many went.
int destroyDeletedModels(std::vector<Model*>& scene)
{
    std::vector<Model*> deleted;
    ModelSet* models = ModelSet::getInstance();
    // While a job holds the scene, the marked models wait (the passes skip
    // them) for a frame after it.
    ModelSetHold::unlessHeld([&] {
        // Walks from the back and the result is reversed further down, so models are freed in
        // scene order. With A, B, C, D and B and D marked, `deleted` is D, B here and B, D after
        // the reverse, while `scene` keeps A, C.
        for (auto it = scene.rbegin(); it != scene.rend(); ++it) {
            if ((*it)->_m_deleted) {
                deleted.push_back(*it);
                models->removeModel(*it);
            }
        }
    });
    if (deleted.empty())
        return 0;
    // The caller goes on to dereference what is left in `scene`, so the pointers leave it before
    // the models are freed.
    scene.erase(std::remove_if(scene.begin(), scene.end(),
                               [&deleted](const Model* m) {
                                   return std::find(deleted.begin(), deleted.end(), m) != deleted.end();
                               }),
                scene.end());
    std::reverse(deleted.begin(), deleted.end());
    for (Model* model : deleted) {
        // The id and the pointer are needed by the calls in this body, so the delete stays last.
        // The two check highlights are cleared whichever model they show.
        SupportSetPort::instance()->retireSupportGroupsOf(model->_m_id);
        BadEdgeShow::getInstance()->clear();
        BadTriShow::getInstance()->clear();
        ModelHintData::getInstance()->removeModel(model->_m_id, false);
        forgetFreedModel(model);
        delete model;
    }
    // The list and the panels are GUI-thread objects: they follow there.
    LoadedFileListModel* list = LoadedFileListModel::getInstance();
    // Queued, so the lambda runs later from the event loop of the list's thread and not inside
    // this pass. It captures only the list, as the models are gone by then.
    QMetaObject::invokeMethod(
        list,
        [list] {
            list->requestSyncWithModelSet();
            CurrentModelPara::getInstance()->updateCurrentModel(nullptr);
        },
        Qt::QueuedConnection);
    return int(deleted.size());
}

// Draws the parts of one group with the model's renderer, under both mutexes. They are taken model
// first, then group; code that needs both has to keep this order or it can deadlock. For each part
// the shared seeThrough and keepDepth switches are set, applied, used and put back, so the look of
// one part does not carry over to the next.
void paintSupports(RenderBase* renderer, Model* model, SupportGroup* group, const SupportFilters& filters)
{
    RenderViewState* state = RenderViewState::getInstance();
    // The view's own setting, read before a part can change it and written back after each one.
    const bool seeThrough = state->seeThrough;
    QMutexLocker modelLock(&model->_m_mutex);
    QMutexLocker groupLock(&group->mutex);
    if (group->parts.isEmpty())
        return;
    auto* shaded = static_cast<ModelRender*>(renderer);
    // Parts of an addition in progress or of the real-time preview show
    // green and see-through; picked parts carry their highlight colour.
    const std::vector<SupportPart*>& preview = SupportSetPort::instance()->highlightParts;
    renderer->bind(model);
    for (SupportPart* part : qAsConst(group->parts)) {
        if (!filters.passesHiding(part->type))
            continue;
        QVector3D colour;
        if (std::find(preview.begin(), preview.end(), part) != preview.end()) {
            state->seeThrough = true;
            state->keepDepth = true;
            colour = QVector3D(0.2f, 0.8f, 0.2f);
        } else {
            if (SupportFilters::isGroundType(part->type) && filters.cameraBelow)
                state->seeThrough = true;
            colour = QVector3D(part->color[0], part->color[1], part->color[2]);
        }
        renderer->setExtraPara(&colour, QString());
        // The bind above came before the switches were changed for this part, so they are applied
        // again here, ahead of the draw.
        shaded->applyTransparency();
        renderer->drawSupportPart(part, false);
        state->seeThrough = seeThrough;
        state->keepDepth = false;
    }
    renderer->release();
}

} // namespace

// Makes one draw call per mesh element that has buffers. It takes the model's mutex itself; the
// model pass calls it without holding that mutex.
void paintTriangleEdges(Model* model)
{
    RenderBase* lines = RenderProxy::getInstance()->getRenderByName("triangleLine");
    if (!lines)
        return;
    const bool indexed = OpenGLEnv::getInstance()->useGeometryShaders;
    lines->bind(model);
    QMutexLocker lock(&model->_m_mutex);
    // Has to precede the loop, which decides by the buffers whether an element can be drawn.
    model->_m_mesh.updateGLBuffers(model->_m_buffersDirty);
    for (MeshElement* element : qAsConst(model->_m_mesh.elements)) {
        if (!element->_m_vertexBuffer)
            continue;
        const int indices = element->indexCount();
        if (indexed) {
            if (!element->_m_indexBuffer)
                continue;
            lines->setDat(4, element, indices);
        } else {
            // Without the index buffer the count is six per index: 36 indices pass 216 here, but
            // 36 in the branch above.
            lines->setDat(3, element->_m_vertexBuffer, indices * 6);
        }
        lines->draw();
    }
    lines->release();
}

void paintModelsAndSupports()
{
    RenderProxy* renderers = RenderProxy::getInstance();
    RenderBase* renderer = renderers->getRenderByName("model");
    // Leaving here also skips the deletion below, so marked models then wait for a later pass.
    if (!renderer || !renderers->getRenderByName("triangleLine"))
        return;
    renderer->prepareTarget();
    // Read once, so all models of this pass are filtered for the same camera tilt.
    const SupportFilters filters = SupportFilters::forDrawing();
    std::vector<Model*> scene = ModelSet::getInstance()->models();
    const bool someDeleted = destroyDeletedModels(scene) > 0;

    RenderViewState* state = RenderViewState::getInstance();
    SupportSetPort* supports = SupportSetPort::instance();
    for (Model* model : scene) {
        if (!model->_m_visible || model->_m_deleted)
            continue;
        // wireframeOnly drops the surface alone: the edges follow their own switch, and supports
        // are drawn either way.
        if (!state->wireframeOnly) {
            renderer->bind(model);
            renderer->drawModel(model, false);
            renderer->release();
        }
        if (state->triangleEdges)
            paintTriangleEdges(model);
        // Groups are made off the render thread; a model without one has
        // no supports to draw.
        SupportGroup* group = supports->findSupportGroup(model->_m_id);
        if (!group)
            continue;
        // A requested clearing is carried out here, before the group is drawn, so paintSupports no
        // longer meets the old parts.
        if (group->clearPending) {
            group->clearParts();
            // The status bar still counted the parts removed only now.
            emit group->statusBatChangeSig();
        }
        paintSupports(renderer, model, group, filters);
    }
    // The reset follows the draw loop, so it can show in the next pass at the earliest.
    if (someDeleted) {
        for (Model* model : scene)
            model->_m_colour = model->_m_baseColour;
    }
}
