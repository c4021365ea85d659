#pragma once

#include "view/render/RenderBase.h"
#include "view/render/VertexIdFeed.h"

#include <QMatrix4x4>
#include <QStringList>

// Base of the renderers that draw ids into a pick image: picks the shader
// variant the driver can run (the primitive number with geometry shaders,
// per-corner ids, or per-corner id halves on legacy GLSL), and uploads the
// pick base, the view and the visible heights those variants share.
class PickIdRender : public RenderBase
{
    Q_OBJECT
protected:
    // The vertex stages of the three variants.
    struct VertexShaders
    {
        const char* primitive;
        const char* vertexId;
        const char* halves;
    };
    // Builds and links the program; `attributes` are bound from location 0
    // on, the id halves after them. False when it does not link.
    bool buildPickProgram_(const VertexShaders& shaders, const QStringList& attributes);
    // The id of the pass's first element, as the chosen variant reads it.
    void uploadPickBase_();
    // The view, the model's placement and the visible heights.
    void uploadPickView_(const QMatrix4x4& placement);

    // The variant chosen at init: ids from vertexId halves.
    bool vertexIdHalves_ = false;
    VertexIdFeed vertexIds_;

private:
    int projMatrixLocation_ = -1;
    int mvMatrixLocation_ = -1;
    int modelMatrixLocation_ = -1;
    int pickingVertexBaseIdLocation_ = -1;
    int topVisibleHeightLocation_ = -1;
    int bottomVisibleHeightLocation_ = -1;
};
