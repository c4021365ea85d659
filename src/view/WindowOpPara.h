#pragma once

#include <QHash>
#include <QObject>
#include <QRect>
#include <QString>
#include <QTimer>

#include "core/ViewStatePort.h"

class MeshLoaderBase;
class Model;

// Process-wide state of the 3D view and the main window: camera matrices,
// display scale, mode flags and the model the view works on (shared with the
// lower layers through ViewStatePort), progress and the file services.
// Created on first use on the GUI thread.
class WindowOpPara : public ViewStatePort
{
    Q_OBJECT
public:
    static WindowOpPara* getInstance();

    float progressVal = 0.0f;
    QString progressText;
    // Hides the progress text once a "@@:delay:<ms>" instruction ran out.
    QTimer infoTimer;

    // The file last opened, and the folder the file dialogs start in.
    QString lastFilePath;
    QString lastFolder;
    QString lastFileFolder() const override;
    void setLastFileFolder(const QString& path) override;

    // Geometry of the primary screen, stored by start-up.
    QRect screenGeometry;
    // When selected and a model is given, that model becomes the current one
    // ("@selectModel" is recorded); the transform panels are refreshed either way.
    void setCurrentModel(bool selected, Model* model);
    // Runs the "@CMD:" command of a message link and clears the progress
    // text; "@CMD:AUTOSCALE:<model id>" scales to fit. Always false.
    Q_INVOKABLE bool execCMD(QString cmd);

    Q_INVOKABLE void loadFile(QString file) override;
    void saveFile(QString file, void (*pf)(MeshLoaderBase*), void* private_dat = nullptr,
                  bool verbose = true, bool isBlock = false) override;
    Q_INVOKABLE void saveFile(QString file) { saveFile(file, nullptr, nullptr, true, false); }
    // Completion of a queued model load (job thread): the new model joins the scene.
    static void modelLoadDoneCallback(MeshLoaderBase* loader);

public slots:
    void setProgressValue(float value) override;
    void setProgressText(QString text) override;
    // Shows the text on the progress line and clears it after ms milliseconds.
    void setDisappearProgressText(QString text, int ms);
    void infoDispear();

    void importMachineConfig(QString path, const QHash<QString, int>* keyFilter, QString mode) override;

signals:
    void progressVal_Notify();
    void progressText_Notify();
    void lastFileFolder_Notify();
    void modelLoaded_Sig(Model* model);

private:
    WindowOpPara();
};
