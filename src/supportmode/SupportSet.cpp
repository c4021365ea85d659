#include "supportmode/SupportSet.h"
#include "support/UnsupportedPoints.h"

#include "core/Model.h"
#include "jobs/JobSequence.h"
#include "scene/QmlSignalProxy.h"
#include "scene/WindowOpHub.h"
#include "settings/ConfigSet.h"
#include "support/SupportEngine.h"
#include "support/SupportGroup.h"
#include "support/SupportPara.h"
#include "support/SupportPart.h"
#include "support/SupportTemplates.h"
#include "tools/ToolsProxy.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QMutexLocker>
#include <QThread>

SupportSet* SupportSet::getInstance()
{
    static SupportSet* instance = new SupportSet();
    return instance;
}

SupportSet::SupportSet()
{
    fillRingPoints_();
    // A job may be the first to ask for the editor. It still lives on the
    // GUI thread, and the window's objects it connects to are made there.
    QCoreApplication* application = QCoreApplication::instance();
    if (application && QThread::currentThread() != application->thread()) {
        moveToThread(application->thread());
        QMetaObject::invokeMethod(
            this,
            [this] {
                connectWindow_();
                loadPersistentFlags();
            },
            Qt::QueuedConnection);
        return;
    }
    connectWindow_();
    loadPersistentFlags();
}

SupportSet::~SupportSet()
{
    clearUndoRedoList();
    QMutexLocker lock(&groupListMutex);
    qDeleteAll(supportGroups);
    supportGroups.clear();
    qDeleteAll(partTemplates);
}

void SupportSet::connectWindow_()
{
    WindowOpHub* view = WindowOpHub::getInstance();
    connect(view, &WindowOpHub::mouseDoubleClick_Sig, this, &SupportSet::OnDoubleClick);
    connect(view, &WindowOpHub::mouseLeftPress_Sig, this, &SupportSet::OnLeftMousePress);
    connect(view, &WindowOpHub::mouseLeftPressMove_Sig, this, &SupportSet::OnLeftMousePressMove);
    connect(view, &WindowOpHub::mouseLeftReleaseMove_Sig, this, &SupportSet::OnLeftMouseReleaseMove);
    connect(view, &WindowOpHub::mouseLeftRelease_Sig, this, &SupportSet::OnLeftMouseRelease);
    connect(view, &ViewStatePort::supportModeSwitch_Sig, this, &SupportSet::switchSupportMode_Slot);
    connect(view, &WindowOpHub::modelLoaded_Sig, this, &SupportSet::onModelLoaded);
    connect(UnsupportedPoints::getInstance(), &UnsupportedPoints::changed, this,
            &SupportSet::unsupportedPointCount_Notify);
    // Emitted by the pick pass on the render thread.
    connect(view, &WindowOpHub::supportPointsAreaSelected_Sig, this, &SupportSet::refreshAreaPoints_Slot,
            Qt::QueuedConnection);
    connect(SupportPara::getInstance(), &SupportPara::zLiftHeightInSupportMode_Sig, this,
            &SupportSet::onZLiftChanged);
    // Direct: whether a change is an edit is only known where it is made (a
    // press loads sizes on the render thread, which a queued call hides).
    connect(ConfigSet::getInstance(), &ConfigSet::machineConfChangedSig, this, &SupportSet::routeParaChange_,
            Qt::DirectConnection);
    connect(ConfigSet::getInstance(), &ConfigSet::factorySettingSig, this, &SupportSet::loadPersistentFlags);
}

// Made on first use, not with the controller: the controller may first be
// asked for while the scene's list is locked, and every template is a model
// that takes an id from that list. The job thread builds parts as well.
const Model* SupportSet::supportTemplate(const QString& shape) const
{
    std::call_once(templatesMade_, [this] { partTemplates = SupportTemplates::create(); });
    return partTemplates.value(shape, nullptr);
}

QStringList SupportSet::brokenTemplates_() const
{
    static const char* const shapes[] = {"Cylinder", "Cylinder_Rough", "Sphere", "Cone", "Skate", "Cube", "Prism"};
    QStringList broken;
    for (const char* shape : shapes) {
        const Model* templ = supportTemplate(QLatin1String(shape));
        if (!templ || templ->_m_mesh.triangleCount() == 0)
            broken << QLatin1String(shape);
    }
    return broken;
}

// ------------------------------------------------------------ properties

void SupportSet::setSupportStateIndex(int value)
{
    supportStateIndex = value;
    emit supportStateIndex_Notify();
}

void SupportSet::setSupportTypeIndex(int value)
{
    supportTypeIndex = value;
    if (value == -1)
        return;
    const bool leavingEdit = state == QLatin1String("edit");
    state = QStringLiteral("add");
    // A new add kind starts without any preview of the old one.
    for (SupportGroup* group : groupsSnapshot()) {
        group->abandonBracePreview();
        group->abandonLinePreview();
    }
    refreshAllGroups();
    flushPendingRemovals();
    previewGroup = nullptr;
    supportStateIndex = 0;
    emit supportStateIndex_Notify();
    if (leavingEdit)
        restoreTipParameters();
    clearEditSelection();
    emit supportTypeIndex_Notify();
}

