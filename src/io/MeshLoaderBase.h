#pragma once

#include "io/FileRequestOutcome.h"
#include "jobs/Job.h"

#include <QList>
#include <QRecursiveMutex>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVector>

#include <atomic>
#include <climits>

class Model;
class QMatrix4x4;

// One file format: reads and writes files of its suffixes. Every format is a
// process-wide singleton registered with MeshLoaderProxy and runs as a Job,
// one queued request per run, and hands what the request came to back to the
// registry as a FileRequestOutcome. Slice-file readers also answer the layer
// preview's questions once they called enterPreview.
class MeshLoaderBase : public Job
{
    Q_OBJECT
public:
    // Result codes of load, save and copy; 0 or positive is success.
    static constexpr int errOpen = -1;
    static constexpr int errWrite = -2;
    static constexpr int errInvalid = -3;
    static constexpr int errDirectory = -4;
    // A failure that carries its own message in errorText, shown as it
    // stands: empty when there is nothing to say, as after a cancelled read.
    static constexpr int errOwnMessage = INT_MIN;

    MeshLoaderBase();

    // Runs the oldest queued request.
    void exec() override;

    virtual void paintPreviewImage(float height, int& layer);
    virtual void paintPreviewImageNr(int layer);
    virtual void paintPreviewLayerCnt(int& count);
    virtual void paintPreviewGetIndexHeight(int index, float& height);
    virtual void paintPreviewGetHeightIndex(float height, int& index);
    // target: the model to fill, or null to create a new one.
    [[nodiscard]] virtual int load(const QString& path, Model* target);
    [[nodiscard]] virtual int save(const QString& path);
    [[nodiscard]] virtual int copy(const QString& path);

    // May be called from any thread. The outcome carries the ticket.
    void enqueueRequest(const QString& path, const QString& mode, quint64 ticket = 0, bool report = true);
    int pendingRequestCount() const;
    void dropPendingRequests();

    void sendInfo(const QString& text);
    // Routes the preview's questions to this loader (called by a slice-file
    // reader after a successful read) and drops every queued loader request.
    void enterPreview(bool imageLayers);

    // Writers call this at the start of a save: the current printer's
    // display correction, set up on the main slicing job, or null when the
    // printer has none. Each thread has its own matrix, valid until its next call.
    static QMatrix4x4* getDisplayCorrectMatrix();

    // Whether loads wait in the job queue (the running one not counted).
    static bool loadsWaiting();

    static quint32 versionFromString(const QString& text);
    static QString versionToString(quint32 version);
    // The user-visible text of a negative result code; empty for
    // errOwnMessage, whose text is the loader's own.
    static QString resultText(int code);
    // The report of a finished write, with a link that opens its folder.
    static QString writtenText(const QString& path);

    // Held while a request is queued together with its job, and while queued
    // loader jobs are removed with their requests, so the two never part.
    static QRecursiveMutex& requestMutex();

    // Set by slice readers that can show only part of a file.
    static std::atomic<bool> tooLargeFlag;

    QStringList suffixList;
    // What a load that succeeded left out of the file (set by the load):
    // shown to the user once the load is done.
    QString loadNote;
    std::atomic<bool> holdsOpenedFile{false};
    int resultCode = 0;

protected:
    // A load refused because the file holds text where a number belongs;
    // why names the field and what it held. Gives errOwnMessage.
    int refuseNumber(const QString& why);

public slots:
    virtual void getLayerImageDataSlot(int layer, QVector<unsigned char>& data);
    virtual void getLayerImageSizeSlot(QSize& size);

private:
    struct Request
    {
        QString path;
        QString mode;
        quint64 ticket = 0;
        // Per request, so a quiet save does not silence a queued load.
        bool report = true;
    };

    bool takeRequest_(Request* out);
    void runRequest_(const Request& request);
    void runMode_(const Request& request);
    void reportOutcome_(const Request& request);
    FileRequestOutcome outcomeOf_(const Request& request);
    void connectPreviewQuestions_();

    QList<Request> requests;
};
