/*
 * Turns a finished mask or a nearest-point request into a selection by drawing the candidates in
 * id colours and reading the picture back. pickPass drives it: it takes the pending request,
 * chooses the target, draws the models and then any support parts or points, and has scanMask_
 * match the picture with the mask. pickBase in RenderViewState ties the steps together: it grows
 * by three per id, so the order of drawing decides which ids belong to what.
 */
#include "view/render/AreaSelectPick.h"

#include <QMutexLocker>

#include <algorithm>
#include <cmath>

#include "core/MeshElement.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "core/SupportSetPort.h"
#include "scene/LoadedFileListModel.h"
#include "scene/PickId.h"
#include "scene/SupportPointsPort.h"
#include "view/render/RenderBase.h"
#include "view/render/RenderProxy.h"
#include "view/render/RenderViewState.h"
#include "view/WindowOpPara.h"

AreaSelectPick* AreaSelectPick::getInstance()
{
    // Null when the shared instance is of another type, so callers must check the result.
    return dynamic_cast<AreaSelectPick*>(AreaSelectData::getInstance());
}

AreaSelectData* AreaSelectPick::make()
{
    return new AreaSelectPick();
}

// Each point takes one id, so pickBase moves by 3 per point: starting at 300, 8 points get ids 100
// to 107 and pickBase ends at 324. A missing buffer or renderer gives 0 and leaves pickBase alone.
int AreaSelectPick::drawSupportPoints_(Model* model)
{
    SupportPointsPort* source = SupportPointsPort::instance();
    QOpenGLBuffer* buffer = source->pointsVertexBuffer(model);
    const int count = buffer ? source->pointCount(model) : 0;
    RenderBase* points = count > 0 ? RenderProxy::getInstance()->getRenderByName("areaSelectPnts") : nullptr;
    if (!points)
        return 0;
    RenderViewState* state = RenderViewState::getInstance();
    points->bind(model);
    // Their ids follow the triangles'.
    points->setExtraPara(nullptr, QString());
    points->setDat(3, buffer, 3 * count);
    points->draw();
    state->pickBase += 3 * count;
    points->release();
    return count;
}

QImage AreaSelectPick::readPickImage_(RenderBase* pick)
{
    pick->bind(nullptr);
    const QImage ids = pick->image();
    pick->release();
    pick->releaseFramebufferIfBound();
    // The scans clip to this size, so an empty image gives them no pixel to visit.
    pickWidth = ids.width();
    pickHeight = ids.height();
    return ids;
}

// Fast scaling copies pixels without blending; blended values at the mask's edge would count as
// inside in scanMask_, which tests for zero. At ratio 1.5 an 800 x 600 mask becomes 1200 x 900 and
// a left edge of 101 becomes 152.
void AreaSelectPick::scaleMask_(float ratio)
{
    if (ratio == 1.0f) {
        scaledMask = mask;
    } else {
        scaledMask = mask.scaled(int(mask.width() * ratio), int(mask.height() * ratio), Qt::IgnoreAspectRatio,
                                 Qt::FastTransformation);
    }
    scaledRect = QRect(QPoint(qRound(maskRect.left() * ratio), qRound(maskRect.top() * ratio)),
                       QPoint(qRound(maskRect.right() * ratio), qRound(maskRect.bottom() * ratio)));
}

void AreaSelectPick::scanMask_(const QImage& ids, Target target, quint32 triangleIds, int pointCount,
                               const std::vector<quint32>& modelIdEnds, const std::vector<Model*>& drawn)
{
    // Mask and picture are read at the same x and y, so the range is clipped to both.
    const int top = std::max(scaledRect.top(), 0);
    const int left = std::max(scaledRect.left(), 0);
    const int bottom = std::min({scaledRect.bottom(), pickHeight - 1, scaledMask.height() - 1});
    const int right = std::min({scaledRect.right(), pickWidth - 1, scaledMask.width() - 1});
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) {
            if (qRed(scaledMask.pixel(x, y)) == 0)
                continue;
            const quint32 id = PickId::at(ids, x, y);
            if (id == PickId::none)
                continue;
            if (id >= triangleIds) {
                // Points follow the triangles: with 100 triangle ids, id 107 is point 7. The set
                // holds a point once, however many pixels it covers.
                const quint32 point = id - triangleIds;
                if (target == supportPoints && point < quint32(pointCount)) {
                    std::unordered_set<int>& selected = pointSets[pointBuffer];
                    if (operation == 1)
                        selected.erase(int(point));
                    else
                        selected.insert(int(point));
                }
                continue;
            }
            if (target == models) {
                // Finds the first end above the id: with ends 100 and 250, id 99 gives model 0 and
                // id 100 gives model 1.
                const size_t k = size_t(std::upper_bound(modelIdEnds.begin(), modelIdEnds.end(), id) -
                                        modelIdEnds.begin());
                if (k < drawn.size())
                    drawn[k]->_m_selected = operation != 1;
            } else if (target == triangles) {
                faceMask[int(id)] = operation == 1 ? 0 : 1;
            } else {
                // The operation is not looked at here; for support parts applySupportPartPick_
                // applies it when it reads these marks.
                faceMask[int(id)] = 1;
            }
        }
    }
}