void SupportSet::setBMagneticAttraction(bool value)
{
    bMagneticAttraction = value;
    emit bMagneticAttraction_Notify();
}

void SupportSet::setSupportStyleSwitch(bool value)
{
    supportStyleSwitch = value;
    emit supportStyleSwitch_Notify();
}

void SupportSet::setMbRealTimeAddSup(bool value)
{
    mbRealTimeAddSup = value;
    ConfigSet::getInstance()->setGlobalConfParaF(QStringLiteral("mbRealTimeAddSup"), value ? 1.0f : 0.0f);
    emit mbRealTimeAddSup_Notify();
}

void SupportSet::setBShowSupportGuideLine(bool value)
{
    bShowSupportGuideLine = value;
    ConfigSet::getInstance()->setGlobalConfParaF(QStringLiteral("bShowSupportGuideLine"), value ? 1.0f : 0.0f);
    emit bShowSupportGuideLine_Notify();
}

void SupportSet::loadPersistentFlags()
{
    const ConfigSet* config = ConfigSet::getInstance();
    mbRealTimeAddSup = config->getGlobalConfParaF(QStringLiteral("mbRealTimeAddSup"), 0) != 0.0f;
    emit mbRealTimeAddSup_Notify();
    bShowSupportGuideLine = config->getGlobalConfParaF(QStringLiteral("bShowSupportGuideLine"), 0) != 0.0f;
    emit bShowSupportGuideLine_Notify();
}

// ---------------------------------------------------------------- groups

SupportGroup* SupportSet::findLocked_(int modelId) const
{
    for (SupportGroup* group : supportGroups)
        if (group->modelId == modelId)
            return group;
    return nullptr;
}

SupportGroup* SupportSet::findSupportGroup(int modelId) const
{
    QMutexLocker lock(&groupListMutex);
    return findLocked_(modelId);
}

// A group made on a job thread is handed to the GUI thread at once: its
// signals are answered there and it is deleted there.
SupportGroup* SupportSet::getSupportGroup(int modelId)
{
    QMutexLocker lock(&groupListMutex);
    if (SupportGroup* group = findLocked_(modelId))
        return group;
    auto* group = new SupportGroup(modelId);
    QCoreApplication* application = QCoreApplication::instance();
    if (application && group->thread() != application->thread()) {
        group->moveToThread(application->thread());
        if (auto* engine = dynamic_cast<QObject*>(group->engine))
            engine->moveToThread(application->thread());
    }
    supportGroups.append(group);
    // The status bar's totals follow every change of the group's parts.
    connect(group, &SupportGroup::statusBatChangeSig, QmlSignalProxy::getInstance(),
            &QmlSignalProxy::statusBarAllChange);
    return group;
}

// A deleted model's automatic run is of no use any more.
void SupportSet::markModelDeleted(SupportGroup* group)
{
    if (!group)
        return;
    group->modelDeleted = true;
    group->cancel();
}

QList<SupportGroup*> SupportSet::takeGroupsOf_(int modelId)
{
    QList<SupportGroup*> taken;
    {
        QMutexLocker lock(&groupListMutex);
        for (int i = 0; i < supportGroups.size();) {
            if (supportGroups[i]->modelId == modelId)
                taken.append(supportGroups.takeAt(i));
            else
                ++i;
        }
    }
    // A queued automatic run of a deleted model must not run on a freed group.
    for (SupportGroup* group : taken) {
        JobSequence::getInstance()->removeQueuedJob(group);
        group->cancel();
        if (previewGroup == group)
            previewGroup = nullptr;
    }
    editSelection.remove(modelId);
    return taken;
}

void SupportSet::deleteSupportGroupsOf(int modelId)
{
    qDeleteAll(takeGroupsOf_(modelId));
}

void SupportSet::retireSupportGroupsOf(int modelId)
{
    for (SupportGroup* group : takeGroupsOf_(modelId))
        group->deleteLater();
}

void SupportSet::deleteSupportGroup(SupportGroup* group)
{
    JobSequence::getInstance()->removeQueuedJob(group);
    {
        QMutexLocker lock(&groupListMutex);
        supportGroups.removeAll(group);
    }
    if (previewGroup == group)
        previewGroup = nullptr;
    delete group;
}

void SupportSet::copySupports(SupportGroup* destination, SupportGroup* source)
{
    if (destination && source)
        destination->copySupportsFrom(source);
}

void SupportSet::clearIfPending(SupportGroup* group)
{
    if (group && group->clearPending)
        group->clearParts();
}

