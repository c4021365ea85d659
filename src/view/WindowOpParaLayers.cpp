// The layer view of the view state: the two clipping planes, stepping them by
// layers, the layer animation, the support-mode switch and the model the view
// centres on (both share the animation of the rotation centre).
#include "view/WindowOpPara.h"

#include "core/GuiRenderLock.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "picture/PreviewPaiter.h"
#include "scene/QmlSignalProxy.h"
#include "settings/CommandRecorderPort.h"
#include "settings/CurrentMachinePara.h"
#include "settings/GlobalParaPort.h"
#include "slicer/SlicerJob.h"

#include <QThread>

#include <algorithm>
#include <cmath>

namespace {
// One glide of the centre is 30 ticks of 10 ms, so about 0.3 s. The layer animation uses the same
// tick length.
const int kCentreSteps = 30;
const int kLayerTickMs = 10;
} // namespace

// ---------------------------------------------------------------- heights

void WindowOpPara::updateMaxVisibleHeight()
{
    // The old value is kept because the base call may write a range that the preview then replaces
    // with its print height. Comparing after both writes avoids an announcement when the final
    // range is the same as before.
    const float before = maxVisibleHeight;
    ViewStatePort::updateMaxVisibleHeight();
    if (uiMode == QLatin1String("preview"))
        if (const PreviewPaiter* preview = PreviewPaiter::getInstance())
            maxVisibleHeight = float(preview->printSummary().printHeight);
    if (maxVisibleHeight != before)
        announcePlaneTexts_();
}

// The plane texts are heights of the range: a new range (a model loaded,
// scaled or removed, the preview opened) changes them though the ratios
// stay. The range may be taken on a job's thread; QML reads on its own.
void WindowOpPara::announcePlaneTexts_()
{
    // The queued call runs this method again on the object's own thread, where the test passes and
    // the signals go out.
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(this, [this] { announcePlaneTexts_(); }, Qt::QueuedConnection);
        return;
    }
    emit topVisibleHeight_Ratio_Notify();
    emit bottomVisibleHeight_Ratio_Notify();
}

// Planes move by whole layers while a slice result or an opened slice file
// can answer for them.
bool WindowOpPara::isLayered_() const
{
    const SlicerJob* slicer = SlicerJob::getInstance();
    return (slicer->sliceDataValid && !slicer->running) || uiMode == QLatin1String("preview");
}

// The layer height comes from the machine settings even in the preview, unlike layerThickness_,
// which asks the opened slice file.
float WindowOpPara::stepHeight_(int count) const
{
    return float(count * CurrentMachinePara::getInstance()->layerHeight);
}

float WindowOpPara::layerThickness_() const
{
    const PreviewPaiter* preview = PreviewPaiter::getInstance();
    if (uiMode == QLatin1String("model") || !preview)
        return float(CurrentMachinePara::getInstance()->layerHeight);
    return float(preview->printSummary().layerHeight);
}

// An empty range gives 0 instead of a division by zero. The result has no upper limit here; the
// plane setters clamp it to 1.
float WindowOpPara::ratioOfHeight_(float height) const
{
    if (maxVisibleHeight <= 0.0f)
        return 0.0f;
    const float ratio = height / maxVisibleHeight;
    return ratio > 0.0f ? ratio : 0.0f;
}

// With ignoreUpdate the ratio is stored but topVisibleHeight stays as the caller left it, which
// layered steps need because they have already written the exact layer height. With force the
// height is written in any case. For a range of 20, ratio 0.5 puts the plane at 10 and ratio 1
// puts it at 40.
void WindowOpPara::setTopVisibleHeightRatio(float ratio, bool force, bool ignoreUpdate)
{
    const float applied = std::min(std::max(ratio, 0.0f), 1.0f);
    topRatioApplied = applied;
    // The ratio is stored before the range is refreshed, because that refresh can emit the notify
    // signals and their readers take the ratio from here.
    topVisibleHeight_Ratio = applied;
    updateMaxVisibleHeight();
    lastMovedTop = true;
    // At ratio 1 the plane goes to twice the range, out of the way.
    const float height = (std::fabs(applied - 1.0f) < 1e-7f ? 2.0f : applied) * maxVisibleHeight;
    // Differences up to 1e-4 do not count as a move, so repeated calls with the same ratio do not
    // ask the preview again. Full height is the exception and is applied each time.
    const bool moved = std::fabs(topVisibleHeight - height) > 1e-4f || topVisibleHeight_Ratio == 1.0;
    if ((!ignoreUpdate && moved) || force) {
        topVisibleHeight = height;
        if (uiMode == QLatin1String("preview"))
            askShownLayer_(&ViewStatePort::requestPaintPreview, topVisibleHeight);
        else
            previewLayer = -1;
    }
    emit topVisibleHeight_Ratio_Notify();
    emit updateRequestSig();
}

