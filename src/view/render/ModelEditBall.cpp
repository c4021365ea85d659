/*
 * Draws a sphere template as a ball by writing its placement, colour and scale and passing it
 * through the "model" renderer. The fields are rewritten on each draw, so nothing set by an
 * earlier ball carries over. The see-through state is forced on around the draw and afterwards
 * taken from the refreshed view flag.
 */
#include "view/render/ModelEditBall.h"

#include <QVector3D>

#include "core/Model.h"
#include "view/ViewLog.h"
#include "view/WindowOpPara.h"
#include "view/render/RenderBase.h"
#include "view/render/RenderProxy.h"
#include "view/render/RenderViewState.h"
#include "view/render/TemplateSpheres.h"

void ModelEditBall::build(float size, const QVector3D* centre, float zOffset, int colour, bool supportSphere)
{
    RenderBase* model = RenderProxy::getInstance()->getRenderByName("model");
    Model* sphere = supportSphere ? templateSpheres::supportSphere() : templateSpheres::highPrecisionSphere();
    if (!model)
        return;
    if (!sphere) {
        qCWarning(viewLog).noquote() << "#!!!!Error LINE " << __LINE__ << " FILE " << __FILE__ << "  FUNC: "
                                     << "ModelEditBall::build";
        return;
    }
    WindowOpPara* view = WindowOpPara::getInstance();
    const float extent = sphere->_m_boxSize.x();
    // The extent is the divisor of the scale below, so an empty template ends the call here.
    if (extent <= 0.0f)
        return;
    // A null centre also selects the brush, and the size passed in is then replaced.
    if (size != 0.0f && centre) {
        sphere->_m_position = QVector3D(centre->x(), centre->y(), centre->z() + zOffset);
    } else {
        // The brush's size field changes the setting on the GUI thread
        // while a frame draws: the frame takes the synchronised copy.
        size = RenderViewState::getInstance()->settings.brushSize;
        sphere->_m_position = view->pickPoint;
    }
    sphere->_m_lift = 0.0f;
    sphere->_m_colour = colour != 0 ? uint32_t(colour) : 0x00F0F0u;
    // Size is the wanted width of the ball: 0.4 with a template 2 wide gives a scale of 0.2.
    const double scale = double(size) / double(extent);
    sphere->_m_scale = {scale, scale, scale};
    sphere->_m_plainScale = true;
    RenderViewState* state = RenderViewState::getInstance();
    state->seeThrough = true;
    model->bind(sphere);
    model->drawModel(sphere, false);
    model->release();
    view->refreshXRayFlag();
    state->seeThrough = view->xRayView;
}
