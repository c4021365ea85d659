/*
 * Creates the renderers once, builds their programs and hands them out by name. The first
 * getInstance call runs the constructor, which fills renders, runs init on each and logs the build
 * errors it collects. A renderer that failed to build stays registered, so a lookup still finds it
 * and callers need no special case.
 */
#include "view/render/RenderProxy.h"

#include <cstring>

#include "core/DiagnosticLines.h"
#include "view/OpenGLEnv.h"
#include "view/render/AreaSelectPntsRender.h"
#include "view/render/BadEdgeRender.h"
#include "view/render/BadTriRender.h"
#include "view/render/FaceRender.h"
#include "view/render/LinePickRender.h"
#include "view/render/LineRender.h"
#include "view/render/ModelHintRender.h"
#include "view/render/ModelPickRender.h"
#include "view/render/ModelPlatformRender.h"
#include "view/render/ModelRender.h"
#include "view/render/ModelRender2.h"
#include "view/render/PlatformRender.h"
#include "view/render/PointsSimpleRender.h"
#include "view/render/ShadowRender.h"
#include "view/render/SlicerDataRender.h"
#include "view/render/SupportPntPickRender.h"
#include "view/render/SupportPntRender.h"
#include "view/render/TriangleLineRender.h"
#include "view/ViewLog.h"

RenderProxy* RenderProxy::getInstance()
{
    // The object is never deleted, so no renderer destructor runs at exit, when the GL context may
    // be gone.
    static RenderProxy* instance = new RenderProxy();
    return instance;
}

// Order matters twice: getRenderByName returns the first match, and init runs in the same
// sequence. A new renderer has to be added here to be found.
void RenderProxy::createRenderers(std::vector<RenderBase*>& out)
{
    out.push_back(new ModelRender());
    out.push_back(new ModelRender2());
    out.push_back(new LineRender(-1));
    out.push_back(new LineRender(0));
    out.push_back(new LineRender(1));
    out.push_back(new LineRender(2));
    out.push_back(new BadEdgeRender());
    out.push_back(new BadTriRender());
    out.push_back(new PointsSimpleRender());
    out.push_back(new PlatformRender());
    out.push_back(new LinePickRender());
    out.push_back(new ModelPickRender());
    out.push_back(new AreaSelectPntsRender());
    out.push_back(new ShadowRender());
    out.push_back(new SupportPntRender());
    out.push_back(new SupportPntPickRender());
    out.push_back(new ModelHintRender());
    out.push_back(new FaceRender());
    out.push_back(new TriangleLineRender());
    out.push_back(new ModelPlatformRender());
    out.push_back(new SlicerDataRender());
}

// The programs are built in lookup order: a geometry program that fails in
// an early renderer turns the later ones to the plain path. Without a GL
// environment there is nothing to build, and every lookup finds nothing.
RenderProxy::RenderProxy()
{
    if (!OpenGLEnv::getInstance()->isUsable()) {
        qCCritical(viewLog) << "No renderers: the 3D view has no OpenGL context.";
        // The list stays empty for the rest of the process, since the single instance is not built
        // again.
        return;
    }
    createRenderers(renders);
    for (RenderBase* render : renders)
        render->init();
    const QStringList errors = shaderErrors();
    if (!errors.isEmpty())
        qCCritical(viewLog).noquote() << "Renderers that cannot draw:\n" + errors.join(QLatin1Char('\n'));
}

RenderBase* RenderProxy::getRenderByName(const char* name) const
{
    for (RenderBase* render : renders) {
        // A null name matches nothing and falls through to the logged miss.
        if (name && std::strcmp(render->name, name) == 0)
            return render;
    }
    VOLMIRAX_ERROR_LINE("RenderProxy::getRenderByName");
    qCWarning(viewLog) << "unknow render" << name;
    return nullptr;
}

QStringList RenderProxy::rendererNames() const
{
    QStringList names;
    for (const RenderBase* render : renders)
        names << QLatin1String(render->name);
    return names;
}

QStringList RenderProxy::shaderErrors() const
{
    QStringList errors;
    for (const RenderBase* render : renders) {
        // A renderer can be unready without a recorded error, when its program is null or was not
        // linked; it then gets the "no program" text. Several errors are joined into one entry, so
        // an entry may span lines.
        if (!render->isReady())
            errors << (render->buildErrors().isEmpty() ? QStringLiteral("%1: no program").arg(QLatin1String(render->name))
                                                       : render->buildErrors().join(QLatin1Char('\n')));
    }
    return errors;
}
