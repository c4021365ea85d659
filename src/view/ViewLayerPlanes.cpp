// The layer view: the clipping planes, stepping them, the layer animation
// and the texts of the height sliders.
#include "view/ViewLayerPlanes.h"

#include "picture/PreviewPaiter.h"
#include "scene/QmlSignalProxy.h"
#include "settings/CurrentMachinePara.h"
#include "slicer/SlicerJob.h"
#include "view/WindowOpPara.h"

#include <QThread>

#include <algorithm>
#include <cmath>

namespace {
const int kLayerTickMs = 10;
} // namespace

ViewLayerPlanes::ViewLayerPlanes(WindowOpPara& view) : view_(view)
{
    layerViewTimer.setInterval(kLayerTickMs);
    QObject::connect(&layerViewTimer, &QTimer::timeout, &view_, &WindowOpPara::layerViewTimer_Slot);
}

// ---------------------------------------------------------------- heights

void ViewLayerPlanes::updateMaxVisibleHeight()
{
    const float before = view_.maxVisibleHeight;
    view_.ViewStatePort::updateMaxVisibleHeight();
    if (view_.uiMode == QLatin1String("preview"))
        if (const PreviewPaiter* preview = PreviewPaiter::getInstance())
            view_.maxVisibleHeight = float(preview->printSummary().printHeight);
    if (view_.maxVisibleHeight != before)
        announcePlaneTexts();
}

// The plane texts are heights of the range: a new range (a model loaded,
// scaled or removed, the preview opened) changes them though the ratios
// stay. The range may be taken on a job's thread; QML reads on its own.
void ViewLayerPlanes::announcePlaneTexts()
{
    if (QThread::currentThread() != view_.thread()) {
        QMetaObject::invokeMethod(&view_, [this] { announcePlaneTexts(); }, Qt::QueuedConnection);
        return;
    }
    emit view_.topVisibleHeight_Ratio_Notify();
    emit view_.bottomVisibleHeight_Ratio_Notify();
}

// Planes move by whole layers while a slice result or an opened slice file
// can answer for them.
bool ViewLayerPlanes::isLayered() const
{
    const SlicerJob* slicer = SlicerJob::getInstance();
    return (slicer->sliceDataValid && !slicer->running) || view_.uiMode == QLatin1String("preview");
}

float ViewLayerPlanes::stepHeight(int count) const
{
    return float(count * CurrentMachinePara::getInstance()->layerHeight);
}

float ViewLayerPlanes::layerThickness() const
{
    const PreviewPaiter* preview = PreviewPaiter::getInstance();
    if (view_.uiMode == QLatin1String("model") || !preview)
        return float(CurrentMachinePara::getInstance()->layerHeight);
    return float(preview->printSummary().layerHeight);
}

float ViewLayerPlanes::ratioOfHeight(float height) const
{
    if (view_.maxVisibleHeight <= 0.0f)
        return 0.0f;
    const float ratio = height / view_.maxVisibleHeight;
    return ratio > 0.0f ? ratio : 0.0f;
}

void ViewLayerPlanes::setTopVisibleHeightRatio(float ratio, bool force, bool ignoreUpdate)
{
    const float applied = std::min(std::max(ratio, 0.0f), 1.0f);
    view_.topRatioApplied = applied;
    view_.topVisibleHeight_Ratio = applied;
    updateMaxVisibleHeight();
    lastMovedTop = true;
    // At ratio 1 the plane goes to twice the range, out of the way.
    const float height = (std::fabs(applied - 1.0f) < 1e-7f ? 2.0f : applied) * view_.maxVisibleHeight;
    const bool moved = std::fabs(view_.topVisibleHeight - height) > 1e-4f || view_.topVisibleHeight_Ratio == 1.0;
    if ((!ignoreUpdate && moved) || force) {
        view_.topVisibleHeight = height;
        followMovedPlane(height);
    }
    emit view_.topVisibleHeight_Ratio_Notify();
    emit view_.updateRequestSig();
}

