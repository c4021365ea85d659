// The view and window state: construction, what it keeps in the settings,
// the small operations of the view (modes, viewport, colours, key state),
// support mode, the model drop and closing the program. The camera and the
// layer view are ViewCamera's and ViewLayerPlanes'.
#include "view/WindowOpPara.h"

#include "core/Model.h"
#include "core/ModelSet.h"
#include "core/ThemePort.h"
#include "io/MeshFaceSet.h"
#include "io/MyFileDialog.h"
#include "jobs/JobSequence.h"
#include "picture/PreviewPaiter.h"
#include "scene/LoadedFileListModel.h"
#include "scene/QmlSignalProxy.h"
#include "settings/CommandRecorderPort.h"
#include "settings/ConfigSet.h"
#include "settings/GlobalParaPort.h"
#include "settings/MessagePort.h"
#include "settings/SoftControl.h"
#include "tools/ToolsProxy.h"
#include "view/ViewLog.h"
#include "view/render/ScenePasses.h"

#include <QElapsedTimer>
#include <QMetaObject>
#include <QMutexLocker>
#include <QThread>

#include <cmath>

namespace {
const char* const kSoftwareVersion = "VOLMIRAX V1.9.5";
// Pause between two looks at the upload flag in requestUpdateAndWait, so a finished upload is
// noticed about this much late at worst.
const int kUpdateWaitStepMs = 10;
} // namespace

// The instance is never deleted, so no destructor runs while the process tears down its statics.
// Nothing the constructor calls may come back here: re-entering the initialisation of a
// function-local static is undefined behaviour.
WindowOpPara* WindowOpPara::getInstance()
{
    static WindowOpPara* instance = new WindowOpPara();
    return instance;
}

WindowOpPara::WindowOpPara()
{
    // A queued call copies its arguments through the meta-type system, so HoverAnswer has to be
    // registered before the render pass posts one to takeHoverAnswer.
    qRegisterMetaType<HoverAnswer>();
    // ViewLayerPlanes is a plain class without slots, so the mode change reaches it through this
    // lambda; using this object as the context ties the connection to its lifetime.
    connect(this, &WindowOpPara::uiMode_Notify, this, [this] { layerPlanes.onUiModeChanged(); });

    ConfigSet* settings = ConfigSet::getInstance();
    // The camera must be in the settings before they are written, on whatever
    // thread saves them.
    connect(settings, &ConfigSet::beforeConfSaveSig, this, &WindowOpPara::beforeConfSaveSlot, Qt::DirectConnection);
    connect(settings, &ConfigSet::factorySettingSig, this, &WindowOpPara::factorySettingSlot);

    loadStoredState_();
    softwareVersion = QString::fromLatin1(kSoftwareVersion);
    emit softwareVersion_Notify();
    // The key holds either a file's path or, when settings were saved with an empty file list, a
    // folder with a slash appended. In both forms the text before the last slash is the folder.
    setLastFileFolder(settings->getGlobalConfParaS(QStringLiteral("lastFileName")));

    emit xLightPos_Notify();
    emit yLightPos_Notify();
    emit hideMinX_Notify();
    emit hideMaxX_Notify();
    emit hideMinY_Notify();
    emit hideMaxY_Notify();
    emit sliderXState_Notify();
    emit sliderYState_Notify();
    emit sliderZState_Notify();
    emit sliderWhichAxis_Notify();
    emit qmlXRotate_Notify();
    emit qmlYRotate_Notify();
    emit qmlZRotate_Notify();
}

WindowOpPara::~WindowOpPara()
{
    emit requestClose();
}

