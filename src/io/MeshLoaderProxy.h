#pragma once

#include "io/MeshLoaderBase.h"
#include "slicer/SavingStatePort.h"

#include <QObject>
#include <QString>
#include <QVector>

#include <atomic>

class Model;
class SlicerJob;

// The registry of file formats: picks the loader by the path's suffix and
// queues the request on it, or runs it at once.
class MeshLoaderProxy : public QObject, public SavingStatePort
{
    Q_OBJECT
public:
    // Created on first use, on the GUI thread.
    static MeshLoaderProxy* getInstance();

    // The first registered loader with a matching suffix; null for none.
    MeshLoaderBase* loaderForPath(const QString& path) const;
    // The path with the white space that ends it left out, which is what
    // names the format: some tools save "part.stl ". The file itself is still
    // opened by its real name.
    static QString formatName(const QString& path);
    // The lower-case suffix of formatName.
    static QString formatSuffix(const QString& path);
    // With a target model the load runs at once and returns the loader's
    // code; otherwise it is queued, 0 means queued, and requestFinished
    // brings its outcome with the ticket.
    [[nodiscard]] int load(const QString& path, Model* target, quint64 ticket = 0);
    // runNow saves on the calling thread, which gets the outcome before the
    // call returns.
    [[nodiscard]] int save(const QString& path, bool report, bool runNow, quint64 ticket = 0);
    // A number no other request of this process has, for matching outcomes.
    quint64 newTicket();

    // Called by the loader that ran the request, on its thread.
    void announceFinished(const FileRequestOutcome& outcome);

    // The table of built-in formats, which start-up names (the formats lie in
    // layers above this one): the registry hands itself to it when it is
    // made, or at once when it exists already.
    using FormatTable = void (*)(MeshLoaderProxy* registry);
    static void installBuiltinFormats(FormatTable table);

    // Formats that come and go at run time (plug-ins) register here too.
    void registerLoader(MeshLoaderBase* loader);
    QVector<MeshLoaderBase*> loaders() const;
    // True while the preview shows a file a loader opened (a slice file's
    // layers), not the plate's own slice.
    bool previewsOpenedFile() const;

    // The main slicing job, fetched here so that it is made on the GUI
    // thread; loaders reset its image flips after every request.
    SlicerJob* mainSlicerJob = nullptr;

signals:
    // Every queued or immediate request of every loader ends here; the
    // askers pick theirs by ticket. Sent on the thread the request ran on.
    void requestFinished(const FileRequestOutcome& outcome);

private:
    MeshLoaderProxy();
    // Tells the user why a path has no format that reads or writes it.
    static void refuseUnknownFormat_(const QString& path);

    std::atomic<quint64> lastTicket{0};
    mutable QMutex registryMutex;
    QVector<MeshLoaderBase*> registry;
};