void ViewLayerPlanes::setBottomVisibleHeightRatio(float ratio, bool force, bool ignoreUpdate)
{
    const float applied = std::min(std::max(ratio, 0.0f), 1.0f);
    view_.bottomRatioApplied = applied;
    view_.bottomVisibleHeight_Ratio = applied;
    updateMaxVisibleHeight();
    lastMovedTop = false;
    // At ratio 0 the plane goes below the plate.
    const float height = (std::fabs(applied) < 1e-7f ? -1.0f : applied) * view_.maxVisibleHeight;
    if ((!ignoreUpdate && std::fabs(view_.bottomVisibleHeight - height) > 1e-4f) || force) {
        view_.bottomVisibleHeight = height;
        followMovedPlane(height);
    }
    emit view_.bottomVisibleHeight_Ratio_Notify();
    emit view_.updateRequestSig();
}

// The preview shows the layer at a plane that moved; elsewhere no layer is
// shown until the preview opens.
void ViewLayerPlanes::followMovedPlane(float height)
{
    if (view_.uiMode == QLatin1String("preview"))
        askShownLayer(&ViewStatePort::requestPaintPreview, height);
    else
        previewLayer = -1;
}

void ViewLayerPlanes::showFullHeight()
{
    layerViewTimer.stop();
    setTopVisibleHeightRatio(1.0f, true, false);
    setBottomVisibleHeightRatio(0.0f, true, false);
}

// The preview's planes cut at its layers: back on the plate they would hide
// parts of the models with nothing telling why.
void ViewLayerPlanes::onUiModeChanged()
{
    const QString mode = view_.uiModeSnapshot();
    const bool leftPreview = lastUiMode_ == QLatin1String("preview") && mode != lastUiMode_;
    lastUiMode_ = mode;
    if (leftPreview)
        showFullHeight();
}

// ---------------------------------------------------------------- layer steps

// The preview painter answers with the layer it shows at the height; the
// render pass reads the shown layer meanwhile, so the answer is stored whole.
void ViewLayerPlanes::askShownLayer(void (ViewStatePort::*ask)(float, int&), float height)
{
    int layer = previewLayer;
    emit (view_.*ask)(height, layer);
    previewLayer = layer;
}

// The shown layer is taken again from the plane when it no longer matches it.
void ViewLayerPlanes::resyncTopLayer()
{
    const float planeHeight = float(std::min(view_.topVisibleHeight_Ratio, 1.0)) * view_.maxVisibleHeight;
    float layerHeight = planeHeight;
    emit view_.requestPaintPreviewIndexHeight(previewLayer, layerHeight);
    if (std::fabs(planeHeight - layerHeight) > 0.01f)
        askShownLayer(&ViewStatePort::requestPaintPreviewHeightIndex, planeHeight);
}

void ViewLayerPlanes::resyncBottomLayer()
{
    const float planeHeight = view_.maxVisibleHeight * float(view_.bottomVisibleHeight_Ratio);
    float layerHeight = planeHeight;
    emit view_.requestPaintPreviewIndexHeight(previewLayer, layerHeight);
    if (std::fabs(planeHeight - layerHeight) > 0.01f)
        askShownLayer(&ViewStatePort::requestPaintPreviewHeightIndex, planeHeight);
}

void ViewLayerPlanes::layerViewStep(const QString& cmd, int count)
{
    view_.ViewStatePort::layerViewStep(cmd, count);
    if (cmd != layerStepCommand)
        layerStepCommand = cmd;
    const bool top = cmd == QLatin1String("T_down") || cmd == QLatin1String("T_up") || cmd == QLatin1String("Set_layer");
    const bool bottom =
        cmd == QLatin1String("B_down") || cmd == QLatin1String("B_up") || cmd == QLatin1String("Set_layer_down");
    if (!top && !bottom)
        return;
    // Ratios are of the scene's height as it is now.
    updateMaxVisibleHeight();
    if (isLayered()) {
        stepPlaneLayered(cmd, count);
        if (view_.uiMode == QLatin1String("preview"))
            emit view_.requestPaintPreviewNr(previewLayer);
    } else {
        stepPlaneFree(cmd, count);
    }
    if (top)
        emit view_.topVisibleHeight_Ratio_Notify();
    else
        emit view_.bottomVisibleHeight_Ratio_Notify();
}

