#pragma once

#include <QStringList>

#include <vector>

class RenderBase;

// The registry of the renderers of the 3D view, created on the first
// getInstance in the render thread with the view's context current: every
// renderer is made and its programs compiled then, in a fixed order that is
// also the lookup order. Never destroyed.
class RenderProxy
{
public:
    static RenderProxy* getInstance();

    // The first renderer of that exact name (case-sensitive); null, with a
    // logged error line, when there is none.
    RenderBase* getRenderByName(const char* name) const;

    // Every registered name, in creation order.
    QStringList rendererNames() const;
    // One line per renderer whose program did not build (its name, the
    // failed step and the driver's log); empty when all draw.
    QStringList shaderErrors() const;

    // Owned.
    std::vector<RenderBase*> renders;

private:
    RenderProxy();
    // Makes every renderer, in lookup order. All renderers are listed here,
    // so none is left out of the program.
    static void createRenderers(std::vector<RenderBase*>& out);
};
