#include "app/DialogManage.h"

#include <QMutexLocker>
#include <QVector3D>

#include <vector>

#include "app/CollisionDetectModel.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "core/ScreenPicking.h"
#include "core/ViewStatePort.h"
#include "geometry/ColDetect.h"
#include "platform/PcInfo.h"
#include "settings/ConfigSet.h"
#include "settings/MaskSettingListModel.h"
#include "tools/ToolsProxy.h"

namespace {

const char* const kSoftwareVersion = "VOLMIRAX V1.9.5";
const char* const kSymmetryLineState = "symmetricalSupport";

void post(const QString& name, const QString& type, const QString& value, bool record)
{
    ToolsProxy::getInstance()->doOperation(name, type, value, record);
}

} // namespace

DialogManage* DialogManage::getInstance()
{
    static DialogManage* instance = new DialogManage();
    return instance;
}

DialogManage::DialogManage()
{
    dialogSupportShortcutHelpVisible =
        ConfigSet::getInstance()->getGlobalConfParaS(QStringLiteral("visibilitySupportShotcutHelp"),
                                                     QStringLiteral("0")) == QLatin1String("1");
}

QString DialogManage::getAboutVexilProInfo() const
{
    if (!aboutVexilProInfoMade_) {
        aboutVexilProInfoMade_ = true;
        aboutVexilProInfo = buildAboutText_();
    }
    return aboutVexilProInfo;
}

QString DialogManage::buildAboutText_() const
{
    PcInfo* machine = PcInfo::getInstance();
    const QString deviceId = machine->getDeviceId();
    const QString deviceType = PcInfo::getDeviceType();
    const QStringList adapterNames = machine->getGraphicCardNames();
    QString text;
    text += tr("Version Number:%1").arg(QLatin1String(kSoftwareVersion)) + '\n';
    text += tr("Device Id:%1").arg(deviceId) + '\n';
    text += tr("Device Info:") + '\n';
    text += QStringLiteral("          %1").arg(deviceType) + '\n';
    for (const QString& name : adapterNames)
        text += QStringLiteral("          %1 ").arg(name) + '\n';
    text += QStringLiteral("          %1 MB").arg(PcInfo::getSystemPhysicalMemory_MB()) + '\n';
    return text;
}

// ---------------------------------------------------------------- cut tool

void DialogManage::setCutLineCoordinate(int x1, int y1, int x2, int y2)
{
    cutLineX1 = x1;
    cutLineY1 = y1;
    cutLineX2 = x2;
    cutLineY2 = y2;
    setBCutReady(x1 != 0 || y1 != 0 || x2 != 0 || y2 != 0);
    if (cutState == QLatin1String(kSymmetryLineState))
        postSymmetryLine_();
}

void DialogManage::postSymmetryLine_()
{
    const ViewStatePort* view = ViewStatePort::instance();
    const double r = view->devicePixelRatio;
    const double w = view->viewportWidth;
    const double h = view->viewportHeight;
    // Without a sized view there is no camera to carry the line into the scene.
    if (w <= 0 || h <= 0)
        return;
    auto toWorld = [&](int x, int y) {
        QVector3D p;
        screenToWorld(2.0 * x * r / w - 1.0, 2.0 * (h - y * r - 1.0) / h - 1.0, &p);
        return p;
    };
    const QVector3D a = toWorld(cutLineX1, cutLineY1);
    const QVector3D b = toWorld(cutLineX2, cutLineY2);
    post(QStringLiteral("symmetrySupport"), QStringLiteral("byHand"),
         QStringLiteral("%1,%2,%3,%4").arg(a.x()).arg(a.y()).arg(b.x()).arg(b.y()), false);
}

void DialogManage::setCurrentCutState(QString state)
{
    cutState = state;
}

QString DialogManage::getCurrentCutState() const
{
    return cutState;
}

void DialogManage::setCutFace(int axial, float value)
{
    {
        // The render pass draws the cut plane from these.
        QMutexLocker lock(&ViewStatePort::renderMutex());
        cutFaceAxis = float(axial);
        cutFaceValue = value;
    }
    emit ViewStatePort::instance()->updateRequestSig();
}

// ---------------------------------------------------------------- apply actions

void DialogManage::applyCutLine()
{
    emit ViewStatePort::instance()->updateRequestSig();
    post(QStringLiteral("cut"), QString(),
         QStringLiteral("%1,%2,%3,%4,%5,%6")
             .arg(double(cutFaceAxis))
             .arg(double(cutFaceValue))
             .arg(cutLineX1)
             .arg(cutLineY1)
             .arg(cutLineX2)
             .arg(cutLineY2),
         true);
}

void DialogManage::applySimplifyMesh(float precision)
{
    post(QStringLiteral("reduceFaces"), QStringLiteral("%1").arg(double(precision)), QString(), true);
}