// Not layered: planes move by count layer heights, finer while Control is
// held (view_.rotateSpeed).
void ViewLayerPlanes::stepPlaneFree(const QString& cmd, int count)
{
    const float range = view_.maxVisibleHeight;
    if (range <= 0.0f && !cmd.startsWith(QLatin1String("Set_layer")))
        return;
    const float step = stepHeight(count) * view_.rotateSpeed;
    const float top = float(view_.topVisibleHeight_Ratio);
    const float bottom = float(view_.bottomVisibleHeight_Ratio);
    if (cmd == QLatin1String("T_down")) {
        const float ratio = (range * top - step) / range;
        setTopVisibleHeightRatio(ratio > 0.0f ? ratio : 0.0f, false, false);
    } else if (cmd == QLatin1String("T_up")) {
        const float ratio = (range * top + step) / range;
        setTopVisibleHeightRatio(ratio < 1.0f ? ratio : 1.0f, false, false);
    } else if (cmd == QLatin1String("B_down")) {
        const float ratio = (range * bottom - step) / range;
        setBottomVisibleHeightRatio(ratio < 1.0f ? ratio : 1.0f, false, false);
    } else if (cmd == QLatin1String("B_up")) {
        const float ratio = (range * bottom + step) / range;
        setBottomVisibleHeightRatio(ratio < 1.0f ? ratio : 1.0f, false, false);
        if (view_.bottomVisibleHeight == view_.maxVisibleHeight)
            view_.bottomVisibleHeight = 0.0f;
    } else {
        const float ratio = range > 0.0f ? float(count) * layerThickness() / range + 1e-5f : 0.0f;
        const float applied = ratio > 0.0f ? ratio : 0.0f;
        if (cmd == QLatin1String("Set_layer"))
            setTopVisibleHeightRatio(applied, false, false);
        else
            setBottomVisibleHeightRatio(applied, false, false);
    }
}

// Layered: every step is exactly one layer, whatever count is; the answering
// slice result or slice file gives the layer heights.
void ViewLayerPlanes::stepPlaneLayered(const QString& cmd, int count)
{
    const bool top = cmd.startsWith(QLatin1String("T_")) || cmd == QLatin1String("Set_layer");
    float& plane = top ? view_.topVisibleHeight : view_.bottomVisibleHeight;
    auto apply = [this, top](float ratio) {
        if (top)
            setTopVisibleHeightRatio(ratio, false, true);
        else
            setBottomVisibleHeightRatio(ratio, false, true);
    };
    if (cmd.endsWith(QLatin1String("_down")) && !cmd.startsWith(QLatin1String("Set_"))) {
        top ? resyncTopLayer() : resyncBottomLayer();
        if (previewLayer > 0) {
            --previewLayer;
            emit view_.requestPaintPreviewIndexHeight(previewLayer, plane);
            apply(ratioOfHeight(plane));
        } else {
            previewLayer = 0;
            plane = 0.0f;
            apply(0.0f);
        }
    } else if (cmd.endsWith(QLatin1String("_up"))) {
        top ? resyncTopLayer() : resyncBottomLayer();
        int layers = 0;
        emit view_.requestPaintPreviewLayerCnt(layers);
        if (previewLayer < layers - 1) {
            ++previewLayer;
            emit view_.requestPaintPreviewIndexHeight(previewLayer, plane);
            apply(ratioOfHeight(plane));
        } else {
            previewLayer = layers - 1;
            if (top) {
                view_.topVisibleHeight = view_.maxVisibleHeight;
                apply(1.0f);
            } else {
                apply(1.0f);
                view_.bottomVisibleHeight = view_.maxVisibleHeight;
            }
        }
    } else {
        previewLayer = count;
        emit view_.requestPaintPreviewIndexHeight(previewLayer, plane);
        apply(ratioOfHeight(plane));
    }
}