// Fills the fields directly and emits nothing. The keys must stay the same as those written by
// beforeConfSaveSlot, updateApplicationSize and storeColor_, or a saved value silently falls back
// to its default at the next start.
void WindowOpPara::loadStoredState_()
{
    const ConfigSet* settings = ConfigSet::getInstance();
    xRot = settings->getGlobalConfParaF(QStringLiteral("m_xRot"), -70.0f);
    yRot = settings->getGlobalConfParaF(QStringLiteral("m_yRot"), 0.0f);
    zRot = settings->getGlobalConfParaF(QStringLiteral("m_zRot"), 15.0f);
    panX = settings->getGlobalConfParaF(QStringLiteral("m_x_distance"), 0.0f);
    panY = settings->getGlobalConfParaF(QStringLiteral("m_y_distance"), -50.0f);
    viewDistance = settings->getGlobalConfParaF(QStringLiteral("m_z_distance"), -370.0f);
    // The flag is kept as a number: beforeConfSaveSlot writes 1 or 0, and anything but zero reads
    // as perspective on.
    perspectiveFlag = settings->getGlobalConfParaF(QStringLiteral("perspective"), 1.0f) != 0.0f;
    applicationWidth = int(settings->getGlobalConfParaF(QStringLiteral("applicationWidth"), 1024.0f));
    applicationHeight = int(settings->getGlobalConfParaF(QStringLiteral("applicationHeight"), 830.0f));
    bgColor = colorFromSetting_(settings->getGlobalConfParaS(QStringLiteral("previewBgColor"), QStringLiteral("000000")),
                                QColor(0, 0, 0));
    fgColor = colorFromSetting_(settings->getGlobalConfParaS(QStringLiteral("previewFgColor"), QStringLiteral("ffffff")),
                                QColor(255, 255, 255));
}

// Colours are stored as a bare hexadecimal RGB number, so black is "0".
QColor WindowOpPara::colorFromSetting_(const QString& text, const QColor& fallback)
{
    bool ok = false;
    // Base 16 takes bare digits, so "ff" is 255, pure blue. Text that is empty or starts with a
    // hash sign does not parse and gives the fallback.
    const uint rgb = text.trimmed().toUInt(&ok, 16);
    // More than six significant digits means something beyond RGB: "ff112233" is 4279312947, above
    // 16777215, and is refused instead of being cut down to a wrong colour.
    if (!ok || rgb > 0xffffffu)
        return fallback;
    // This overload ignores the alpha bits and makes an opaque colour, which suits a number that
    // carries none.
    return QColor::fromRgb(QRgb(rgb));
}

void WindowOpPara::storeColor_(const QString& key, const QColor& color)
{
    // QColor::rgb() sets the top byte to ff for alpha. Without the mask every stored number would
    // exceed 0xffffff and colorFromSetting_ would refuse it at the next start.
    ConfigSet::getInstance()->setGlobalConfParaS(key, QString::number(color.rgb() & 0xffffffu, 16));
    // There may be no preview yet; the colour is stored all the same. The ramp is renewed before
    // the repaint so that the layer is not drawn with the old one.
    if (PreviewPaiter* preview = PreviewPaiter::getInstance()) {
        preview->updateColorRamp();
        preview->repaintLayer();
    }
}

// Runs directly on whichever thread emits the save signal, so it must not touch anything bound to
// the GUI thread. The window size is missing here because updateApplicationSize writes it as soon
// as it changes.
void WindowOpPara::beforeConfSaveSlot()
{
    ConfigSet* settings = ConfigSet::getInstance();
    settings->setGlobalConfParaF(QStringLiteral("m_x_distance"), panX);
    settings->setGlobalConfParaF(QStringLiteral("m_y_distance"), panY);
    settings->setGlobalConfParaF(QStringLiteral("m_z_distance"), viewDistance);
    settings->setGlobalConfParaF(QStringLiteral("m_xRot"), xRot);
    settings->setGlobalConfParaF(QStringLiteral("m_yRot"), yRot);
    settings->setGlobalConfParaF(QStringLiteral("m_zRot"), zRot);
    settings->setGlobalConfParaF(QStringLiteral("perspective"), perspectiveFlag ? 1.0f : 0.0f);
    // With models loaded the load completion has put the last file there.
    if (LoadedFileListModel::getInstance()->rowCount() == 0)
        settings->setGlobalConfParaS(QStringLiteral("lastFileName"), lastFolder + '/');
}

// These six values repeat the camera defaults in loadStoredState_, so a change to one place
// belongs in the other too. Perspective, window size and colours keep their current values.
void WindowOpPara::factorySettingSlot()
{
    xRot = -70.0f;
    yRot = 0.0f;
    zRot = 15.0f;
    viewDistance = -370.0f;
    panX = 0.0f;
    panY = -50.0f;
}

// ---------------------------------------------------------------- modes