void DialogManage::applyRefineMesh(float precision)
{
    post(QStringLiteral("selTrisTess"), QStringLiteral("%1").arg(double(precision)), QString(), true);
}

void DialogManage::applySmoothMesh(float precision)
{
    post(QStringLiteral("smoothFaces"), QStringLiteral("%1").arg(double(precision)), QString(), true);
}

void DialogManage::applyExtractMesh(float depth, bool keepOriginalModel, bool keepPosition)
{
    post(QStringLiteral("selTrisDigOut"),
         QStringLiteral("%1,%2,%3").arg(double(depth)).arg(int(keepOriginalModel)).arg(int(keepPosition)), QString(),
         true);
}

void DialogManage::applyCollisionDetect()
{
    const ModelSet* scene = ModelSet::getInstance();
    std::vector<Model*> chosen;
    for (const QString& name : CollisionDetectModel::getInstance()->getEnabledNames()) {
        if (Model* model = scene->getModelByName(name))
            chosen.push_back(model);
    }
    ColDetect().detectAll(chosen);
}

void DialogManage::applyAutoOrientation(int)
{
    post(QStringLiteral("autoOrient"), QString(), QString(), true);
}

void DialogManage::applyDetectSuspend()
{
    post(QStringLiteral("detectSuspend"), QStringLiteral("detect"), QString(), true);
}

void DialogManage::applyCompleteSupports()
{
    post(QStringLiteral("detectSuspend"), QStringLiteral("complete"), QString(), true);
}

void DialogManage::applyGenMaskImage()
{
    MaskSettingListModel::getInstance()->generateMaskImage();
}

// ---------------------------------------------------------------- properties

void DialogManage::setMaskSettingDialogVisible(bool value)
{
    maskSettingDialogVisible = value;
    emit maskSettingDialogVisible_Notify();
}

void DialogManage::setPrintTimeSettingDialogVisible(bool value)
{
    printTimeSettingDialogVisible = value;
    emit printTimeSettingDialogVisible_Notify();
}

void DialogManage::setSuspendedSupportDialogVisible(bool value)
{
    suspendedSupportDialogVisible = value;
    emit suspendedSupportDialogVisible_Notify();
}

void DialogManage::setSoftwareMaskSwitch(bool value)
{
    softwareMaskSwitch = value;
    emit softwareMaskSwitch_Notify();
}

void DialogManage::setIslandInfoDialogVisible(bool value)
{
    islandInfoDialogVisible = value;
    emit islandInfoDialogVisible_Notify();
}

void DialogManage::setInspectionOfUnsupportedAreaPageVisible(bool value)
{
    inspectionOfUnsupportedAreaPageVisible = value;
    emit inspectionOfUnsupportedAreaPageVisible_Notify();
}

void DialogManage::setLastOpenedDialogVisible(bool value)
{
    lastOpenedDialogVisible = value;
    emit lastOpenedDialogVisible_Notify();
}

void DialogManage::setDialogCopyVisible(bool value)
{
    dialogCopyVisible = value;
    emit dialogCopyVisible_Notify();
}

void DialogManage::setDialogBooleanVisible(bool value)
{
    dialogBooleanVisible = value;
    emit dialogBooleanVisible_Notify();
}

void DialogManage::setDialogCutVisible(bool value)
{
    dialogCutVisible = value;
    emit dialogCutVisible_Notify();
}

void DialogManage::setBCutReady(bool value)
{
    bCutReady = value;
    emit bCutReady_Notify();
}

void DialogManage::setDialogAddMachineVisible(bool value)
{
    dialogAddMachineVisible = value;
    emit dialogAddMachineVisible_Notify();
}

void DialogManage::setDialogProfileSettingVisible(bool value)
{
    dialogProfileSettingVisible = value;
    emit dialogProfileSettingVisible_Notify();
}

void DialogManage::setDialogProfileCurrentIndex(int value)
{
    dialogProfileCurrentIndex = value;
    emit dialogProfileCurrentIndex_Notify();
}

void DialogManage::setDialogHollowProVisible(bool value)
{
    dialogHollowProVisible = value;
    emit dialogHollowProVisible_Notify();
}

void DialogManage::setDialogDigHoleProVisible(bool value)
{
    dialogDigHoleProVisible = value;
    emit dialogDigHoleProVisible_Notify();
}

void DialogManage::setDialogAutoLayoutProVisible(bool value)
{
    dialogAutoLayoutProVisible = value;
    emit dialogAutoLayoutProVisible_Notify();
}

void DialogManage::setDialogEditMeshProVisible(bool value)
{
    dialogEditMeshProVisible = value;
    emit dialogEditMeshProVisible_Notify();
}