void ViewLayerPlanes::stepLayerDown(int modifiers)
{
    stepOnePlane(modifiers, QStringLiteral("_down"));
}

void ViewLayerPlanes::stepLayerUp(int modifiers)
{
    stepOnePlane(modifiers, QStringLiteral("_up"));
}

// Alt steps the bottom plane, Shift the top one; without either the bottom
// plane while it is raised.
void ViewLayerPlanes::stepOnePlane(int modifiers, const QString& direction)
{
    updateMaxVisibleHeight();
    if (view_.maxVisibleHeight <= 0.0f)
        return;
    const bool alt = modifiers & Qt::AltModifier;
    const bool shift = modifiers & Qt::ShiftModifier;
    const bool bottom = alt || (!shift && view_.bottomVisibleHeight_Ratio != 0.0);
    layerViewStep((bottom ? QStringLiteral("B") : QStringLiteral("T")) + direction, 1);
}

// ---------------------------------------------------------------- layer animation

void ViewLayerPlanes::startLayerViewAnimotion(const QString& cmd, int layerNrEveryTime)
{
    layerStepCommand = cmd;
    layerStepCount = layerNrEveryTime;
    if (cmd == QLatin1String("stop")) {
        layerViewTimer.stop();
        return;
    }
    view_.updateVisibleHeights();
    QString prefix;
    if (view_.shiftHeld)
        prefix = QStringLiteral("B_");
    else if (cmd == QLatin1String("up"))
        prefix = view_.topVisibleHeight_Ratio != 1.0 ? QStringLiteral("T_") : QStringLiteral("B_");
    else
        prefix = view_.bottomVisibleHeight_Ratio != 0.0 ? QStringLiteral("B_") : QStringLiteral("T_");
    layerStepCommand = prefix + cmd;
    layerViewTimer.start(kLayerTickMs);
}

void ViewLayerPlanes::layerViewTick()
{
    layerViewStep(layerStepCommand, layerStepCount);
    const double top = view_.topVisibleHeight_Ratio;
    const double bottom = view_.bottomVisibleHeight_Ratio;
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
        if (bottom >= top) {
            layerViewTimer.stop();
            setBottomVisibleHeightRatio(0.0f, false, false);
        }
    } else {
        // Nothing the timer could step: an idle timer would tick for ever.
        layerViewTimer.stop();
    }
}

void ViewLayerPlanes::toggleLayerViewAnimation()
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

QString ViewLayerPlanes::topVisibleHeightText()
{
    return planeText(view_.topVisibleHeight_Ratio, true);
}

QString ViewLayerPlanes::bottomVisibleHeightText()
{
    return planeText(view_.bottomVisibleHeight_Ratio, false);
}

// Reading the text also updates the layer number the sliders show.
QString ViewLayerPlanes::planeText(double ratio, bool top)
{
    const CurrentMachinePara* machine = CurrentMachinePara::getInstance();
    switch (view_.visibleAxialIndex) {
    case 0:
        return QString::number(ratio * machine->machineWidth, 'f', 3);
    case 1:
        return QString::number(ratio * machine->machineDepth, 'f', 3);
    case 2: {
        const float height = view_.maxVisibleHeight * float(ratio);
        int layer = 0;
        if (isLayered()) {
            emit view_.requestPaintPreviewHeightIndex(height, layer);
            const int shown = previewLayer;
            layer = (shown >= 0 ? shown : layer) + 1;
        } else {
            const float thickness = layerThickness();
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

