#pragma once

#include "io/MeshLoaderBase.h"

#include <QObject>
#include <QString>
#include <QVector>

#include <atomic>

class Model;
class SlicerJob;

// The registry of file formats: picks the loader by the path's suffix and
// queues the request on it, or runs it at once.
class MeshLoaderProxy : public QObject
{
    Q_OBJECT
public:
    // Created on first use, on the GUI thread.
    static MeshLoaderProxy* getInstance();

    // The first registered loader with a matching suffix; null for none.
    MeshLoaderBase* loaderForPath(const QString& path) const;
    // With a target model the load runs at once and returns the loader's
    // code; otherwise it is queued and 0 means queued.
    int load(const QString& path, MeshHandleDoneCallBack_pf callback, Model* target);
    int save(const QString& path, MeshHandleDoneCallBack_pf callback, void* userData, bool report, bool runNow);

    // Formats that come and go at run time (plug-ins) register here.
    void registerLoader(MeshLoaderBase* loader);
    QVector<MeshLoaderBase*> loaders() const;

    // A save runs on some loader; the slicer and the view hold back meanwhile.
    std::atomic<bool> saving{false};
    // The main slicing job, fetched here so that it is made on the GUI
    // thread; loaders reset its image flips after every request.
    SlicerJob* mainSlicerJob = nullptr;

private:
    MeshLoaderProxy();
    void registerBuiltinLoaders_();
    static QString suffixOf_(const QString& path);

    mutable QMutex registryMutex;
    QVector<MeshLoaderBase*> registry;
};