void WindowOpPara::setViewMode(QString mode)
{
    // The render pass reads the x-ray switch while it draws.
    QMutexLocker lock(&renderMutex());
    if (mode.compare(QLatin1String("normal"), Qt::CaseInsensitive) == 0) {
        xRayView = false;
    } else if (mode.compare(QLatin1String("x_ray"), Qt::CaseInsensitive) == 0) {
        xRayView = true;
    } else {
        qCWarning(viewLog).noquote() << "#!!!!Error LINE" << __LINE__ << "FILE" << __FILE__
                                     << "WindowOpPara::setViewMode"
                                     << mode;
        xRayView = false;
    }
    // The text is kept as given, letter case included; refreshXRayFlag compares it without regard
    // to case later.
    viewMode = mode;
    // The signal goes out with the mutex released, so slots connected directly neither hold up a
    // frame nor run into a lock this thread still owns.
    lock.unlock();
    emit updateRequestSig();
}

// Works the switch out again from the stored viewMode, which replaces any value other code wrote
// straight into the public xRayView. It asks for no redraw itself.
void WindowOpPara::refreshXRayFlag()
{
    xRayView = viewMode.compare(QLatin1String("normal"), Qt::CaseInsensitive) != 0;
}

void WindowOpPara::switchPerspective()
{
    perspectiveFlag = !perspectiveFlag;
    emit updateRequestSig();
}

void WindowOpPara::set_bShowMachineOutline(bool visible)
{
    showMachineOutline = visible;
    emit updateRequestSig();
}

void WindowOpPara::setModelEditMode(bool visible)
{
    bModelEditModel = visible;
    if (visible)
        MeshFaceSet::getInstance()->init();
    else
        MeshFaceSet::getInstance()->clear();
    // Sent after the face set is filled or emptied, so handlers of the signal find it matching the
    // mode. Entering the mode again while it is on runs init() again.
    emit bModelEditModel_Notify();
}

void WindowOpPara::refreshUI()
{
    emit updateRequestSig();
}

// Key releases handled by a shortcut elsewhere never reach the view, so a
// change of focus forgets every held modifier, whatever the new focus is.
void WindowOpPara::focuseChanged(bool focus)
{
    Q_UNUSED(focus);
    altHeld = false;
    shiftHeld = false;
    ctrlHeld = false;
    // Holding Control lowers this factor to 0.15. As ctrlHeld is forgotten here, the factor must
    // go back with it, or rotation and layer stepping would stay slow with no key down.
    rotateSpeed = 1.0f;
}

// ---------------------------------------------------------------- window

void WindowOpPara::setViewport(QSize view, QSize window)
{
    // Compared before the fields are overwritten. This runs while frames are synchronised and ends
    // by asking for a redraw, so without the check each frame would request the next one, without
    // end.
    const bool changed = view.width() != viewportWidth || view.height() != viewportHeight ||
                         window.width() != windowWidth || window.height() != windowHeight;
    viewportWidth = view.width();
    viewportHeight = view.height();
    windowWidth = window.width();
    windowHeight = window.height();
    if (!changed)
        return;
    viewportSize = view;
    // Called while the frame is synchronised; the framing reads the scene on
    // the GUI thread.
    QMetaObject::invokeMethod(this, [this] { camera.refitUnmovedHome(); }, Qt::QueuedConnection);
    emit windowsSizeChangeSig(viewportWidth, viewportHeight);
    emit updateRequestSig();
}

// The size goes into the settings at once and is read back by loadStoredState_ at the next start;
// the position is kept only in memory, for applicationRect().
void WindowOpPara::updateApplicationSize(int x, int y, int width, int height)
{
    applicationX = x;
    applicationY = y;
    applicationWidth = width;
    applicationHeight = height;
    ConfigSet* settings = ConfigSet::getInstance();
    settings->setGlobalConfParaF(QStringLiteral("applicationWidth"), float(width));
    settings->setGlobalConfParaF(QStringLiteral("applicationHeight"), float(height));
}

void WindowOpPara::requestUpdateAndWait(Model* model)
{
    emit updateRequestSig();
    if (!model)
        return;
    // The model's mutex is held for one look at the flag and released before the sleep below, so
    // the thread that uploads the mesh can take it and clear the flag.
    auto uploadPending = [model] {
        QMutexLocker lock(&model->_m_mutex);
        return model->_m_buffersDirty;
    };
    // A minimised window paints no frame: waiting is bounded.
    QElapsedTimer clock;
    // The loop ends when the mesh is taken up or after 5000 ms, about 500 looks at 10 ms each;
    // before the first painted frame it does not wait at all. The caller is not told which case
    // ended it, so returning is no proof of an upload. It sleeps, so it belongs on a job thread:
    // the GUI thread would delay the very frame it waits for.
    clock.start();
    while (firstFramePainted && uploadPending() && clock.elapsed() < updateWaitLimitMs)
        QThread::msleep(kUpdateWaitStepMs);
}

