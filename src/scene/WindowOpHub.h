#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <QVector3D>

#include "core/ViewStatePort.h"
#include "scene/ModelFileService.h"

class Model;

// The part of the window's view state that the tools and the feature layers
// share: the progress line, the mouse and model signals the view hands on,
// the current model and the link commands of progress texts. The window's
// view state (WindowOpPara) derives from it, adds the camera, and start-up
// installs it; until then an inert hub answers: progress is kept but shown
// nowhere, the camera never moves, and nobody sends the mouse signals.
class WindowOpHub : public ViewStatePort
{
    Q_OBJECT
    Q_PROPERTY(double progressVal READ getProgressVal NOTIFY progressVal_Notify)
    Q_PROPERTY(QString progressText READ getProgressText NOTIFY progressText_Notify)
    Q_PROPERTY(QString lastFileFolder READ lastFileFolder NOTIFY lastFileFolder_Notify)

public:
    // The installed hub, or the inert one.
    static WindowOpHub* getInstance();
    static void install(WindowOpHub* hub);
    // Or the maker of the implementation, called when the hub is first used.
    static void installMaker(WindowOpHub* (*maker)());

    WindowOpHub();
    ~WindowOpHub() override;

    // --- progress -----------------------------------------------------------
    float progressVal = 0.0f;
    QString progressText;
    // Hides the progress text once a "@@:delay:<ms>" instruction ran out.
    QTimer infoTimer;

    // --- models and files ---------------------------------------------------
    bool currentSelected = false;
    // The file last opened, and the folder the file dialogs start in.
    QString lastFilePath;
    QString lastFolder;

    double getProgressVal() const { return progressVal; }
    QString getProgressText() const { return progressText; }
    QString getUiMode() const { return uiMode; }

    Q_INVOKABLE void clearProgress();
    // Runs the link of a progress text ("@CMD:AUTOSCALE:<id>",
    // "@CMD:IMPORT_AS_INCH:<id>", "@CMD:SHOW_SLICER_OPTION"), then hides the text.
    Q_INVOKABLE bool execCMD(QString cmd);
    // Support editing on or off; the window also centres the model and
    // shows the whole height.
    Q_INVOKABLE virtual void setSupportMode(bool enable);
    // The model the panels show and the view centres on; the window also
    // moves the camera to it in support mode.
    virtual void setCurrentModel(bool selected, Model* model);
    // No model is current any more (its row went, the scene was cleared).
    void clearCurrentModel();
    // Both clipping planes back at the ends of the range: nothing of the scene cut.
    virtual void showFullHeight();
    // A model just loaded drops onto the plate from above.
    virtual void dropModelIn(Model* /*model*/) {}
    // Turns nothing: pans (and comes closer when far) until the scene point
    // is in the middle of the view.
    virtual void lookAt(const QVector3D& /*point*/) {}
    // Turns nothing, but pans and zooms so that the scene region of the
    // given size around centre sits in the middle of the view.
    virtual void frameRegion(const QVector3D& /*centre*/, float /*size*/) {}
    // The model is off the plate, for now or to be freed: nothing the window
    // draws, picks or edits goes on naming it. Render mutex held.
    virtual void forgetModel(const Model* model);

    // The file services go to ModelFileService.
    QString lastFileFolder() const override;
    void setLastFileFolder(const QString& path) override;
    Q_INVOKABLE void loadFile(QString file);
    Q_INVOKABLE void saveFile(QString file, MeshHandleDoneCallBack_pf pf, void* private_dat, bool verbose,
                              bool isBlock);
    Q_INVOKABLE void saveFile(QString file, MeshHandleDoneCallBack_pf pf, void* private_dat, bool verbose)
    {
        saveFile(file, pf, private_dat, verbose, false);
    }
    Q_INVOKABLE void saveFile(QString file, MeshHandleDoneCallBack_pf pf, void* private_dat)
    {
        saveFile(file, pf, private_dat, true, false);
    }
    Q_INVOKABLE void saveFile(QString file, MeshHandleDoneCallBack_pf pf) { saveFile(file, pf, nullptr, true, false); }
    Q_INVOKABLE void saveFile(QString file) { saveFile(file, nullptr, nullptr, true, false); }

public slots:
    void closeProgress();
    void setProgressValue(float value) override;
    void setDisappearProgressText(QString s, int ms);
    void setProgressText(QString s) override;
    void infoDispear();

signals:
    void progressVal_Notify();
    void progressText_Notify();
    void lastFileFolder_Notify();

    void mouseDoubleClick_Sig();
    void mouseLeftPress_Sig(Qt::MouseButton buttom, Qt::KeyboardModifiers modifier);
    void mouseLeftPressMove_Sig(Qt::MouseButtons buttom, Qt::KeyboardModifiers modifier);
    void mouseLeftReleaseMove_Sig();
    void mouseLeftRelease_Sig(Qt::MouseButton buttom, Qt::KeyboardModifiers modifier);
    void modelLoaded_Sig(Model* model);
    // An area selection changed the selected support points of the current
    // model (AreaSelectData). Sent from the render thread: connect queued.
    // Only the points seen are picked; "selTris_selMissPnts" adds those
    // hidden behind them.
    void supportPointsAreaSelected_Sig();
    void closeProgressSig();

private:
    // The render pass and the tools' handles draw at the current model
    // while the list, the view's clicks and link commands change it.
    void pointCurrentModelAt_(Model* model);
};