// Works like the top setter, with the special position at the other end. For a range of 20, ratio
// 0.25 puts the plane at 5 and ratio 0 puts it at -20.
void WindowOpPara::setBottomVisibleHeightRatio(float ratio, bool force, bool ignoreUpdate)
{
    const float applied = std::min(std::max(ratio, 0.0f), 1.0f);
    bottomRatioApplied = applied;
    bottomVisibleHeight_Ratio = applied;
    updateMaxVisibleHeight();
    lastMovedTop = false;
    // At ratio 0 the plane goes below the plate.
    const float height = (std::fabs(applied) < 1e-7f ? -1.0f : applied) * maxVisibleHeight;
    if ((!ignoreUpdate && std::fabs(bottomVisibleHeight - height) > 1e-4f) || force) {
        bottomVisibleHeight = height;
        if (uiMode == QLatin1String("preview"))
            askShownLayer_(&ViewStatePort::requestPaintPreview, bottomVisibleHeight);
        else
            previewLayer = -1;
    }
    emit bottomVisibleHeight_Ratio_Notify();
    emit updateRequestSig();
}

void WindowOpPara::showFullHeight()
{
    // The timer stops first, or its next tick would move a plane away from the full view again.
    layerViewTimer.stop();
    // Both calls use force, so the heights are rewritten even where the ratios already say 1 and
    // 0. Layered steps can leave such a ratio with a plane at the range or at 0 rather than out of
    // the way.
    setTopVisibleHeightRatio(1.0f, true, false);
    setBottomVisibleHeightRatio(0.0f, true, false);
}

// The preview's planes cut at its layers: back on the plate they would hide
// parts of the models with nothing telling why.
void WindowOpPara::onUiModeChanged_()
{
    // The mode is read once, so the comparison and the stored value cannot disagree.
    const QString mode = uiModeSnapshot();
    const bool leftPreview = lastUiMode_ == QLatin1String("preview") && mode != lastUiMode_;
    lastUiMode_ = mode;
    if (leftPreview)
        showFullHeight();
}

// ---------------------------------------------------------------- layer steps

// The preview painter answers with the layer it shows at the height; the
// render pass reads the shown layer meanwhile, so the answer is stored whole.
void WindowOpPara::askShownLayer_(void (ViewStatePort::*ask)(float, int&), float height)
{
    // The receiver answers through the reference. The local starts from the current layer, so a
    // request that gets no answer leaves previewLayer unchanged.
    int layer = previewLayer;
    emit (this->*ask)(height, layer);
    previewLayer = layer;
}

// The shown layer is taken again from the plane when it no longer matches it.
void WindowOpPara::resyncTopLayer_()
{
    const float planeHeight = float(std::min(topVisibleHeight_Ratio, 1.0)) * maxVisibleHeight;
    // Starting from the plane's own height means that an unanswered request looks like a match and
    // changes nothing. If the plane is at 5.0 and the shown layer answers 5.2, the gap of 0.2
    // exceeds 0.01 and the layer is looked up again from 5.0.
    float layerHeight = planeHeight;
    emit requestPaintPreviewIndexHeight(previewLayer, layerHeight);
    if (std::fabs(planeHeight - layerHeight) > 0.01f)
        askShownLayer_(&ViewStatePort::requestPaintPreviewHeightIndex, planeHeight);
}

void WindowOpPara::resyncBottomLayer_()
{
    const float planeHeight = maxVisibleHeight * float(bottomVisibleHeight_Ratio);
    float layerHeight = planeHeight;
    emit requestPaintPreviewIndexHeight(previewLayer, layerHeight);
    if (std::fabs(planeHeight - layerHeight) > 0.01f)
        askShownLayer_(&ViewStatePort::requestPaintPreviewHeightIndex, planeHeight);
}