// Turns a position over the whole area into one local to the active view of the four; with a
// single view it comes back untouched. With a panel 60 wide and a first view of 500 by 400, the
// point (700, 600) becomes (640, 600) in view 1, (640, 200) in view 2, (140, 600) in view 3 and
// (140, 200) in view 4.
QPointF WindowOpPara::adjustForToolPanel(const QPointF& position) const
{
    const QmlSignalProxy* hub = QmlSignalProxy::getInstance();
    if (!hub->fourViewsFlag)
        return position;
    QPointF adjusted = position;
    adjusted.rx() -= ThemePort::instance()->getSize(QStringLiteral("floatWindowModelToolWidth"));
    switch (hub->activeView) {
    case 2:
        adjusted.ry() -= hub->firstViewH;
        break;
    case 3:
        adjusted.rx() -= hub->firstViewW;
        break;
    case 4:
        adjusted.rx() -= hub->firstViewW;
        adjusted.ry() -= hub->firstViewH;
        break;
    default:
        break;
    }
    return adjusted;
}

// ---------------------------------------------------------------- support mode and the current model

void WindowOpPara::setSupportMode(bool enable)
{
    // Taken before isSupportMode is written below; the recorded command, the switch signal and the
    // camera move all depend on a real change, so a repeated call does none of them.
    const bool change = enable != isSupportMode;
    // The offsets handed to the camera here and in setCurrentModel add up to the current model's
    // position. Entering with a model at x 10 passes +10, selecting one at x 40 passes +30, and
    // leaving passes -40, which brings the sum back to zero.
    if (currentModel && change && GlobalParaPort::instance()->getBEnableSupportModelCenter())
        camera.startCentreAnimation(enable ? currentModel->_m_position : -currentModel->_m_position);
    if (change) {
        CommandRecorderPort::instance()->record(enable ? QStringLiteral("enterSupportUI")
                                                       : QStringLiteral("exitSupportUI"),
                                                QString(), true);
        // Set before the signal, so that slots reading isSupportMode see the mode they are told
        // about.
        isSupportMode = enable;
        emit supportModeSwitch_Sig(enable);
    }
    // Sent even without a change, so a QML control that already flipped its own state reads the
    // real mode again.
    emit isSupportMode_Notify();
    // Support mode hides the height bar: a cut left there could not be undone.
    if (enable && change)
        showFullHeight();
    else
        updateVisibleHeights();
}

void WindowOpPara::setCurrentModel(bool selected, Model* model)
{
    if (selected && model && isSupportMode && GlobalParaPort::instance()->getBEnableSupportModelCenter()) {
        // currentModel is still the previous selection here, which is why the base class is called
        // last. With no previous model the move is measured from the origin.
        const QVector3D from = currentModel ? currentModel->_m_position : QVector3D();
        camera.startCentreAnimation(model->_m_position - from);
    }
    WindowOpHub::setCurrentModel(selected, model);
}

void WindowOpPara::forgetModel(const Model* model)
{
    forgetFreedModel(model);
}

// ---------------------------------------------------------------- the model drop

// A model just loaded is drawn lifted by the motion height, and the view
// item lowers it onto the plate.
void WindowOpPara::dropModelIn(Model* model)
{
    {
        // The render pass draws the model being placed at this offset.
        QMutexLocker lock(&renderMutex());
        // Model and offset change under one lock, so no frame can draw the new model with the
        // offset left from an earlier drop.
        motionModel = model;
        motionOffset.setZ(startMotionZ);
    }
    // The view item is known here only as a QObject, so it is called by name. Renaming
    // motionZChangeSig there would still compile and fail only at run time.
    if (mainWindow)
        QMetaObject::invokeMethod(mainWindow, "motionZChangeSig", Qt::QueuedConnection);
}

// ---------------------------------------------------------------- closing

