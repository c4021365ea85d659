#include "support/SupportPart.h"

void SupportPart::setDirty(bool value)
{
    mesh.setElementsDirty(value);
    dirty = value;
}

const QVector<MeshElement*>& SupportPart::updateBuffers()
{
    bool rebuildAll = dirty;
    mesh.updateGLBuffers(rebuildAll);
    dirty = false;
    return mesh.elements;
}