namespace {

// An edit moves each end point on its own (a mirror, a turn, a shift, a
// baked matrix), so handing it two points and no mesh moves just those.
void movePoints(const SupportSetPort::PartEdit& edit, QVector3D& a, QVector3D& b)
{
    QVector<MeshElement*> noMesh;
    edit(noMesh, a, b);
}

// A tip's record of where it meets the model goes where the model went:
// the area run and the contact searches read it, not the tip's geometry.
void moveContact(const SupportSetPort::PartEdit& edit, ModelContact& contact)
{
    QVector3D point = contact.point, ahead = contact.point + contact.normal;
    movePoints(edit, point, ahead);
    const QVector3D normal = ahead - point;
    contact.point = point;
    if (normal.lengthSquared() > 0.0f)
        contact.normal = normal.normalized();
}

void movePolygon(const SupportSetPort::PartEdit& edit, std::vector<QVector2D>& polygon)
{
    for (size_t i = 0; i < polygon.size(); i += 2) {
        QVector3D a(polygon[i]), b(i + 1 < polygon.size() ? polygon[i + 1] : polygon[i]);
        movePoints(edit, a, b);
        polygon[i] = a.toVector2D();
        if (i + 1 < polygon.size())
            polygon[i + 1] = b.toVector2D();
    }
}

// The raft's outlines and box travel with its pieces, so that supports
// added later find the raft where it now lies.
void moveRaftRecords(const SupportSetPort::PartEdit& edit, SupportGroup* group)
{
    for (RaftOutline& outline : group->raftOutlines) {
        movePolygon(edit, outline.polygon);
        outline.bounds = Box2f::fromPoints(outline.polygon);
    }
    for (size_t i = 0; i < group->raftPolygons.size(); ++i) {
        movePolygon(edit, group->raftPolygons[i]);
        if (i < group->raftPolygonBoxes.size())
            group->raftPolygonBoxes[i] = Box2f::fromPoints(group->raftPolygons[i]);
    }
    if (group->raftBox.isEmpty())
        return;
    std::vector<QVector2D> corners{{group->raftBox.minX, group->raftBox.minY},
                                   {group->raftBox.maxX, group->raftBox.minY},
                                   {group->raftBox.maxX, group->raftBox.maxY},
                                   {group->raftBox.minX, group->raftBox.maxY}};
    movePolygon(edit, corners);
    group->raftBox = Box2f::fromPoints(corners);
}

} // namespace

void SupportSet::editParts(SupportGroup* group, const PartEdit& edit)
{
    if (!group)
        return;
    QMutexLocker lock(&group->mutex);
    for (SupportPart* part : group->parts) {
        edit(part->mesh.elements, part->start, part->end);
        if (part->contactValid)
            moveContact(edit, part->contact);
        part->setDirty(true);
        part->box2DValid = part->box3DValid = false;
    }
    moveRaftRecords(edit, group);
}

void SupportSet::visitPartMeshes(SupportGroup* group, const std::function<void(const ElementMesh&)>& visit)
{
    if (!group)
        return;
    QMutexLocker lock(&group->mutex);
    for (const SupportPart* part : group->parts)
        visit(part->mesh);
}

// Groups leave the list under its lock before they are deleted, so holding
// the lock keeps the group alive. The group's own lock is only tried: a
// thread that holds it may be waiting for the list.
bool SupportSet::visitModelPartMeshes(int modelId, const std::function<void(const ElementMesh&)>& visit)
{
    for (;;) {
        QMutexLocker list(&groupListMutex);
        SupportGroup* group = findLocked_(modelId);
        if (!group || group->modelDeleted)
            return false;
        if (group->mutex.tryLock()) {
            for (const SupportPart* part : qAsConst(group->parts))
                visit(part->mesh);
            group->mutex.unlock();
            return true;
        }
        list.unlock();
        QThread::msleep(1);
    }
}

void SupportSet::prepareModelForEditing(int modelId)
{
    ToolsProxy::getInstance()->doOperation(QStringLiteral("switchToSupMode"), QString(), QString::number(modelId),
                                           false);
}

void SupportSet::restoreRealTimeAdd()
{
    mbRealTimeAddSup = savedRealTimeAdd;
}

int SupportSet::supportPartCount() const
{
    int count = 0;
    for (SupportGroup* group : groupsSnapshot()) {
        QMutexLocker lock(&group->mutex);
        // Read only: a non-const walk would detach the shared list under a
        // job thread that iterates it.
        for (const SupportPart* part : qAsConst(group->parts))
            count += part->type != 6 ? 1 : 0;
    }
    return count;
}

int SupportSet::raftPartCount() const
{
    int count = 0;
    for (SupportGroup* group : groupsSnapshot()) {
        QMutexLocker lock(&group->mutex);
        for (const SupportPart* part : group->parts)
            count += part->type == 6 ? 1 : 0;
    }
    return count;
}