void WindowOpPara::tryToClose()
{
    // Deleted models can stay in the list with their flag set, so its length does not tell whether
    // anything is left. An empty list counts as an empty scene.
    bool sceneEmpty = true;
    for (const Model* model : ModelSet::getInstance()->models())
        sceneEmpty = sceneEmpty && model->_m_deleted;
    if (sceneEmpty || SoftControl::getInstance()->getIsSoftwareClose()) {
        closeApplication_();
        return;
    }
    // Shared by both questions below as the answer that really quits: the running job is cancelled
    // first, then the close is posted. The unnamed pointer only fits the callback's signature.
    // Capturing this is sound because the instance is never deleted.
    auto closeNow = [this](void*) {
        JobSequence::getInstance()->cancelCurrentJob();
        qCDebug(viewLog) << "s_close()";
        closeApplication_();
    };
    if (!ToolsProxy::getInstance()->isProjectModified()) {
        MessagePort::instance()->askQuit(closeNow, nullptr);
        return;
    }
    // Unsaved work gets the choice a new project gives: save it first, drop
    // it, or stay.
    LoadedFileListModel::getInstance()->askToSaveWork(
        tr("Close"), [](void*) { MyFileDialog::getInstance()->show(QStringLiteral("save_proj_and_close")); },
        closeNow);
}

// The object lives on while the event loop winds down: everything that still
// runs may reach it. requestClose, at the next turn, ends the loop.
void WindowOpPara::closeApplication_()
{
    QMetaObject::invokeMethod(this, [this] { emit requestClose(); }, Qt::QueuedConnection);
}

// ---------------------------------------------------------------- texts

QString WindowOpPara::currPickPositionText() const
{
    // The pick as the render pass handed it over: the text's bindings run
    // on this thread and never wait for a frame.
    if (!hover.hovered)
        return QString();
    const QVector3D& point = hover.point;
    const QVector3D& normal = hover.normal;
    QString prefix = QStringLiteral("XYZ:");
    QString angle;
    // Only faces that look downwards get an angle, and only in support mode; elsewhere the text is
    // plain coordinates, such as "XYZ:10.000 /20.500 /3.000".
    if (isSupportMode && normal.z() < 0.0f) {
        prefix = QStringLiteral("XYZa:");
        // The angle between the normal and straight down: a flat underside with z -1 gives 0.0, z
        // -0.5 gives 60.0, and a nearly upright wall comes close to 90. The normal must have unit
        // length, since acos of a value above 1 is not a number.
        const double degrees = std::acos(-double(normal.z())) * 180.0 / 3.1415925;
        angle = QStringLiteral("/") + QString::number(degrees, 'f', 1) + QChar(0x00b0);
    }
    return prefix + QString::number(point.x(), 'f', 3) + QStringLiteral(" /") + QString::number(point.y(), 'f', 3) +
           QStringLiteral(" /") + QString::number(point.z(), 'f', 3) + angle;
}

// ---------------------------------------------------------------- pointer and hover

void WindowOpPara::movePointer(const QPointF& position, const QPoint& last)
{
    // A pick of the same place still answers this move.
    if (position == pointer.position && last == pointer.last)
        return;
    pointer.position = position;
    pointer.last = last;
    // Counts real changes only, so the number identifies one pointer state among those handed to
    // the frames.
    ++pointer.moves;
}

void WindowOpPara::takeHoverAnswer(const HoverAnswer& answer)
{
    // A frame may answer a move the pointer has long left, after another
    // frame answered a later one: the later answer stays.
    if (!answer.supersedes(hover))
        return;
    // Compared before the old answer is overwritten. The hover signal goes out only when the state
    // flips, the position signal for each accepted answer, because the point can move along the
    // same model. Both follow the assignment, as their readers look at hover.
    const bool hoverChanged = answer.hovered != hover.hovered;
    hover = answer;
    if (hoverChanged)
        emit isHoverModel_Notify();
    emit s_currPickPosition_Notify();
}

// ---------------------------------------------------------------- plain property writes
// Every write stores and notifies, also when the value is unchanged.

void WindowOpPara::setMouseClickRotateCenter(bool value)
{
    mouseClickRotateCenter = value;
    emit mouseClickRotateCenter_Notify();
}

void WindowOpPara::setSaveProjPath(const QString& value)
{
    saveProjPath = value;
    emit saveProjPath_Notify();
}

void WindowOpPara::setRulerShowText(const QString& value)
{
    rulerShowText = value;
    emit rulerShowText_Notify();
}

void WindowOpPara::setRulerLen(double value)
{
    rulerLen = value;
    emit rulerLen_Notify();
}