// T_ commands and Set_layer act on the top plane, B_ commands and Set_layer_down on the bottom
// one. Any other command is still passed to the base and remembered, but moves no plane.
void WindowOpPara::layerViewStep(const QString& cmd, int count)
{
    ViewStatePort::layerViewStep(cmd, count);
    if (cmd != layerStepCommand)
        layerStepCommand = cmd;
    const bool top = cmd == QLatin1String("T_down") || cmd == QLatin1String("T_up") || cmd == QLatin1String("Set_layer");
    const bool bottom =
        cmd == QLatin1String("B_down") || cmd == QLatin1String("B_up") || cmd == QLatin1String("Set_layer_down");
    if (!top && !bottom)
        return;
    // Ratios are of the scene's height as it is now.
    updateMaxVisibleHeight();
    if (isLayered_()) {
        stepPlaneLayered_(cmd, count);
        if (uiMode == QLatin1String("preview"))
            emit requestPaintPreviewNr(previewLayer);
    } else {
        stepPlaneFree_(cmd, count);
    }
    if (top)
        emit topVisibleHeight_Ratio_Notify();
    else
        emit bottomVisibleHeight_Ratio_Notify();
}

// Not layered: planes move by count layer heights, finer while Control is
// held (rotateSpeed).
void WindowOpPara::stepPlaneFree_(const QString& cmd, int count)
{
    const float range = maxVisibleHeight;
    // Relative steps divide by the range and must not run when it is empty. The Set_layer commands
    // may pass, since their branch checks the range itself.
    if (range <= 0.0f && !cmd.startsWith(QLatin1String("Set_layer")))
        return;
    // With 5 layers of 0.2 and a rotateSpeed of 1 the step is 1.0. On a range of 20, T_down then
    // takes a top ratio of 0.5 to (10 - 1) / 20 = 0.45.
    const float step = stepHeight_(count) * rotateSpeed;
    const float top = float(topVisibleHeight_Ratio);
    const float bottom = float(bottomVisibleHeight_Ratio);
    if (cmd == QLatin1String("T_down")) {
        const float ratio = (range * top - step) / range;
        setTopVisibleHeightRatio(ratio > 0.0f ? ratio : 0.0f, false, false);
    } else if (cmd == QLatin1String("T_up")) {
        const float ratio = (range * top + step) / range;
        setTopVisibleHeightRatio(ratio < 1.0f ? ratio : 1.0f, false, false);
    } else if (cmd == QLatin1String("B_down")) {
        // A step past the plate makes this ratio negative, and the setter turns it into 0, which
        // moves the plane below the plate.
        const float ratio = (range * bottom - step) / range;
        setBottomVisibleHeightRatio(ratio < 1.0f ? ratio : 1.0f, false, false);
    } else if (cmd == QLatin1String("B_up")) {
        const float ratio = (range * bottom + step) / range;
        setBottomVisibleHeightRatio(ratio < 1.0f ? ratio : 1.0f, false, false);
        if (bottomVisibleHeight == maxVisibleHeight)
            bottomVisibleHeight = 0.0f;
    } else {
        // Here count is a position in layers, not a distance to move: 50 layers of 0.2 on a range
        // of 20 give 0.5, plus the small offset of 1e-5.
        const float ratio = range > 0.0f ? float(count) * layerThickness_() / range + 1e-5f : 0.0f;
        const float applied = ratio > 0.0f ? ratio : 0.0f;
        if (cmd == QLatin1String("Set_layer"))
            setTopVisibleHeightRatio(applied, false, false);
        else
            setBottomVisibleHeightRatio(applied, false, false);
    }
}

// Layered: every step is exactly one layer, whatever count is; the answering
// slice result or slice file gives the layer heights.
void WindowOpPara::stepPlaneLayered_(const QString& cmd, int count)
{
    const bool top = cmd.startsWith(QLatin1String("T_")) || cmd == QLatin1String("Set_layer");
    // A reference to the member itself, so the height answered by requestPaintPreviewIndexHeight
    // lands directly in the plane.
    float& plane = top ? topVisibleHeight : bottomVisibleHeight;
    // ignoreUpdate is true here, so the setter records the ratio without replacing the exact layer
    // height by ratio times range.
    auto apply = [this, top](float ratio) {
        if (top)
            setTopVisibleHeightRatio(ratio, false, true);
        else
            setBottomVisibleHeightRatio(ratio, false, true);
    };
    // Set_layer_down also ends in _down, but it names a layer to jump to, so it has to reach the
    // last branch.
    if (cmd.endsWith(QLatin1String("_down")) && !cmd.startsWith(QLatin1String("Set_"))) {
        // The plane may have been moved by a ratio since the last step, so the shown layer is
        // matched to it before counting on from there.
        top ? resyncTopLayer_() : resyncBottomLayer_();
        if (previewLayer > 0) {
            --previewLayer;
            emit requestPaintPreviewIndexHeight(previewLayer, plane);
            apply(ratioOfHeight_(plane));
        } else {
            previewLayer = 0;
            plane = 0.0f;
            apply(0.0f);
        }
    } else if (cmd.endsWith(QLatin1String("_up"))) {
        top ? resyncTopLayer_() : resyncBottomLayer_();
        // If nobody answers, the count stays 0, the step goes to the branch for the last layer,
        // and previewLayer becomes -1, the value for no shown layer.
        int layers = 0;
        emit requestPaintPreviewLayerCnt(layers);
        if (previewLayer < layers - 1) {
            ++previewLayer;
            emit requestPaintPreviewIndexHeight(previewLayer, plane);
            apply(ratioOfHeight_(plane));
        } else {
            previewLayer = layers - 1;
            if (top) {
                // The top plane stops at the range itself. The setter would place it at twice the
                // range, but with ignoreUpdate it leaves this height alone.
                topVisibleHeight = maxVisibleHeight;
                apply(1.0f);
            } else {
                apply(1.0f);
                bottomVisibleHeight = maxVisibleHeight;
            }
        }
    } else {
        // count is a layer index starting at 0, while the plane text adds 1: index 9 is shown as
        // layer 10.
        previewLayer = count;
        emit requestPaintPreviewIndexHeight(previewLayer, plane);
        apply(ratioOfHeight_(plane));
    }
}

