#pragma once

#include "io/MeshLoaderBase.h"

#include <QMap>
#include <QMutex>
#include <QProcess>

#include <atomic>

class PluginBase;

// The loader of every suffix an installed converter plug-in loads or saves.
// A save writes the slicing result as a middle file with the program's own
// writer and has the converter turn it into the target; a load has the
// converter turn the file into a middle file and reads that. Runs on the
// job thread; the converter runs on the GUI thread and reports its end here.
class PluginSlicerDeal : public MeshLoaderBase
{
    Q_OBJECT
public:
    struct PluginRunState
    {
        int exitStatus = 0; // 0 normal exit, 1 crash
        int exitCode = 0;
        bool done = false;
        int run = 0;
        // Stopped because it ran past the time-out.
        bool timedOut = false;
    };

    static PluginSlicerDeal* getInstance();
    ~PluginSlicerDeal() override;

    [[nodiscard]] int load(const QString& source, Model* model) override;
    [[nodiscard]] int save(const QString& target) override;

    using Job::setProgress;
    void setProgress(float value, QString text);

    // How long a converter may run before it is stopped and the save or load
    // fails.
    std::atomic<int> converterTimeoutMs{10 * 60 * 1000};

    QString loadedMiddleFile;

    // A save or load through a plug-in is running: the registry must not
    // lose that plug-in meanwhile.
    static bool isConverting() { return converting.load(); }

public slots:
    void appendSuffixSlot(QStringList inputSuffix, QStringList outputSuffix);
    void removeSuffixSlot(QStringList inputSuffix, QStringList outputSuffix);
    void cancel() override;
    void updateThreadIsNotRun(void* pluginPtr, int exitCode, QProcess::ExitStatus exitStatus);
    void onUiModeChanged();

private slots:
    // The view is watched once a load left a middle file to clean up.
    void watchUiMode_();

private:
    PluginSlicerDeal();
    // Starts the command and waits for the converter's end; false when the
    // command was refused.
    bool runAndWait_(int command, QVariantList& arguments, PluginBase* plugin, PluginRunState* end);
    // Why a converter that did not exit of itself ended; empty after a cancel.
    QString stoppedText_(const PluginRunState& end) const;
    PluginRunState stateOf_(PluginBase* plugin);
    bool ownsSuffix_(const QString& path) const;
    int fail_(const QString& text);
    void removeLoadedMiddleFile_();
    static QString middleNameIn_(const QString& folder, const QString& named);

    QMap<void*, PluginRunState> runStates;
    QMutex runStateMutex;
    std::atomic<MeshLoaderBase*> middleLoader{nullptr};
    static std::atomic<bool> converting;
};
