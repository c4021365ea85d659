/*
 * Fills suffixList with CAD suffixes and answers a load or save of such a path with an error code,
 * after posting a message that names the suffix to the GUI thread; no file is opened here.
 */
#include "io/CADFormatMesh.h"

#include "io/IoLog.h"
#include "io/MeshLoaderProxy.h"
#include "settings/MessagePort.h"
#include "jobs/GuiThreadCall.h"


CADFormatMesh* CADFormatMesh::getInstance()
{
    static CADFormatMesh* instance = new CADFormatMesh();
    return instance;
}

CADFormatMesh::CADFormatMesh()
{
    suffixList = QStringList{"3ds", "3mf", "sat", "sab", "dae", "dxf", "fbx", "ifc", "igs", "iges", "jt", "x_t",
                             "x_b", "xmt_txt", "xmt_bin", "xmp_txt", "xmp_bin", "3dm", "stp", "step", "wrl", "x3d",
                             "glb", "gltf"};
}

int CADFormatMesh::load(const QString& path, Model* target)
{
    Q_UNUSED(target);
    qCDebug(ioLog) << "CADFormatMesh::load";
    refuse_(path);
    qCDebug(ioLog) << "CADFormatMesh::load end";
    return errInvalid;
}

int CADFormatMesh::save(const QString& path)
{
    qCDebug(ioLog) << "CADFormatMesh::save";
    refuse_(path);
    qCDebug(ioLog) << "CADFormatMesh::save end";
    return errWrite;
}

void CADFormatMesh::refuse_(const QString& path)
{
    cancelRequested = false;
    // Worked out here and captured by value, because the posted lambda may run after the path's
    // owner has gone.
    const QString suffix = MeshLoaderProxy::formatSuffix(path);
    postToGuiThread([suffix] { MessagePort::instance()->showUnsupportedSuffix(suffix); });
}
