/*
 * Holds the area selection of one model and turns it into a visible highlight. startOnModel_
 * releases the previous model and zeroes the per-element counts. applySelectionHighlight moves the
 * marked triangles into a new element and records how many left each old one; updateFaceMask
 * restores the mesh and uses those counts to find the same faces again. Mesh work is done under
 * the model's _m_mutex.
 */
#include "scene/AreaSelectData.h"

#include <QMetaObject>
#include <QMutexLocker>

#include <algorithm>
#include <cmath>

#include "core/MeshElement.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "core/SupportSetPort.h"
#include "scene/AreaSelectPnts.h"
#include "scene/LoadedFileListModel.h"
#include "scene/PickId.h"
#include "scene/SupportPointsPort.h"
#include "scene/WindowOpHub.h"
#include "tools/ToolsProxy.h"

namespace {
AreaSelectData* (*selectionMaker)() = nullptr;
} // namespace

void AreaSelectData::setMaker(AreaSelectData* (*maker)())
{
    selectionMaker = maker;
}

AreaSelectData* AreaSelectData::getInstance()
{
    // The maker is read once, on the first call; a maker set later has no effect.
    static AreaSelectData* instance = selectionMaker ? selectionMaker() : new AreaSelectData();
    return instance;
}

bool AreaSelectData::liveModel_(const Model* model)
{
    // The lookup in the set comes before the read of _m_deleted, so a pointer to a model that has
    // left the scene is not dereferenced here.
    return model && ModelSet::getInstance()->contains(const_cast<Model*>(model)) && !model->_m_deleted;
}

void AreaSelectData::forgetModel()
{
    currentModel = nullptr;
    faceMask.clear();
    changedBoxes.clear();
    changedFaces.clear();
}

void AreaSelectData::releaseModel()
{
    // This also empties both point sets and puts pointBuffer back to 0.
    AreaSelectPnts::getInstance()->clear();
    if (liveModel_(currentModel)) {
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
    // For a model that has left the scene the mesh is not touched; just the pointer and the lists
    // are dropped.
    if (liveModel_(currentModel)) {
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
    const WindowOpHub* view = WindowOpHub::getInstance();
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
    // With both buffers at zero, the first faces moved out count as changes against an empty
    // previous selection.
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
    // The restore has to come first: the counts locate faces by their place in the restored
    // elements, not in the highlighted mesh.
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
        // sum is one past the last face of element e. With elements of 10 and 6 faces it is 10,
        // then 16; c = 2 in the second one marks faces 14 and 15.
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
        // Only the difference is listed. With sum = 16, p = 2 and c = 5, faces 11 to 13 are newly
        // selected; with p and c swapped the same faces are the deselected ones.
        if (p < c) {
            for (int f = sum - c; f <= sum - p - 1; ++f)
                changedFaces.append(f);
        } else if (c < p) {
            for (int f = sum - p; f <= sum - c - 1; ++f)
                changedFaces.append(f);
        }
    }
    // One box is added per call, and it stays empty when no face changed.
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
        // Taken before the new element is opened, so the loop below visits the old elements only,
        // and n is where the highlight starts.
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
                // The corners are copied out before the triangle is removed, as the added triangle
                // is built from them.
                mesh.triangleByRef(ref, corners, &normal, &flags);
                mesh.addTriangle(corners[0], corners[1], corners[2]);
                mesh.removeTriangle(ref);
                ++counts[size_t(e)];
                moved = true;
            }
        }
        if (moved) {
            mesh.setHighlightFrom(n, QVector3D(0.0f, 0.6f, 0.6f));
            // This backup is what releaseModel, reset and updateFaceMask later restore the mesh
            // from.
            mesh.backupToSimpleVertex(&m->_m_areaSelectBackups);
            mesh.finalizeVertices();
            m->setBufferDirty(true);
        } else {
            // Nothing was marked, so the element opened above is still empty and goes again.
            mesh.removeEmptyTailElements();
        }
    }
    WindowOpHub* view = WindowOpHub::getInstance();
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
        // The lock ends with this block because rebuild takes the same mutex, and a default QMutex
        // is not recursive.
        QMutexLocker lock(&cloud->mutex);
        cloud->model = currentModel;
    }
    cloud->rebuild();
}

// The list takes the picked models' flags over on the GUI thread, for the
// models still in the scene then.
void AreaSelectData::showSelectionInList_(const std::vector<Model*>& drawn) const
{
    // The flags are copied now: the call runs directly on the list's own thread but is queued from
    // another, and by then _m_selected may have changed.
    QVector<QPair<Model*, bool>> flags;
    for (Model* model : drawn)
        flags.append({model, model->_m_selected});
    LoadedFileListModel* list = LoadedFileListModel::getInstance();
    QMetaObject::invokeMethod(list, [list, flags] {
        for (const auto& flag : flags)
            list->selectModel(flag.first, flag.second);
    });
}
