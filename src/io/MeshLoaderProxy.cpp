#include "io/MeshLoaderProxy.h"

#include "app/MyMessageDialog.h"
#include "formats/CWSMesh.h"
#include "formats/CxDlp.h"
#include "formats/GooDlpFormat.h"
#include "formats/LumorasMesh.h"
#include "formats/SLCMesh.h"
#include "formats/WowMesh.h"
#include "formats/ZelDlp.h"
#include "formats/ZipSlicerImage.h"
#include "io/CADFormatMesh.h"
#include "io/GcodeMesh.h"
#include "io/ObjMesh.h"
#include "io/PrjMesh.h"
#include "io/STLMesh.h"
#include "io/SvgxMesh.h"
#include "jobs/JobSequence.h"
#include "slicer/SlicerJob.h"

#include <QDebug>
#include <QFileInfo>

MeshLoaderProxy* MeshLoaderProxy::getInstance()
{
    static MeshLoaderProxy* instance = new MeshLoaderProxy();
    return instance;
}

MeshLoaderProxy::MeshLoaderProxy()
{
    mainSlicerJob = SlicerJob::getInstance();
    registerBuiltinLoaders_();
}

// Every built-in format is named here, which also keeps the linker from
// dropping any of them. The order decides overlapping suffixes.
void MeshLoaderProxy::registerBuiltinLoaders_()
{
    registerLoader(STLMesh::getInstance());
    registerLoader(PrjMesh::getInstance());
    registerLoader(ObjMesh::getInstance());
    registerLoader(ZelDlp::getInstance());
    registerLoader(ZipSlicerImage::getInstance());
    registerLoader(SLCMesh::getInstance());
    registerLoader(WowMesh::getInstance());
    registerLoader(CxDlp::getInstance());
    registerLoader(LumorasMesh::getInstance());
    registerLoader(SvgxMesh::getInstance());
    // Lists the zip suffixes too, but the zip loader comes first: only "cws" reaches it.
    registerLoader(CWSMesh::getInstance());
    registerLoader(GooDlpFormat::getInstance());
    registerLoader(GcodeMesh::getInstance());
    registerLoader(CADFormatMesh::getInstance());
}

void MeshLoaderProxy::registerLoader(MeshLoaderBase* loader)
{
    QMutexLocker lock(&registryMutex);
    if (!registry.contains(loader))
        registry.append(loader);
}

QVector<MeshLoaderBase*> MeshLoaderProxy::loaders() const
{
    QMutexLocker lock(&registryMutex);
    return registry;
}

MeshLoaderBase* MeshLoaderProxy::loaderForPath(const QString& path) const
{
    const QString lower = path.toLower();
    for (MeshLoaderBase* loader : loaders()) {
        for (const QString& suffix : loader->suffixList) {
            if (lower.endsWith('.' + suffix))
                return loader;
        }
    }
    return nullptr;
}

QString MeshLoaderProxy::suffixOf_(const QString& path)
{
    return QFileInfo(path).suffix().toLower();
}

int MeshLoaderProxy::load(const QString& path, MeshHandleDoneCallBack_pf callback, Model* target)
{
    MeshLoaderBase* loader = loaderForPath(path);
    if (!loader) {
        MyMessageDialog::getInstance()->showUnsupportedSuffix(suffixOf_(path));
        return MeshLoaderBase::errInvalid;
    }
    const QFileInfo info(path);
    if (!info.exists()) {
        loader->sendInfo(tr("File does not exist!"));
        return MeshLoaderBase::errOpen;
    }
    if (!info.isReadable()) {
        loader->sendInfo(tr("Unable to open file!"));
        return MeshLoaderBase::errWrite;
    }
    if (target)
        return loader->load(path, target);

    QMutexLocker lock(&MeshLoaderBase::requestMutex());
    loader->enqueueRequest(path, QStringLiteral("load"), callback, nullptr, path);
    qDebug() << "ready to load:" << path;
    JobSequence::getInstance()->addJob(loader);
    return 0;
}

int MeshLoaderProxy::save(const QString& path, MeshHandleDoneCallBack_pf callback, void* userData, bool report,
                          bool runNow)
{
    MeshLoaderBase* loader = loaderForPath(path);
    if (!loader) {
        MyMessageDialog::getInstance()->showUnsupportedSuffix(suffixOf_(path));
        return MeshLoaderBase::errOpen;
    }
    const QString mode = loader->holdsOpenedFile ? QStringLiteral("copy") : QStringLiteral("save");
    if (runNow) {
        loader->enqueueRequest(path, mode, callback, userData, path, report);
        loader->exec();
        return 0;
    }
    QMutexLocker lock(&MeshLoaderBase::requestMutex());
    loader->enqueueRequest(path, mode, callback, userData, path, report);
    JobSequence::getInstance()->addJob(loader);
    return 0;
}