void AreaSelectPick::pickPass()
{
    // Returns at once, so a waiting mask or request is left for the next call.
    if (resetNearestRequest) {
        resetNearestRequest = false;
        distances.clear();
        nearestFound = false;
        nearestIndex = -1;
        return;
    }
    bool nearestSearch = false;
    if (nearestRequest) {
        nearestRequest = false;
        // Saved before the search can change nearestIndex.
        previousNearest = nearestIndex;
        nearestSearch = true;
    } else if (!(maskReady && mask.width() > 0 && mask.height() > 0)) {
        return;
    }
    // Cleared ahead of the returns below, so a mask is used once even when nothing can be drawn.
    maskReady = false;

    WindowOpPara* view = WindowOpPara::getInstance();
    if (nearestSearch) {
        if (view->currentModel && liveModel_(view->currentModel))
            searchNearestPoint_(view->currentModel);
        return;
    }
    const Target target = targetOfView();
    std::vector<Model*> drawn;
    if (target == models) {
        for (Model* m : ModelSet::getInstance()->models()) {
            if (!m->_m_deleted && m->_m_visible)
                drawn.push_back(m);
        }
    } else if (view->currentModel && liveModel_(view->currentModel)) {
        // For targets other than models, drawn holds exactly this one model; the drawn.front()
        // calls below rely on it.
        drawn.push_back(view->currentModel);
    } else {
        return;
    }
    RenderBase* pick = RenderProxy::getInstance()->getRenderByName("modelPick");
    if (!pick)
        return;

    if (target == supportParts)
        unhighlightSupportSelections_();
    RenderViewState* state = RenderViewState::getInstance();
    state->pickBase = 0;
    if (target == models) {
        releaseModel();
    } else {
        Model* model = drawn.front();
        if (model != currentModel)
            startOnModel_(model);
        else if (target == triangles) {
            updateFaceMask(false);
            elementBuffer = 1 - elementBuffer;
        } else if (target == supportPoints) {
            // The new set starts as the old selection; the one before stays
            // for the point completion to compare with.
            pointBuffer = 1 - pointBuffer;
            pointSets[pointBuffer] = pointSets[1 - pointBuffer];
        } else {
            reset();
        }
    }

    pick->prepareTarget();
    // One entry per drawn model, the id just past its last: pickBase at 300 and then 750 gives 100
    // and 250.
    std::vector<quint32> modelIdEnds;
    for (Model* model : drawn) {
        pick->bind(model);
        pick->drawModel(model, true);
        pick->release();
        modelIdEnds.push_back(quint32(state->pickBase / 3));
    }
    std::vector<PartIds> drawnParts;
    if (target == supportParts)
        drawSupportParts_(pick, drawn.front(), drawnParts);
    // Taken after the support parts but before the points: the parts thus get places in faceMask,
    // while the points' ids start here.
    const quint32 triangleIds = quint32(state->pickBase / 3);
    const int pointCount = target == supportPoints ? drawSupportPoints_(drawn.front()) : 0;
    const QImage ids = readPickImage_(pick);

    scaleMask_(view->devicePixelRatio);
    // For triangles a mask of the right size is kept, so the shape adds to or removes from what it
    // holds; for parts and points it starts at zero. Either way there is one entry per id below
    // triangleIds, which scanMask_ relies on when it indexes without a check.
    if (target == triangles) {
        if (faceMask.size() != int(triangleIds))
            faceMask = QVector<char>(int(triangleIds), 0);
    } else if (target != models) {
        faceMask = QVector<char>(int(triangleIds), 0);
    }
    scanMask_(ids, target, triangleIds, pointCount, modelIdEnds, drawn);
    if (target == models) {
        showSelectionInList_(drawn);
        emit view->updateRequestSig();
        return;
    }
    if (target == supportParts) {
        applySupportPartPick_(drawn.front(), drawnParts);
        // The editor takes the picked parts into its selection from there.
        emit view->supportPointsAreaSelected_Sig();
        emit view->updateRequestSig();
        return;
    }
    if (target == supportPoints) {
        updateSelectedPnts();
        emit view->supportPointsAreaSelected_Sig();
        emit view->updateRequestSig();
        return;
    }
    if (target != triangles || !currentModel)
        return;
    applySelectionHighlight(false);
    // A triangle selection leaves the model itself unselected in the list,
    // unless it only added to the selection.
    if (operation != 0) {
        // The queued call runs later in the list's thread, so the lambda holds a copy of the
        // pointer and not the member, which may have changed by then.
        Model* model = currentModel;
        LoadedFileListModel* list = LoadedFileListModel::getInstance();
        QMetaObject::invokeMethod(
            list, [list, model] { list->selectModel(model, false); }, Qt::QueuedConnection);
    }
}
