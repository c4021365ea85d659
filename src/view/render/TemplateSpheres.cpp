/*
 * Loads two sphere meshes through the mesh loader into file-level pointers, which the two
 * accessors hand out without loading anything themselves. Until loadTemplateSpheres has run, or
 * where a file did not load, an accessor returns null.
 */
#include "view/render/TemplateSpheres.h"

#include "core/Model.h"
#include "io/MeshLoaderProxy.h"
#include "settings/ConfigSet.h"
#include "view/ViewLog.h"

namespace {

Model* highPrecision = nullptr;
Model* coarse = nullptr;

Model* loadSphere(const QString& fileName)
{
    const QString path = ConfigSet::getInstance()->getPath(11, fileName);
    auto* sphere = new Model(QString());
    // A negative result or a mesh without triangles counts as a failure. The model is deleted
    // here, so the caller gets either a filled sphere or null.
    if (MeshLoaderProxy::getInstance()->load(path, sphere) < 0 || sphere->_m_mesh.triangleCount() == 0) {
        qCWarning(viewLog) << "template sphere not loaded:" << path;
        delete sphere;
        return nullptr;
    }
    sphere->_m_mesh.finishBuilding();
    sphere->updateBoundingBox();
    // Balls take the selected look of the model renderer.
    sphere->_m_selected = true;
    return sphere;
}

} // namespace

Model* templateSpheres::highPrecisionSphere()
{
    return highPrecision;
}

Model* templateSpheres::supportSphere()
{
    return coarse;
}

void loadTemplateSpheres()
{
    if (highPrecision)
        return;
    highPrecision = loadSphere(QStringLiteral("high_precision_sphere.stl"));
    coarse = loadSphere(QStringLiteral("SUPPORT_sphere.stl"));
}
