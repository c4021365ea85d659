/*
 * Computes the matrices, boxes and colours that several renderers need. The functions keep nothing
 * between calls: each reads the shared singletons afresh, so a result holds only for the state at
 * that moment. viewMatrix and projectionMatrix test the same cameraOverride, which swaps both
 * halves of the camera together.
 */
#include "view/render/RenderInputs.h"

#include <algorithm>

#include "core/Model.h"
#include "picture/PreviewPaiter.h"
#include "scene/LoadedFileListModel.h"
#include "settings/ConfigSet.h"
#include "view/render/RenderViewState.h"
#include "view/WindowOpPara.h"

namespace {

constexpr float unbounded = 1e7f;

QVector3D byteColour(int r, int g, int b)
{
    // Only the upper end is clamped: the hover lift takes 237 to 267, which becomes 255 and so
    // 1.0.
    return QVector3D(std::min(r, 255) / 255.0f, std::min(g, 255) / 255.0f, std::min(b, 255) / 255.0f);
}

} // namespace

QMatrix4x4 RenderInputs::viewMatrix()
{
    if (const RenderViewState::Camera* camera = RenderViewState::getInstance()->cameraOverride)
        return camera->view;
    const WindowOpPara* view = WindowOpPara::getInstance();
    // Applied to a point from right to left: the scene turns first, then moves.
    return view->viewTranslateMatrix * view->viewRotateMatrix;
}

QMatrix4x4 RenderInputs::projectionMatrix()
{
    if (const RenderViewState::Camera* camera = RenderViewState::getInstance()->cameraOverride)
        return camera->projection;
    return WindowOpPara::getInstance()->projectionMatrix;
}

QMatrix4x4 RenderInputs::modelPlacement(const Model* model)
{
    QMatrix4x4 m;
    if (!model)
        return m;
    const WindowOpPara* view = WindowOpPara::getInstance();
    if (model == view->draggedModel)
        m.translate(view->dragOffset);
    model->getModelMatrix(m);
    return m;
}

QMatrix4x4 RenderInputs::modelAttached(const Model* model)
{
    QMatrix4x4 m;
    if (!model)
        return m;
    const WindowOpPara* view = WindowOpPara::getInstance();
    // The translations come before the rotation in the product, so they act along the scene's
    // axes, not the turned model's.
    m.translate(model->_m_position + QVector3D(0, 0, model->_m_lift));
    if (model == view->draggedModel)
        m.translate(view->dragOffset);
    m *= model->_m_rotationMatrix;
    return m;
}

void RenderInputs::visibleBox(bool withModel, QVector3D* min, QVector3D* max)
{
    *min = QVector3D(-unbounded, -unbounded, -unbounded);
    *max = QVector3D(unbounded, unbounded, unbounded);
    if (!withModel)
        return;
    const RenderViewState* state = RenderViewState::getInstance();
    const RenderViewState::Printer& printer = state->printer;
    switch (state->visibleAxialIndex) {
    case 0:
        // Ratios run from the plate's edge while the origin is its centre: at width 200, ratio
        // 0.25 gives -50 and 1.0 gives 100. The other two axes stay unbounded.
        max->setX(float((state->topVisibleRatio - 0.5) * printer.width));
        min->setX(float((state->bottomVisibleRatio - 0.5) * printer.width));
        break;
    case 1:
        max->setY(float((state->topVisibleRatio - 0.5) * printer.depth));
        min->setY(float((state->bottomVisibleRatio - 0.5) * printer.depth));
        break;
    default:
        max->setZ(state->topVisibleHeight);
        min->setZ(state->bottomVisibleHeight);
        break;
    }
}

void RenderInputs::machineCube(QVector3D* min, QVector3D* max)
{
    const RenderViewState::Printer& printer = RenderViewState::getInstance()->printer;
    double width = printer.width;
    double depth = printer.depth;
    const double height = printer.height;
    // In preview a positive plate size from the print summary replaces the printer's width or
    // depth, each on its own; the height stays the printer's.
    if (WindowOpPara::getInstance()->uiModeSnapshot() == QLatin1String("preview")) {
        if (const PreviewPaiter* preview = PreviewPaiter::getInstance()) {
            const PreviewPaiter::PrintSummary summary = preview->printSummary();
            if (summary.plateSizeX > 0.0)
                width = summary.plateSizeX;
            if (summary.plateSizeY > 0.0)
                depth = summary.plateSizeY;
        }
    }
    // Each offset moves its own side inwards: width 200 with 10 left and 5 right spans x from -90
    // to 95.
    if (printer.areaOffsets) {
        *max = QVector3D(float(width / 2 - printer.offsetRight), float(depth / 2 - printer.offsetTop),
                         float(height));
        *min = QVector3D(float(printer.offsetLeft - width / 2), float(printer.offsetBottom - depth / 2), 0.0f);
    } else {
        *max = QVector3D(float(width / 2), float(depth / 2), float(height));
        *min = QVector3D(float(-width / 2), float(-depth / 2), 0.0f);
    }
}

QVector3D RenderInputs::modelColour(const Model* model)
{
    const WindowOpPara* view = WindowOpPara::getInstance();
    // A null model also gets the selected look while no model is current, as the two null pointers
    // compare equal.
    const bool selectedLook =
        LoadedFileListModel::getInstance()->bSelectAll || model == RenderViewState::getInstance()->currentModel;
    // A non-zero _m_colour switches the test to the model's own _m_selected; its value is not
    // mixed into the result.
    if (model && model->_m_colour != 0) {
        const bool hovered = model == view->hoveredModel;
        const int lift = hovered ? 30 : 0;
        return model->_m_selected ? byteColour(56 + lift, 165 + lift, 237 + lift)
                                  : byteColour(126 + lift, 166 + lift, 200 + lift);
    }
    if (model && view->isHoverModel && model == view->hoveredModel)
        return selectedLook ? byteColour(78, 174, 238) : byteColour(132, 174, 208);
    return selectedLook ? byteColour(56, 165, 237) : byteColour(126, 166, 200);
}

float RenderInputs::lightIntensity()
{
    return ConfigSet::getInstance()->getGlobalConfParaF(QStringLiteral("lightIntensity"), 1.0f);
}
