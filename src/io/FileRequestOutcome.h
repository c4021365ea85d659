#pragma once

#include <QMetaType>
#include <QString>

class Model;

// What one finished load, save or copy request came to. The loader hands it
// to whoever asked (a value, so the loader may take its next request at
// once); the asker matches it by the ticket the registry gave the request.
struct FileRequestOutcome
{
    enum class Kind { Load, Save, Copy };

    quint64 ticket = 0;
    Kind kind = Kind::Load;
    QString path;
    // 0 or positive is success; a negative code's text is in errorText.
    int resultCode = 0;
    QString errorText;
    // A cancelled write may end with success: this tells.
    bool cancelled = false;
    // Whether the asker wanted the outcome shown to the user.
    bool report = true;
    // A load: the new model, the receiver's from now on (null for none).
    Model* model = nullptr;
    // A load: the file is a slice file; model is its 3D preview.
    bool openedSliceFile = false;
    // A load: more loads were waiting in the queue when this one ended.
    bool moreLoadsWaiting = false;
    // Set by the service that took the request, for its caller's completion.
    void* callerData = nullptr;

    bool succeeded() const { return !cancelled && resultCode >= 0 && errorText.isEmpty(); }
};

Q_DECLARE_METATYPE(FileRequestOutcome)

// The completion a caller of the window's save hands in: it gets the outcome
// on the GUI thread.
using MeshHandleDoneCallBack_pf = void (*)(const FileRequestOutcome& outcome);
