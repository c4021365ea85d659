#pragma once

#include <QString>

#include <atomic>
#include <functional>

// Turns a written SLC file into a ".qdt" file with the contourpack library.
// The library is loaded for each conversion from the program's own folder
// (never from the search path) and unloaded afterwards. The conversion runs
// on a pool thread while the calling thread polls its progress and passes
// on a cancel request.
class QdtConverter
{
public:
    struct Request
    {
        QString srcFile;
        QString dstPath;
        QString fileName;
        // Edge of the library's coordinate window (mm).
        int ylength = 8000;
        // Layer height in micrometres.
        int thicknessUm = 0;
        int layers = 0;
        int rotate = 0;
    };

    static constexpr int success = 200;
    static constexpr int cancelAccepted = 220;
    // Not a library code: the library or one of its exports is missing.
    static constexpr int libraryMissing = -1;

    using Progress = std::function<void(float)>;
    // Shows a message to the user; called from the conversion's thread.
    using MessageSink = std::function<void(const QString& title, const QString& text)>;

    // The SLC data of target is written to target + ".tmp" first.
    static Request requestFor(const QString& target, double layerHeightMm, int layers, const QString& projectType);
    // The user's text for a library result code (translated).
    static QString messageFor(int code);

    // Where the library is loaded from: next to the program unless a test
    // set another absolute path.
    static QString libraryPath();
    static void setLibraryPath(const QString& path);
    // The default sink queues the message box to the GUI thread.
    static void setMessageSink(MessageSink sink);
    static void showMessage(const QString& title, const QString& text);

    // The library's result code, or libraryMissing (errorText says why).
    // A failing code is shown through the message sink; a conversion ended
    // by a cancel request shows nothing. The target is written by the
    // library only on success, so an older file under it stays otherwise.
    int convert(const Request& request, const std::atomic<bool>* cancelFlag, const Progress& progress);
    QString errorText() const { return error_; }

private:
    QString error_;
};
