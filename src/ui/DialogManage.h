#pragma once

#include <QObject>
#include <QString>

#include "ui/DialogManageFlags.h"

// Open or closed state of the tool dialogs and side pages over the main
// window, the cut tool's line and plane, the about text, and the apply
// actions through which the dialogs post their model operations. The facade
// computes nothing itself: an apply action formats the dialog's values into
// the operation's text and hands it to ToolsProxy. One per process, GUI
// thread only; a flag set from another thread must be handed over first.
// The flags and their QML properties come from DialogManage.table; this
// class adds the about text, which is made when first read.
class DialogManage : public DialogManageFlags
{
    Q_OBJECT
public:
    static DialogManage* getInstance();

    // Made when first read: it names the graphics adapters, which asks the
    // driver, and the window need not wait for that at start-up.
    QString getAboutVexilProInfo() const override;
    void setAboutVexilProInfo(const QString& value) override;

    // --- the cut tool and the hand-drawn symmetry line ----------------------
    // Stores the line drawn over the view (view pixels) and whether one is
    // drawn; while the cut state is "symmetricalSupport" the line becomes the
    // hand-drawn symmetry line of the symmetric supports.
    Q_INVOKABLE void setCutLineCoordinate(int x1, int y1, int x2, int y2);
    // What the drawn line is for: "cut", "symmetricalSupport" or other.
    Q_INVOKABLE void setCurrentCutState(QString state);
    Q_INVOKABLE QString getCurrentCutState() const;
    Q_INVOKABLE void setCutFace(int axial, float value);
    float getCutFaceAxis() const override { return cutFaceAxis; }
    float getCutFaceValue() const override { return cutFaceValue; }

    // --- apply actions of the dialogs ---------------------------------------
    Q_INVOKABLE void applyCutLine();
    Q_INVOKABLE void applySimplifyMesh(float precision);
    Q_INVOKABLE void applyRefineMesh(float precision);
    Q_INVOKABLE void applySmoothMesh(float precision);
    Q_INVOKABLE void applyExtractMesh(float depth, bool keepOriginalModel, bool keepPosition);
    // Marks the colliding models among those chosen in the collision list.
    Q_INVOKABLE void applyCollisionDetect();
    // The index is not used: there is one automatic orientation.
    Q_INVOKABLE void applyAutoOrientation(int idx_);
    Q_INVOKABLE void applyDetectSuspend();
    Q_INVOKABLE void applyCompleteSupports();
    // Draws and saves the LCD mask picture of the current printer.
    Q_INVOKABLE void applyGenMaskImage();

    mutable QString aboutVexilProInfo;
    mutable bool aboutVexilProInfoMade_ = false;

    // The line drawn over the view, in view pixels.
    int cutLineX1 = 0;
    int cutLineY1 = 0;
    int cutLineX2 = 0;
    int cutLineY2 = 0;
    QString cutState;
    float cutFaceAxis = 0.0f;
    float cutFaceValue = 0.0f;

private:
    DialogManage();

    QString buildAboutText_() const;
    void postSymmetryLine_();
};
