#pragma once

#include <QRect>
#include <QString>

#include <memory>

class QQmlApplicationEngine;
class QQuickWindow;
class QSplashScreen;
class ReleaseNotesDecision;
class SlicerJobLayerSource;

// The program's start-up and shutdown around its event loop: everything
// between the application object and the first event, and the saves after
// the last. main runs it, and so do the tests that drive the whole program.
class ProgramStart
{
public:
    // Before the application object exists, so that every message of the
    // run, Qt's own included, reaches the log (held until start() can write it).
    static void installLog();

    ProgramStart();
    ~ProgramStart();

    // Steps 3 to 19 of start-up: wiring, view state, command line, graphics
    // quality, splash, QML types, services, font, language, the window and
    // the recovery offer. False when the window's QML produced no root object.
    bool start(int argc, char** argv, float devicePixelRatio);
    // After the event loop: running work is stopped, the settings and the
    // recent files are saved.
    void shutdown();

    QQmlApplicationEngine* engine() const { return engine_.get(); }
    // The main window; null before a successful start.
    QQuickWindow* window() const;

    static constexpr const char* kVersionText = "VOLMIRAX V1.9.5";
    // How long shutdown waits for the job thread to end its work.
    static constexpr int kJobStopTimeoutMs = 10000;

private:
    void wireProgram_();
    void logIdentity_() const;
    void storeScreenGeometry_() const;
    void showSplash_(double displayScale);
    void startServices_();
    void setApplicationFont_(double displayScale) const;
    void switchLanguage_();
    void applyThemePalette_() const;
    bool loadWindow_(double displayScale);
    void offerRecovery_() const;
    void stopRunningWork_() const;

    // The engine owns the window: both go with the start-up object, while
    // the application object is still there.
    std::unique_ptr<QQmlApplicationEngine> engine_;
    std::unique_ptr<QSplashScreen> splash_;
    std::unique_ptr<SlicerJobLayerSource> slicedLayers_;
    std::unique_ptr<ReleaseNotesDecision> releaseNotes_;
};
