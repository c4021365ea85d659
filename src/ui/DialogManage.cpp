/*
 * Turns the dialogs' calls into operations: most apply actions format their values as text and
 * send them through post(), while the collision check and the mask picture are called directly.
 * The drawn line and the cut plane are kept in fields between calls, so both must be set before
 * applyCutLine(), which reads them. In the symmetry state a new line is posted at once, with no
 * apply step.
 */
#include "ui/DialogManage.h"

#include <QVector3D>

#include <vector>

#include "core/GuiRenderLock.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "core/ScreenPicking.h"
#include "core/ViewStatePort.h"
#include "geometry/ColDetect.h"
#include "platform/PcInfo.h"
#include "settings/ConfigSet.h"
#include "settings/MaskSettingListModel.h"
#include "tools/ToolsProxy.h"
#include "ui/CollisionDetectModel.h"

namespace {

const char* const kSoftwareVersion = "VOLMIRAX V1.9.5";
// The cut state is compared with this exact text; with another spelling the line is stored but no
// symmetry line is posted.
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
    // A flag, not a test for empty text, marks the text as made, so one given earlier through the
    // setter, even an empty one, is not overwritten here.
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
    // Four zeros mean that no line is drawn; one non-zero coordinate is enough, so (0, 0, 0, 5)
    // counts as a line.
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
        // Scales view pixels by the device pixel ratio, then maps them to -1..1 with y turned to
        // point up. With r 2, w 800 and h 600, the point (100, 50) becomes x -0.5 and y about
        // 0.66.
        screenToWorld(2.0 * x * r / w - 1.0, 2.0 * (h - y * r - 1.0) / h - 1.0, &p);
        return p;
    };
    const QVector3D a = toWorld(cutLineX1, cutLineY1);
    const QVector3D b = toWorld(cutLineX2, cutLineY2);
    // Only x and y of the two world points are passed on. Unlike the apply actions, this post has
    // record set to false.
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
        // The render pass draws the cut plane from these. A number typed
        // into the cut panel is handed here when the field loses the keys,
        // which a press on the view takes with the lock held already.
        GuiRenderLock frame;
        cutFaceAxis = float(axial);
        cutFaceValue = value;
    }
    // Sent after the block, so this scope's lock is released before a directly connected slot
    // runs.
    emit ViewStatePort::instance()->updateRequestSig();
}

// ---------------------------------------------------------------- apply actions

void DialogManage::applyCutLine()
{
    emit ViewStatePort::instance()->updateRequestSig();
    // The order of the six fields is the format: axis 2 at 12.5 with a line from (10, 20) to (300,
    // 40) gives "2,12.5,10,20,300,40".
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
    // The flags are written as 1 or 0: depth 1.5, keeping the original but not the position, gives
    // "1.5,1,0".
    post(QStringLiteral("selTrisDigOut"),
         QStringLiteral("%1,%2,%3").arg(double(depth)).arg(int(keepOriginalModel)).arg(int(keepPosition)), QString(),
         true);
}

void DialogManage::applyCollisionDetect()
{
    const ModelSet* scene = ModelSet::getInstance();
    std::vector<Model*> chosen;
    for (const QString& name : CollisionDetectModel::getInstance()->getEnabledNames()) {
        // The list holds names, not models; a name for which the lookup gives null is left out.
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
    // Shares its operation with applyDetectSuspend(); the type text alone tells the two apart.
    post(QStringLiteral("detectSuspend"), QStringLiteral("complete"), QString(), true);
}

void DialogManage::applyGenMaskImage()
{
    MaskSettingListModel::getInstance()->generateMaskImage();
}

// ---------------------------------------------------------------- properties

void DialogManage::setAboutVexilProInfo(const QString& value)
{
    // Set before the signal, so a slot that reads the property gets this value instead of a
    // freshly built text.
    aboutVexilProInfoMade_ = true;
    aboutVexilProInfo = value;
    emit aboutVexilProInfo_Notify();
}
