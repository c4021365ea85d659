#pragma once

#include <QString>

// The screenshot and recording service as the file dialogs hand it the
// chosen file. The service (ScreenShot) implements it and is installed at
// start-up; until then nothing is saved. GUI thread.
class ScreenCapturePort
{
public:
    static ScreenCapturePort* instance();
    static void install(ScreenCapturePort* port);
    // Or the maker of the implementation, called when the port is first used.
    static void installMaker(ScreenCapturePort* (*maker)());

    virtual ~ScreenCapturePort();

    // Saves the selected part of the last screenshot; false when it could
    // not be written.
    [[nodiscard]] virtual bool save(QString fileName);
    // Writes the last recording as an animated GIF (on the job thread).
    virtual void saveGifAnimation(QString fileName);
};