void DialogManage::setDialogSurfaceBlurVisible(bool value)
{
    dialogSurfaceBlurVisible = value;
    emit dialogSurfaceBlurVisible_Notify();
}

void DialogManage::setDialogAutoOrientationVisible(bool value)
{
    dialogAutoOrientationVisible = value;
    emit dialogAutoOrientationVisible_Notify();
}

void DialogManage::setDialogScreenShotVisible(bool value)
{
    dialogScreenShotVisible = value;
    emit dialogScreenShotVisible_Notify();
}

void DialogManage::setDialogMultiProfileSliceVisible(bool value)
{
    dialogMultiProfileSliceVisible = value;
    emit dialogMultiProfileSliceVisible_Notify();
}

void DialogManage::setDialogRepairProVisible(bool value)
{
    dialogRepairProVisible = value;
    emit dialogRepairProVisible_Notify();
}

void DialogManage::setDialogCutLineProVisible(bool value)
{
    dialogCutLineProVisible = value;
    emit dialogCutLineProVisible_Notify();
}

void DialogManage::setDialogSymmetricalSupportVisible(bool value)
{
    dialogSymmetricalSupportVisible = value;
    emit dialogSymmetricalSupportVisible_Notify();
}

void DialogManage::setDialogSuspendDetectVisible(bool value)
{
    dialogSuspendDetectVisible = value;
    emit dialogSuspendDetectVisible_Notify();
}

void DialogManage::setDialogCollisionDetectVisible(bool value)
{
    dialogCollisionDetectVisible = value;
    emit dialogCollisionDetectVisible_Notify();
}

void DialogManage::setDialogAboutVexilProVisible(bool value)
{
    dialogAboutVexilProVisible = value;
    emit dialogAboutVexilProVisible_Notify();
}

void DialogManage::setDialogAddTagVisible(bool value)
{
    dialogAddTagVisible = value;
    emit dialogAddTagVisible_Notify();
}

void DialogManage::setAddTagConvexFlag(bool value)
{
    addTagConvexFlag = value;
    emit addTagConvexFlag_Notify();
}

void DialogManage::setAboutVexilProInfo(const QString& value)
{
    aboutVexilProInfoMade_ = true;
    aboutVexilProInfo = value;
    emit aboutVexilProInfo_Notify();
}

void DialogManage::setDialogTechnicalSupportVisible(bool value)
{
    dialogTechnicalSupportVisible = value;
    emit dialogTechnicalSupportVisible_Notify();
}

void DialogManage::setDialogShortCutVisible(bool value)
{
    dialogShortCutVisible = value;
    emit dialogShortCutVisible_Notify();
}

void DialogManage::setDialogSettingProVisible(bool value)
{
    dialogSettingProVisible = value;
    emit dialogSettingProVisible_Notify();
}

void DialogManage::setDialogSplitModelVisible(bool value)
{
    dialogSplitModelVisible = value;
    emit dialogSplitModelVisible_Notify();
}

void DialogManage::setDialogSlicerOptionVisible(bool value)
{
    dialogSlicerOptionVisible = value;
    emit dialogSlicerOptionVisible_Notify();
}

void DialogManage::setDialogVisibilityOptionVisible(bool value)
{
    dialogVisibilityOptionVisible = value;
    emit dialogVisibilityOptionVisible_Notify();
}

void DialogManage::setDialogSupportShortcutHelpVisible(bool value)
{
    dialogSupportShortcutHelpVisible = value;
    emit dialogSupportShortcutHelpVisible_Notify();
}

void DialogManage::setDialogAdvancedSupportVisible(bool value)
{
    dialogAdvancedSupportVisible = value;
    emit dialogAdvancedSupportVisible_Notify();
}

void DialogManage::setDialogShortcutVisible(bool value)
{
    dialogShortcutVisible = value;
    emit dialogShortcutVisible_Notify();
}

void DialogManage::setDialogEditPoVisible(bool value)
{
    dialogEditPoVisible = value;
    emit dialogEditPoVisible_Notify();
}

void DialogManage::setDialogDighodeState(bool value)
{
    dialogDighodeState = value;
    emit dialogDighodeState_Notify();
}

void DialogManage::setDialogModelDamageVisible(bool value)
{
    dialogModelDamageVisible = value;
    emit dialogModelDamageVisible_Notify();
}

void DialogManage::setDialogTriangleJointVisible(bool value)
{
    dialogTriangleJointVisible = value;
    emit dialogTriangleJointVisible_Notify();
}

void DialogManage::setDialogDeleteSharpTrianglesVisible(bool value)
{
    dialogDeleteSharpTrianglesVisible = value;
    emit dialogDeleteSharpTrianglesVisible_Notify();
}

void DialogManage::setBooleanSelectModelMode(bool value)
{
    booleanSelectModelMode = value;
    emit booleanSelectModelMode_Notify();
}