void WindowOpPara::setHideMinX(double value)
{
    hideMinX = value;
    emit hideMinX_Notify();
}

void WindowOpPara::setHideMaxX(double value)
{
    hideMaxX = value;
    emit hideMaxX_Notify();
}

void WindowOpPara::setHideMinY(double value)
{
    hideMinY = value;
    emit hideMinY_Notify();
}

void WindowOpPara::setHideMaxY(double value)
{
    hideMaxY = value;
    emit hideMaxY_Notify();
}

void WindowOpPara::setSliderXState(bool value)
{
    sliderXState = value;
    emit sliderXState_Notify();
}

void WindowOpPara::setSliderYState(bool value)
{
    sliderYState = value;
    emit sliderYState_Notify();
}

void WindowOpPara::setSliderZState(bool value)
{
    sliderZState = value;
    emit sliderZState_Notify();
}

void WindowOpPara::setSliderWhichAxis(int value)
{
    sliderWhichAxis = value;
    emit sliderWhichAxis_Notify();
}

void WindowOpPara::setSoftwareVersion(const QString& value)
{
    softwareVersion = value;
    emit softwareVersion_Notify();
}

void WindowOpPara::setBgColor(const QColor& color)
{
    // previewBackground() returns this field, so it must hold the new colour before storeColor_
    // makes the preview rebuild its ramp.
    bgColor = color;
    emit bgColor_Notify();
    storeColor_(QStringLiteral("previewBgColor"), color);
    // A static call, so it is made even when storeColor_ found no preview instance. setFgColor
    // follows the same order.
    PreviewPaiter::refreshColours();
}

void WindowOpPara::setFgColor(const QColor& color)
{
    fgColor = color;
    emit fgColor_Notify();
    storeColor_(QStringLiteral("previewFgColor"), color);
    PreviewPaiter::refreshColours();
}

// This setter and the next five each write one slot of axisLabels, in pairs by axis: 0 and 1 for
// x, 2 and 3 for y, 4 and 5 for z. The getters in the header rely on the same indices.
void WindowOpPara::setXAxialX(int value)
{
    axisLabels[0] = value;
    emit xAxialX_Notify();
}

void WindowOpPara::setXAxialY(int value)
{
    axisLabels[1] = value;
    emit xAxialY_Notify();
}

void WindowOpPara::setYAxialX(int value)
{
    axisLabels[2] = value;
    emit yAxialX_Notify();
}

void WindowOpPara::setYAxialY(int value)
{
    axisLabels[3] = value;
    emit yAxialY_Notify();
}

void WindowOpPara::setZAxialX(int value)
{
    axisLabels[4] = value;
    emit zAxialX_Notify();
}

void WindowOpPara::setZAxialY(int value)
{
    axisLabels[5] = value;
    emit zAxialY_Notify();
}

void WindowOpPara::setBShowFullSupport(bool value)
{
    bShowFullSupport = value;
    emit bShowFullSupport_Notify();
}

void WindowOpPara::setVisibleAxialIndex(int value)
{
    visibleAxialIndex = value;
    emit visibleAxialIndex_Notify();
}

void WindowOpPara::setXLightPos(int value)
{
    xLightPos = value;
    emit xLightPos_Notify();
}

void WindowOpPara::setYLightPos(int value)
{
    yLightPos = value;
    emit yLightPos_Notify();
}

void WindowOpPara::setModelViewCurrIndex(int value)
{
    modelViewCurrIndex = value;
    emit modelViewCurrIndex_Notify();
}

void WindowOpPara::setQmlXRotate(float value)
{
    qmlXRotate = value;
    emit qmlXRotate_Notify();
}

void WindowOpPara::setQmlYRotate(float value)
{
    qmlYRotate = value;
    emit qmlYRotate_Notify();
}

void WindowOpPara::setQmlZRotate(float value)
{
    qmlZRotate = value;
    emit qmlZRotate_Notify();
}

// Changes only the flag inside the stored answer; its point and normal stay. While the flag is
// false currPickPositionText returns an empty text, and the next answer accepted by
// takeHoverAnswer replaces the whole record, this value included.
void WindowOpPara::setIsHoverModel(bool value)
{
    hover.hovered = value;
    emit isHoverModel_Notify();
}

void WindowOpPara::setIsVisibleWelcome(bool value)
{
    isVisibleWelcome = value;
    emit isVisibleWelcome_Notify();
}
