#pragma once

#include "plugin/WaitForPluginProcess.h"

#include <QList>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>

// The older converter runner: reads plug-in folders with a "plugin.json" of
// its own, offers their suffixes for the current printer, adds their
// printers to the catalogue, and runs one converter at a time with an input
// and an output path. The converter writes to a scratch name beside the
// output; the output is put in place only after the run succeeded.
class PluginSet : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool pluginUiVisible MEMBER pluginUiVisible NOTIFY pluginUiVisible_Notify)
public:
    struct PluginRecord
    {
        QString folder;
        QString name;
        QString vender;
        QString execPath; // canonical, inside folder; empty when none is named
        QString type;     // "input", "outputMesh", "outputSlicer" or "device"
        QStringList inputSuffix;
        QStringList outputSuffix;
        QStringList bindingDevice;
        QString description;
        QString author;
        QString email;
        QString detail;
        QString requireVersion;
        bool versionSatisfied = false;
        QStringList machineSpecificFormat;
        bool bidirectionalConversion = false;
    };

    explicit PluginSet(QObject* parent = nullptr);
    ~PluginSet() override;

    // Reads one plug-in folder; false (and logged) when it cannot be run.
    [[nodiscard]] static bool readRecord(const QString& folder, PluginRecord* record);
    static bool bindingMatches(const QStringList& patterns, const QString& machineType);

    // Chooses the converter for a run: "input" converts inputPath (a file of
    // an input record's suffix) into outputPath for opening; "output"
    // converts the program's intermediate inputPath into outputPath (a suffix
    // of an output record). False when no record of the current printer fits.
    bool prepareRun(const QString& execType, const QString& inputPath, const QString& outputPath);
    // From the start of a run until its end was handled.
    bool isRunning() const { return processRunning->load(); }

    QList<PluginRecord> records;
    QString machineType;
    QStringList inputFilters;
    QStringList meshOutputFilters;
    QStringList slicerOutputFilters;
    QString execType;
    QString inputPath;
    QString outputPath;
    QString errorText;
    bool pluginUiVisible = false;

signals:
    void pluginUiVisible_Notify();
    void startProgress_Notify();

public slots:
    void startProcessSlot();
    void changeMachineSlot();
    void readLineSlot();
    void processFinishedSlot(int exitCode, QProcess::ExitStatus exitStatus);
    void killProcessSlot();

private slots:
    void processErrorSlot_(QProcess::ProcessError error);

private:
    void scanFolder_(const QString& root);
    void addDevicesToCatalogue_();
    static void addSuffixes_(QStringList& filters, const QStringList& suffixes, const QString& label);
    const PluginRecord* recordFor_(const QString& type, const QString& path) const;
    bool putOutputInPlace_(bool converterSucceeded);
    void removeIntermediate_();
    void endRun_(bool succeeded, const QString& failureText);

    QProcess process;
    QString execPath;
    QString scratchOutput;
    WaitForPluginProcess::RunningFlag processRunning = std::make_shared<std::atomic<bool>>(false);
};