// Alt picks the bottom plane and wins over Shift, which picks the top one. With neither held, the
// bottom plane moves if it has been raised from 0, otherwise the top plane does.
void WindowOpPara::stepLayerDown(int modifiers)
{
    updateMaxVisibleHeight();
    if (maxVisibleHeight <= 0.0f)
        return;
    const bool alt = modifiers & Qt::AltModifier;
    const bool shift = modifiers & Qt::ShiftModifier;
    const bool bottom = alt || (!shift && bottomVisibleHeight_Ratio != 0.0);
    layerViewStep(bottom ? QStringLiteral("B_down") : QStringLiteral("T_down"), 1);
}

// The plane is chosen as in stepLayerDown, so with no key held and the bottom ratio at 0, the top
// plane goes up.
void WindowOpPara::stepLayerUp(int modifiers)
{
    updateMaxVisibleHeight();
    if (maxVisibleHeight <= 0.0f)
        return;
    const bool alt = modifiers & Qt::AltModifier;
    const bool shift = modifiers & Qt::ShiftModifier;
    const bool bottom = alt || (!shift && bottomVisibleHeight_Ratio != 0.0);
    layerViewStep(bottom ? QStringLiteral("B_up") : QStringLiteral("T_up"), 1);
}

// ---------------------------------------------------------------- layer animation

void WindowOpPara::startLayerViewAnimotion(QString cmd, int layerNrEveryTime)
{
    // The command is stored even for "stop". It has no T_ or B_ prefix, so
    // toggleLayerViewAnimation will not restart the timer from it.
    layerStepCommand = cmd;
    layerStepCount = layerNrEveryTime;
    if (cmd == QLatin1String("stop")) {
        layerViewTimer.stop();
        return;
    }
    updateVisibleHeights();
    QString prefix;
    // Shift forces the bottom plane. Otherwise "up" raises the top plane until it is at 1 and then
    // the bottom one, while other commands lower the bottom plane until it is at 0 and then the
    // top one.
    if (shiftHeld)
        prefix = QStringLiteral("B_");
    else if (cmd == QLatin1String("up"))
        prefix = topVisibleHeight_Ratio != 1.0 ? QStringLiteral("T_") : QStringLiteral("B_");
    else
        prefix = bottomVisibleHeight_Ratio != 0.0 ? QStringLiteral("B_") : QStringLiteral("T_");
    layerStepCommand = prefix + cmd;
    layerViewTimer.start(kLayerTickMs);
}

// Each tick steps first and tests the end afterwards, using the ratios the step has just set. The
// setters clamp to 0 and 1, so the end tests are reached exactly.
void WindowOpPara::layerViewTimer_Slot()
{
    layerViewStep(layerStepCommand, layerStepCount);
    const double top = topVisibleHeight_Ratio;
    const double bottom = bottomVisibleHeight_Ratio;
    if (layerStepCommand == QLatin1String("T_down")) {
        if (bottom >= top) {
            // The top plane jumps back up when it meets the bottom one.
            layerViewTimer.stop();
            setTopVisibleHeightRatio(1.0f, false, false);
        }
    } else if (layerStepCommand == QLatin1String("T_up")) {
        if (top >= 1.0)
            layerViewTimer.stop();
    } else if (layerStepCommand == QLatin1String("B_down")) {
        if (bottom <= 0.0)
            layerViewTimer.stop();
    } else if (layerStepCommand == QLatin1String("B_up")) {
        // The mirror of T_down: the bottom plane returns to the plate once it meets the top one.
        if (bottom >= top) {
            layerViewTimer.stop();
            setBottomVisibleHeightRatio(0.0f, false, false);
        }
    } else {
        // Nothing the timer could step: an idle timer would tick for ever.
        layerViewTimer.stop();
    }
}

