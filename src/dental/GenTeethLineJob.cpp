/*
 * Drives one run from the chosen models to the closed lines on show. For each model it copies the
 * mesh, orients the copy, gathers and links notch points, extends them into an open line, closes
 * that and turns it back. The steps hand their results on through members such as work, candiPnts,
 * regionPaths and linePnts, so their order is fixed, and clearModelData_ empties these after each
 * line shown. A cancel ends the whole run, but lines already added for earlier models stay listed.
 */
#include "dental/GenTeethLineJob.h"

#include <QMatrix4x4>
#include <QMutexLocker>

#include "core/Model.h"
#include "core/ModelSet.h"
#include "core/ViewStatePort.h"
#include "core/DebugLineList.h"
#include "dental/DentalPanelModel.h"
#include "geometry/ConvexHull2D.h"
#include "geometry/QuadTreeBase.h"
#include "support/MinSpanningTree.h"
#include "tools/OperationHelpers.h"

GenTeethLineJob::GenTeethLineJob(const OperationRecord& operationRecord)
    : hull(new ConvexHull2D()), mst(new MinSpanningTree()), record(operationRecord)
{
    // Follows sliceStep: with the default of 0.05 the radius is 0.15.
    linkRadius = 3 * sliceStep;
    name = QStringLiteral("genTeethLineJob");
    setObjectName(name);
    reportProgress = true;
    progress = -1.0f;
    // The done slot releases a job that ran; the queue one it drops unrun.
    deleteWhenRemoved = true;
}

// The unique_ptr members point to types that the header only declares, so the destructor has to
// stand where those types are complete.
GenTeethLineJob::~GenTeethLineJob()
{
    clearModelData_();
}

// The lines of an earlier run go first, so a run that is cancelled or finds nothing does not leave
// them standing. dirty is set whichever way genTeethLine_ returns.
void GenTeethLineJob::exec()
{
    DebugLineList* lines = DebugLineList::getInstance();
    lines->clear();
    genTeethLine_();
    lines->dirty = true;
}

void GenTeethLineJob::genTeethLineJobDone_Slot(void* dat)
{
    DentalPanelModel::getInstance()->setTeethLines(linesShown_);
    if (reportProgress) {
        emit pogressSig(0.0f);
        emit infoSig(QString());
    }
    // deleteLater waits for the event loop, so the slot can finish even when dat is this very job.
    static_cast<GenTeethLineJob*>(dat)->deleteLater();
}

// The user may move the model meanwhile; the GUI thread does so under the
// render mutex.
QVector3D GenTeethLineJob::placedAt_(const Model* target)
{
    QMutexLocker frame(&ViewStatePort::renderMutex());
    return target->_m_position;
}

void GenTeethLineJob::genTeethLine_()
{
    QVector<Model*> targets;
    collectTargetModels(record.model, targets);
    if (reportProgress && !targets.isEmpty())
        emit infoSig(tr("Generating teeth line ..."));
    ModelSet* scene = ModelSet::getInstance();
    for (Model* target : targets) {
        if (!scene->contains(target) || target->_m_deleted)
            continue;
        // The steps turn the mesh through their working frames; they turn a
        // private copy so that the live model never leaves its place.
        if (!prepareWorkCopy_(target))
            continue;
        frameState = -1;
        // buildCandiTree_ only extends this box; without the reset the bounds of the previous
        // model would stay in it.
        candiBox.setEmpty();
        if (cancelRequested) {
            clearModelData_();
            return;
        }
        setProgress(0.01f);
        if (!orientArch_())
            continue;
        if (cancelRequested) {
            clearModelData_();
            return;
        }
        setProgress(0.02f);
        // A failed collection ends the run for all models, whereas a failed orientArch_ skips just
        // the one.
        if (!collectCandiPntsY_() || !collectCandiPntsX_()) {
            clearModelData_();
            return;
        }
        buildCandiTree_();
        connectCandiPnts_();
        setProgress(0.97f);
        extendTeethLine_();
        // With no start path there is nothing to close or show.
        if (linePnts.empty()) {
            clearModelData_();
            continue;
        }
        if (!sliceHori_()) {
            clearModelData_();
            return;
        }
        // Deleted meanwhile: its line would stand on an empty plate.
        if (target->_m_deleted) {
            clearModelData_();
            continue;
        }
        frameState = 4;
        // The points are still in the oriented frame. This takes them back to the model's axes,
        // and placedAt_ supplies the position as it is now.
        for (QVector3D& p : linePnts)
            p = orientRotInv.rotatedVector(p);
        DebugLineList::getInstance()->addPolylines({linePnts}, placedAt_(target), 0xffffff);
        ++linesShown_;
        clearModelData_();
        setProgress(1.0f);
    }
}

bool GenTeethLineJob::prepareWorkCopy_(Model* target)
{
    model = target;
    // scan1Rot takes -Y to +Z and scan2Rot takes +Z to +X. sliceHori_ undoes both with scan1RotInv
    // * scan2RotInv, where the right factor acts first.
    scan1Rot = QQuaternion::rotationTo(QVector3D(0, -1, 0), QVector3D(0, 0, 1));
    scan2Rot = QQuaternion::rotationTo(QVector3D(0, 0, 1), QVector3D(1, 0, 0));
    scan1RotInv = scan1Rot.inverted();
    scan2RotInv = scan2Rot.inverted();
    work.reset(new Model(QString()));
    {
        // The lock covers only the copying; the later steps read work, not the live mesh.
        QMutexLocker lock(&target->_m_mutex);
        QMatrix4x4 linear;
        target->getLinearMatrix(linear);
        target->_m_mesh.transform(linear, &work->_m_mesh);
    }
    if (work->_m_mesh.elements.isEmpty())
        return false;
    work->updateBoundingBox();
    return true;
}

void GenTeethLineJob::rotateWork_(const QQuaternion& q)
{
    work->_m_mesh.rotate(q);
    work->updateBoundingBox();
}

void GenTeethLineJob::preProcessWork_()
{
    QMutexLocker lock(&work->_m_mutex);
    work->_m_mesh.preProcessSlicer(2, 0.01);
}

void GenTeethLineJob::buildCandiTree_()
{
    // The box has to cover every point before the tree is made over it, hence two loops.
    for (const GenTeethLineCandiPnt* c : candiPnts)
        candiBox.extend(c->pnt.x(), c->pnt.y());
    candiTree.reset(new QuadTreeBase(candiBox, 7));
    for (GenTeethLineCandiPnt* c : candiPnts)
        candiTree->insert(c, Box2f().setFromPnt(c->pnt));
}

// Each tree is emptied before the points it refers to are deleted, since the points are owned by
// the vectors here. A second call finds nothing left to free, so the destructor can call it after
// any outcome.
void GenTeethLineJob::clearModelData_()
{
    if (candiTree)
        candiTree->clear();
    candiTree.reset();
    for (GenTeethLineCandiPnt* c : candiPnts)
        delete c;
    candiPnts.clear();
    for (std::vector<GenTeethLinePath>& list : regionPaths)
        list.clear();
    if (endTree)
        endTree->clear();
    endTree.reset();
    for (GenTeethLineEndPnt* e : endPnts)
        delete e;
    endPnts.clear();
    linePnts.clear();
    work.reset();
}
