#include "view/AreaSelectData.h"

#include <QMetaObject>
#include <QMutexLocker>

#include <algorithm>
#include <cmath>

#include "core/MeshElement.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "core/SupportSetPort.h"
#include "scene/PickId.h"
#include "tools/ToolsProxy.h"
#include "view/LoadedFileListModel.h"
#include "view/render/AreaSelectPnts.h"
#include "view/render/RenderBase.h"
#include "view/render/RenderProxy.h"
#include "view/render/RenderViewState.h"
#include "view/SupportPointsPort.h"
#include "view/WindowOpPara.h"

AreaSelectData* AreaSelectData::getInstance()
{
    static AreaSelectData* instance = new AreaSelectData();
    return instance;
}

namespace {

bool liveModel(const Model* model)
{
    return model && ModelSet::getInstance()->contains(const_cast<Model*>(model)) && !model->_m_deleted;
}

} // namespace

void AreaSelectData::forgetModel()
{
    currentModel = nullptr;
    faceMask.clear();
    changedBoxes.clear();
    changedFaces.clear();
}

void AreaSelectData::releaseModel()
{
    AreaSelectPnts::getInstance()->clear();
    if (liveModel(currentModel)) {
        QMutexLocker lock(&currentModel->_m_mutex);
        if (currentModel->_m_mesh.restoreFromSimpleVertex(&currentModel->_m_areaSelectBackups))
            currentModel->setBufferDirty(true);
    }
    currentModel = nullptr;
    faceMask.clear();
    changedBoxes.clear();
}

void AreaSelectData::reset()
{
    if (liveModel(currentModel)) {
        QMutexLocker lock(&currentModel->_m_mutex);
        if (currentModel->_m_mesh.restoreFromSimpleVertex(&currentModel->_m_areaSelectBackups))
            currentModel->setBufferDirty(true);
    }
    currentModel = nullptr;
    faceMask.clear();
    changedBoxes.clear();
    changedFaces.clear();
    pointSets[0].clear();
    pointSets[1].clear();
    pointBuffer = 0;
}

AreaSelectData::Target AreaSelectData::targetOfView() const
{
    const WindowOpPara* view = WindowOpPara::getInstance();
    if (!view->isSupportMode)
        return selectModelOnly ? models : triangles;
    const QString state = SupportSetPort::instance()->editorState();
    if (state == QLatin1String("add"))
        return supportPoints;
    if (state == QLatin1String("delete") || state == QLatin1String("edit"))
        return supportParts;
    return noTarget;
}

void AreaSelectData::startOnModel_(Model* model)
{
    releaseModel();
    currentModel = model;
    const int elements = model->_m_mesh.elements.size();
    elementCounts[0].assign(size_t(elements), 0);
    elementCounts[1].assign(size_t(elements), 0);
    elementBuffer = 0;
    pointSets[0].clear();
    pointSets[1].clear();
    pointBuffer = 0;
}

void AreaSelectData::updateFaceMask(bool rebuildList)
{
    Model* m = currentModel;
    if (!m)
        return;
    QMutexLocker lock(&m->_m_mutex);
    m->_m_mesh.restoreFromSimpleVertex(&m->_m_areaSelectBackups);
    m->setBufferDirty(true);
    std::fill(faceMask.begin(), faceMask.end(), char(0));
    if (rebuildList)
        changedFaces.clear();
    const std::vector<int>& current = elementCounts[elementBuffer];
    const std::vector<int>& previous = elementCounts[1 - elementBuffer];
    const QVector<MeshElement*>& elements = m->_m_mesh.elements;
    int sum = 0;
    for (int e = 0; e < elements.size(); ++e) {
        sum += elements[e]->indexCount() / 3;
        const int c = size_t(e) < current.size() ? current[size_t(e)] : 0;
        const int p = size_t(e) < previous.size() ? previous[size_t(e)] : 0;
        // The restore put the moved faces back at the end of their element.
        for (int f = sum - c; f < sum; ++f) {
            if (f >= 0 && f < faceMask.size())
                faceMask[f] = 1;
        }
        if (!rebuildList)
            continue;
        if (p < c) {
            for (int f = sum - c; f <= sum - p - 1; ++f)
                changedFaces.append(f);
        } else if (c < p) {
            for (int f = sum - p; f <= sum - c - 1; ++f)
                changedFaces.append(f);
        }
    }
    if (rebuildList) {
        Box3f box;
        box.setEmpty();
        for (int f : qAsConst(changedFaces)) {
            QVector3D corners[3];
            QVector3D normal;
            int flags = 0;
            m->_m_mesh.triangleAt(f, corners, &normal, &flags);
            for (const QVector3D& c : corners)
                box.extend(c);
        }
        changedBoxes.push_back(box);
    }
}

