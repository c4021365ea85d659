#pragma once

#include "plugin/PluginBase.h"

#include <QProcess>

class ConverterProcess;
#include <QStringList>

#include <atomic>
#include <functional>

// A plug-in that converts files by running its converter program as a child
// process: the converter gets the input and the output path, reports
// progress on standard output, and only its exit status counts.
class ExecutablePlugin : public PluginBase
{
    Q_OBJECT
    Q_PROPERTY(QString ExecPath MEMBER ExecPath CONSTANT)
    Q_PROPERTY(QString MiddleSuffix MEMBER MiddleSuffix CONSTANT)
    Q_PROPERTY(QStringList InputSuffix MEMBER InputSuffix CONSTANT)
    Q_PROPERTY(QStringList OutputSuffix MEMBER OutputSuffix CONSTANT)
    Q_PROPERTY(QStringList BindingDevice MEMBER BindingDevice CONSTANT)
    Q_PROPERTY(QStringList MachineSpecifyFormat MEMBER MachineSpecifyFormat CONSTANT)
public:
    using ProgressCallback = std::function<void(float, QString)>;
    // How long a converter asked to stop may take before it is killed.
    static constexpr int kTerminateGraceMs = 3000;

    ExecutablePlugin();
    ~ExecutablePlugin() override;

    bool canHandle(const QVariantList& modeAndPath) override;
    bool runCommand(const QString& command, QVariantList& arguments) override;
    virtual bool startLoad(QVariantList& arguments);
    virtual bool startSave(QVariantList& arguments);
    bool appendMiddleSuffix(QVariantList& arguments);

    void loadExecInfo(const QJsonObject& manifest);
    // Takes the folder, reads its manifest's plug-in and converter fields
    // and marks the plug-in valid; false when there is no readable manifest.
    [[nodiscard]] bool loadFolder(const QString& pluginFolder);
    // Reads the converter's path and accepts it only inside the plug-in's
    // folder (fullExecPath stays empty otherwise).
    void resolveExecPath(const QJsonObject& manifest);
    void clearExecInfo();
    // False when the manifest names a converter that is missing or lies
    // outside the plug-in's folder.
    bool execPathAcceptable() const { return ExecPath.isEmpty() || !fullExecPath.isEmpty(); }

    // Run numbers: each load or save gets the next; its end is reported
    // once, as endedRun.
    int lastRequestedRun() const { return requestedRun.load(); }
    int endedRun = 0;

    QString ExecPath;
    QString MiddleSuffix;
    QStringList InputSuffix;
    QStringList OutputSuffix;
    QStringList BindingDevice;
    QStringList MachineSpecifyFormat;
    ConverterProcess* process = nullptr;
    ProgressCallback processCallback;
    QString fullExecPath;

signals:
    void addSuffixSig(QStringList inputSuffix, QStringList outputSuffix);
    void delSuffixSig(QStringList inputSuffix, QStringList outputSuffix);
    void startProcessSig(QVariantList paraList, int run);
    void processFinishNotifyOutSideSig(void* thisPtr, int exitCode, QProcess::ExitStatus exitStatus);

public slots:
    void deRun() override;
    void processMessageParse();
    void processFinishSlot(int exitCode, QProcess::ExitStatus exitStatus);

private slots:
    void processStart(QVariantList arguments, int run);

private:
    void reportEnd_(int exitCode, QProcess::ExitStatus exitStatus);
    void stopProcess_();

    std::atomic<int> requestedRun{0};
    int activeRun = 0;
    int cancelledRun = 0;
};