// Pauses a running animation, or resumes with the stored command and count. Commands without a
// plane prefix, such as "stop" or "Set_layer", cannot be resumed.
void WindowOpPara::toggleLayerViewAnimation()
{
    if (layerViewTimer.isActive()) {
        layerViewTimer.stop();
        return;
    }
    const bool stepCommand = layerStepCommand.startsWith(QLatin1String("T_")) ||
                             layerStepCommand.startsWith(QLatin1String("B_"));
    if (stepCommand)
        layerViewTimer.start(kLayerTickMs);
}

// ---------------------------------------------------------------- plane texts

QString WindowOpPara::topVisibleHeightText()
{
    return planeText_(topVisibleHeight_Ratio, true);
}

QString WindowOpPara::bottomVisibleHeightText()
{
    return planeText_(bottomVisibleHeight_Ratio, false);
}

// Reading the text also updates the layer number the sliders show.
QString WindowOpPara::planeText_(double ratio, bool top)
{
    const CurrentMachinePara* machine = CurrentMachinePara::getInstance();
    switch (visibleAxialIndex) {
    case 0:
        return QString::number(ratio * machine->machineWidth, 'f', 3);
    case 1:
        return QString::number(ratio * machine->machineDepth, 'f', 3);
    case 2: {
        // The height is taken from the ratio and not from the plane, so a top ratio of 1 shows the
        // range rather than twice the range.
        const float height = maxVisibleHeight * float(ratio);
        int layer = 0;
        if (isLayered_()) {
            emit requestPaintPreviewHeightIndex(height, layer);
            // The layer being shown takes precedence, and the answer for this height serves when
            // previewLayer is -1. Adding 1 turns the index into a number counted from 1.
            const int shown = previewLayer;
            layer = (shown >= 0 ? shown : layer) + 1;
        } else {
            const float thickness = layerThickness_();
            // A layer that has been started counts as a whole one: height 10.1 with thickness 0.2
            // gives 50.5, shown as 51. A zero thickness gives layer 0.
            layer = thickness > 0.0f ? int(std::ceil(height / thickness)) : 0;
        }
        QmlSignalProxy* hub = QmlSignalProxy::getInstance();
        if (top)
            hub->setJumpLayerShow(layer);
        else
            hub->setJumpLayerShowDown(layer);
        return QString::number(height, 'f', 3) + '\n' + QString::number(layer);
    }
    default:
        return QString();
    }
}

// ---------------------------------------------------------------- support mode and centre

void WindowOpPara::startCentreAnimation_(const QVector3D& offset)
{
    // A new start replaces a glide still under way: offset and step count are overwritten and the
    // timer restarts.
    centreOffset = offset;
    centreSteps = kCentreSteps;
    centreTimer.start(kLayerTickMs);
}

void WindowOpPara::setSupportMode(bool enable)
{
    const bool change = enable != isSupportMode;
    // Entering glides by the model's position and leaving by its negative, so the two moves run in
    // opposite directions. Without a current model there is no glide.
    if (currentModel && change && GlobalParaPort::instance()->getBEnableSupportModelCenter())
        startCentreAnimation_(enable ? currentModel->_m_position : -currentModel->_m_position);
    if (change) {
        CommandRecorderPort::instance()->record(enable ? QStringLiteral("enterSupportUI")
                                                       : QStringLiteral("exitSupportUI"),
                                                QString(), true);
        // The flag is set before the signal, so directly connected receivers already read the new
        // mode.
        isSupportMode = enable;
        emit supportModeSwitch_Sig(enable);
    }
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
        // The start point is read before the base call, so it belongs to the model that was
        // current until now, or is the origin if there was none. Going from x = 10 to x = 60 gives
        // an offset of 50.
        const QVector3D from = currentModel ? currentModel->_m_position : QVector3D();
        startCentreAnimation_(model->_m_position - from);
    }
    WindowOpHub::setCurrentModel(selected, model);
}

// Dividing what is left by the steps left makes every step equal: an offset of 60 goes to 58, then
// 56, and the thirtieth tick removes the rest. The tick after that finds no steps left and stops
// the timer.
void WindowOpPara::switchCenterModelTimer_Slot()
{
    if (centreSteps <= 0)
        centreTimer.stop();
    else
        centreOffset -= centreOffset / float(centreSteps);
    --centreSteps;
    emit updateRequestSig();
}