void AreaSelectData::applySelectionHighlight(bool quiet)
{
    Model* m = currentModel;
    if (!m)
        return;
    bool moved = false;
    {
        QMutexLocker lock(&m->_m_mutex);
        ElementMesh& mesh = m->_m_mesh;
        const int n = mesh.elements.size();
        mesh.switchToNewElement();
        std::vector<int>& counts = elementCounts[elementBuffer];
        counts.assign(size_t(n), 0);
        int f = 0;
        for (int e = 0; e < n; ++e) {
            const int faces = mesh.elements[e]->indexCount() / 3;
            for (int j = 0; j < faces; ++j, ++f) {
                if (f >= faceMask.size() || faceMask[f] != 1)
                    continue;
                QVector3D corners[3];
                QVector3D normal;
                int flags = 0;
                const TriangleRef ref(e, j);
                mesh.triangleByRef(ref, corners, &normal, &flags);
                mesh.addTriangle(corners[0], corners[1], corners[2]);
                mesh.removeTriangle(ref);
                ++counts[size_t(e)];
                moved = true;
            }
        }
        if (moved) {
            mesh.setHighlightFrom(n, QVector3D(0.0f, 0.6f, 0.6f));
            mesh.backupToSimpleVertex(&m->_m_areaSelectBackups);
            mesh.finalizeVertices();
            m->setBufferDirty(true);
        } else {
            mesh.removeEmptyTailElements();
        }
    }
    WindowOpPara* view = WindowOpPara::getInstance();
    if (moved && !quiet) {
        // The history belongs to the GUI thread.
        QMetaObject::invokeMethod(
            view,
            [] { ToolsProxy::getInstance()->doOperation(QStringLiteral("selTrisMiss"), QString(), QString(), true); },
            Qt::QueuedConnection);
    }
    emit view->updateRequestSig();
}

void AreaSelectData::updateSelectedPnts()
{
    AreaSelectPnts* cloud = AreaSelectPnts::getInstance();
    {
        QMutexLocker lock(&cloud->mutex);
        cloud->model = currentModel;
    }
    cloud->rebuild();
}

int AreaSelectData::drawSupportPoints_(Model* model)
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

QImage AreaSelectData::readPickImage_(RenderBase* pick)
{
    pick->bind(nullptr);
    const QImage ids = pick->image();
    pick->release();
    pick->releaseFramebufferIfBound();
    pickWidth = ids.width();
    pickHeight = ids.height();
    return ids;
}

void AreaSelectData::scaleMask_(float ratio)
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

void AreaSelectData::scanMask_(const QImage& ids, Target target, quint32 triangleIds, int pointCount,
                               const std::vector<quint32>& modelIdEnds, const std::vector<Model*>& drawn)
{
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
                const size_t k = size_t(std::upper_bound(modelIdEnds.begin(), modelIdEnds.end(), id) -
                                        modelIdEnds.begin());
                if (k < drawn.size())
                    drawn[k]->_m_selected = operation != 1;
            } else if (target == triangles) {
                faceMask[int(id)] = operation == 1 ? 0 : 1;
            } else {
                faceMask[int(id)] = 1;
            }
        }
    }
}

// The list takes the picked models' flags over on the GUI thread, for the
// models still in the scene then.
void AreaSelectData::showSelectionInList_(const std::vector<Model*>& drawn) const
{
    QVector<QPair<Model*, bool>> flags;
    for (Model* model : drawn)
        flags.append({model, model->_m_selected});
    LoadedFileListModel* list = LoadedFileListModel::getInstance();
    QMetaObject::invokeMethod(list, [list, flags] {
        for (const auto& flag : flags)
            list->selectModel(flag.first, flag.second);
    });
}

void AreaSelectData::pickPass()
{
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
        previousNearest = nearestIndex;
        nearestSearch = true;
    } else if (!(maskReady && mask.width() > 0 && mask.height() > 0)) {
        return;
    }
    maskReady = false;

    WindowOpPara* view = WindowOpPara::getInstance();
    if (nearestSearch) {
        if (view->currentModel && liveModel(view->currentModel))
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
    } else if (view->currentModel && liveModel(view->currentModel)) {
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
    const quint32 triangleIds = quint32(state->pickBase / 3);
    const int pointCount = target == supportPoints ? drawSupportPoints_(drawn.front()) : 0;
    const QImage ids = readPickImage_(pick);

    scaleMask_(view->devicePixelRatio);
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
        Model* model = currentModel;
        LoadedFileListModel* list = LoadedFileListModel::getInstance();
        QMetaObject::invokeMethod(
            list, [list, model] { list->selectModel(model, false); }, Qt::QueuedConnection);
    }
}
