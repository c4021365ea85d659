#pragma once

#include <QObject>
#include <QString>

#include "slicer/ToolDialogsPort.h"

// Open or closed state of the tool dialogs and side pages over the main
// window, the cut tool's line and plane, the about text, and the apply
// actions through which the dialogs post their model operations. The facade
// computes nothing itself: an apply action formats the dialog's values into
// the operation's text and hands it to ToolsProxy. One per process, GUI
// thread only; a flag set from another thread must be handed over first.
class DialogManage : public QObject, public ToolDialogsPort
{
    Q_OBJECT
    // Every write stores the value and notifies, also when it is unchanged.
    Q_PROPERTY(bool maskSettingDialogVisible READ getMaskSettingDialogVisible WRITE setMaskSettingDialogVisible
               NOTIFY maskSettingDialogVisible_Notify)
    Q_PROPERTY(bool printTimeSettingDialogVisible READ getPrintTimeSettingDialogVisible
               WRITE setPrintTimeSettingDialogVisible NOTIFY printTimeSettingDialogVisible_Notify)
    Q_PROPERTY(bool suspendedSupportDialogVisible READ getSuspendedSupportDialogVisible
               WRITE setSuspendedSupportDialogVisible NOTIFY suspendedSupportDialogVisible_Notify)
    Q_PROPERTY(bool softwareMaskSwitch READ getSoftwareMaskSwitch WRITE setSoftwareMaskSwitch
               NOTIFY softwareMaskSwitch_Notify)
    Q_PROPERTY(bool islandInfoDialogVisible READ getIslandInfoDialogVisible WRITE setIslandInfoDialogVisible
               NOTIFY islandInfoDialogVisible_Notify)
    Q_PROPERTY(bool inspectionOfUnsupportedAreaPageVisible READ getInspectionOfUnsupportedAreaPageVisible
               WRITE setInspectionOfUnsupportedAreaPageVisible NOTIFY inspectionOfUnsupportedAreaPageVisible_Notify)
    Q_PROPERTY(bool lastOpenedDialogVisible READ getLastOpenedDialogVisible WRITE setLastOpenedDialogVisible
               NOTIFY lastOpenedDialogVisible_Notify)
    Q_PROPERTY(bool dialogCopyVisible READ getDialogCopyVisible WRITE setDialogCopyVisible
               NOTIFY dialogCopyVisible_Notify)
    Q_PROPERTY(bool dialogBooleanVisible READ getDialogBooleanVisible WRITE setDialogBooleanVisible
               NOTIFY dialogBooleanVisible_Notify)
    Q_PROPERTY(bool dialogCutVisible READ getDialogCutVisible WRITE setDialogCutVisible
               NOTIFY dialogCutVisible_Notify)
    Q_PROPERTY(bool bCutReady READ getBCutReady WRITE setBCutReady NOTIFY bCutReady_Notify)
    Q_PROPERTY(bool dialogAddMachineVisible READ getDialogAddMachineVisible WRITE setDialogAddMachineVisible
               NOTIFY dialogAddMachineVisible_Notify)
    Q_PROPERTY(bool dialogProfileSettingVisible READ getDialogProfileSettingVisible
               WRITE setDialogProfileSettingVisible NOTIFY dialogProfileSettingVisible_Notify)
    Q_PROPERTY(int dialogProfileCurrentIndex READ getDialogProfileCurrentIndex WRITE setDialogProfileCurrentIndex
               NOTIFY dialogProfileCurrentIndex_Notify)
    Q_PROPERTY(bool dialogHollowProVisible READ getDialogHollowProVisible WRITE setDialogHollowProVisible
               NOTIFY dialogHollowProVisible_Notify)
    Q_PROPERTY(bool dialogDigHoleProVisible READ getDialogDigHoleProVisible WRITE setDialogDigHoleProVisible
               NOTIFY dialogDigHoleProVisible_Notify)
    Q_PROPERTY(bool dialogAutoLayoutProVisible READ getDialogAutoLayoutProVisible
               WRITE setDialogAutoLayoutProVisible NOTIFY dialogAutoLayoutProVisible_Notify)
    Q_PROPERTY(bool dialogEditMeshProVisible READ getDialogEditMeshProVisible WRITE setDialogEditMeshProVisible
               NOTIFY dialogEditMeshProVisible_Notify)
    Q_PROPERTY(bool dialogSurfaceBlurVisible READ getDialogSurfaceBlurVisible WRITE setDialogSurfaceBlurVisible
               NOTIFY dialogSurfaceBlurVisible_Notify)
    Q_PROPERTY(bool dialogAutoOrientationVisible READ getDialogAutoOrientationVisible
               WRITE setDialogAutoOrientationVisible NOTIFY dialogAutoOrientationVisible_Notify)
    Q_PROPERTY(bool dialogScreenShotVisible READ getDialogScreenShotVisible WRITE setDialogScreenShotVisible
               NOTIFY dialogScreenShotVisible_Notify)
    Q_PROPERTY(bool dialogMultiProfileSliceVisible READ getDialogMultiProfileSliceVisible
               WRITE setDialogMultiProfileSliceVisible NOTIFY dialogMultiProfileSliceVisible_Notify)
    Q_PROPERTY(bool dialogRepairProVisible READ getDialogRepairProVisible WRITE setDialogRepairProVisible
               NOTIFY dialogRepairProVisible_Notify)
    Q_PROPERTY(bool dialogCutLineProVisible READ getDialogCutLineProVisible WRITE setDialogCutLineProVisible
               NOTIFY dialogCutLineProVisible_Notify)
    Q_PROPERTY(bool dialogSymmetricalSupportVisible READ getDialogSymmetricalSupportVisible
               WRITE setDialogSymmetricalSupportVisible NOTIFY dialogSymmetricalSupportVisible_Notify)
    Q_PROPERTY(bool dialogSuspendDetectVisible READ getDialogSuspendDetectVisible
               WRITE setDialogSuspendDetectVisible NOTIFY dialogSuspendDetectVisible_Notify)
    Q_PROPERTY(bool dialogCollisionDetectVisible READ getDialogCollisionDetectVisible
               WRITE setDialogCollisionDetectVisible NOTIFY dialogCollisionDetectVisible_Notify)
    Q_PROPERTY(bool dialogAboutVexilProVisible READ getDialogAboutVexilProVisible
               WRITE setDialogAboutVexilProVisible NOTIFY dialogAboutVexilProVisible_Notify)
    Q_PROPERTY(bool dialogAddTagVisible READ getDialogAddTagVisible WRITE setDialogAddTagVisible
               NOTIFY dialogAddTagVisible_Notify)
    Q_PROPERTY(bool addTagConvexFlag READ getAddTagConvexFlag WRITE setAddTagConvexFlag
               NOTIFY addTagConvexFlag_Notify)
    Q_PROPERTY(QString aboutVexilProInfo READ getAboutVexilProInfo WRITE setAboutVexilProInfo
               NOTIFY aboutVexilProInfo_Notify)
    Q_PROPERTY(bool dialogTechnicalSupportVisible READ getDialogTechnicalSupportVisible
               WRITE setDialogTechnicalSupportVisible NOTIFY dialogTechnicalSupportVisible_Notify)
    Q_PROPERTY(bool dialogShortCutVisible READ getDialogShortCutVisible WRITE setDialogShortCutVisible
               NOTIFY dialogShortCutVisible_Notify)
    Q_PROPERTY(bool dialogSettingProVisible READ getDialogSettingProVisible WRITE setDialogSettingProVisible
               NOTIFY dialogSettingProVisible_Notify)
    Q_PROPERTY(bool dialogSplitModelVisible READ getDialogSplitModelVisible WRITE setDialogSplitModelVisible
               NOTIFY dialogSplitModelVisible_Notify)
    Q_PROPERTY(bool dialogSlicerOptionVisible READ getDialogSlicerOptionVisible WRITE setDialogSlicerOptionVisible
               NOTIFY dialogSlicerOptionVisible_Notify)
    Q_PROPERTY(bool dialogVisibilityOptionVisible READ getDialogVisibilityOptionVisible
               WRITE setDialogVisibilityOptionVisible NOTIFY dialogVisibilityOptionVisible_Notify)
    Q_PROPERTY(bool dialogSupportShortcutHelpVisible READ getDialogSupportShortcutHelpVisible
               WRITE setDialogSupportShortcutHelpVisible NOTIFY dialogSupportShortcutHelpVisible_Notify)
    Q_PROPERTY(bool dialogAdvancedSupportVisible READ getDialogAdvancedSupportVisible
               WRITE setDialogAdvancedSupportVisible NOTIFY dialogAdvancedSupportVisible_Notify)
    Q_PROPERTY(bool dialogShortcutVisible READ getDialogShortcutVisible WRITE setDialogShortcutVisible
               NOTIFY dialogShortcutVisible_Notify)
    Q_PROPERTY(bool dialogEditPoVisible READ getDialogEditPoVisible WRITE setDialogEditPoVisible
               NOTIFY dialogEditPoVisible_Notify)
    Q_PROPERTY(bool dialogDighodeState READ getDialogDighodeState WRITE setDialogDighodeState
               NOTIFY dialogDighodeState_Notify)
    Q_PROPERTY(bool dialogModelDamageVisible READ getDialogModelDamageVisible WRITE setDialogModelDamageVisible
               NOTIFY dialogModelDamageVisible_Notify)
    Q_PROPERTY(bool dialogTriangleJointVisible READ getDialogTriangleJointVisible
               WRITE setDialogTriangleJointVisible NOTIFY dialogTriangleJointVisible_Notify)
    Q_PROPERTY(bool dialogDeleteSharpTrianglesVisible READ getDialogDeleteSharpTrianglesVisible
               WRITE setDialogDeleteSharpTrianglesVisible NOTIFY dialogDeleteSharpTrianglesVisible_Notify)
    Q_PROPERTY(bool booleanSelectModelMode READ getBooleanSelectModelMode WRITE setBooleanSelectModelMode
               NOTIFY booleanSelectModelMode_Notify)
public:
    static DialogManage* getInstance();

    bool getMaskSettingDialogVisible() const { return maskSettingDialogVisible; }
    void setMaskSettingDialogVisible(bool value);
    bool getPrintTimeSettingDialogVisible() const { return printTimeSettingDialogVisible; }
    void setPrintTimeSettingDialogVisible(bool value);
    bool getSuspendedSupportDialogVisible() const { return suspendedSupportDialogVisible; }
    void setSuspendedSupportDialogVisible(bool value);
    bool getSoftwareMaskSwitch() const { return softwareMaskSwitch; }
    void setSoftwareMaskSwitch(bool value);
    bool getIslandInfoDialogVisible() const { return islandInfoDialogVisible; }
    void setIslandInfoDialogVisible(bool value) override;
    bool getInspectionOfUnsupportedAreaPageVisible() const { return inspectionOfUnsupportedAreaPageVisible; }
    void setInspectionOfUnsupportedAreaPageVisible(bool value);
    bool getLastOpenedDialogVisible() const { return lastOpenedDialogVisible; }
    void setLastOpenedDialogVisible(bool value);
    bool getDialogCopyVisible() const { return dialogCopyVisible; }
    void setDialogCopyVisible(bool value);
    bool getDialogBooleanVisible() const { return dialogBooleanVisible; }
    void setDialogBooleanVisible(bool value);
    bool getDialogCutVisible() const override { return dialogCutVisible; }
    void setDialogCutVisible(bool value);
    bool getBCutReady() const { return bCutReady; }
    void setBCutReady(bool value);
    bool getDialogAddMachineVisible() const { return dialogAddMachineVisible; }
    void setDialogAddMachineVisible(bool value);
    bool getDialogProfileSettingVisible() const { return dialogProfileSettingVisible; }
    void setDialogProfileSettingVisible(bool value);
    int getDialogProfileCurrentIndex() const { return dialogProfileCurrentIndex; }
    void setDialogProfileCurrentIndex(int value);
    bool getDialogHollowProVisible() const { return dialogHollowProVisible; }
    void setDialogHollowProVisible(bool value);
    bool getDialogDigHoleProVisible() const { return dialogDigHoleProVisible; }
    void setDialogDigHoleProVisible(bool value);
    bool getDialogAutoLayoutProVisible() const { return dialogAutoLayoutProVisible; }
    void setDialogAutoLayoutProVisible(bool value);
    bool getDialogEditMeshProVisible() const { return dialogEditMeshProVisible; }
    void setDialogEditMeshProVisible(bool value);
    bool getDialogSurfaceBlurVisible() const { return dialogSurfaceBlurVisible; }
    void setDialogSurfaceBlurVisible(bool value);
    bool getDialogAutoOrientationVisible() const override { return dialogAutoOrientationVisible; }
    void setDialogAutoOrientationVisible(bool value);
    bool getDialogScreenShotVisible() const { return dialogScreenShotVisible; }
    void setDialogScreenShotVisible(bool value) override;
    bool getDialogMultiProfileSliceVisible() const override { return dialogMultiProfileSliceVisible; }
    void setDialogMultiProfileSliceVisible(bool value);
    bool getDialogRepairProVisible() const { return dialogRepairProVisible; }
    void setDialogRepairProVisible(bool value);
    bool getDialogCutLineProVisible() const { return dialogCutLineProVisible; }
    void setDialogCutLineProVisible(bool value);
    bool getDialogSymmetricalSupportVisible() const { return dialogSymmetricalSupportVisible; }
    void setDialogSymmetricalSupportVisible(bool value);
    bool getDialogSuspendDetectVisible() const { return dialogSuspendDetectVisible; }
    void setDialogSuspendDetectVisible(bool value);
    bool getDialogCollisionDetectVisible() const { return dialogCollisionDetectVisible; }
    void setDialogCollisionDetectVisible(bool value);
    bool getDialogAboutVexilProVisible() const { return dialogAboutVexilProVisible; }
    void setDialogAboutVexilProVisible(bool value);
    bool getDialogAddTagVisible() const override { return dialogAddTagVisible; }
    void setDialogAddTagVisible(bool value);
    bool getAddTagConvexFlag() const override { return addTagConvexFlag; }
    void setAddTagConvexFlag(bool value);
    // Made when first read: it names the graphics adapters, which asks the
    // driver, and the window need not wait for that at start-up.
    QString getAboutVexilProInfo() const;
    void setAboutVexilProInfo(const QString& value);
    bool getDialogTechnicalSupportVisible() const { return dialogTechnicalSupportVisible; }
    void setDialogTechnicalSupportVisible(bool value);
    bool getDialogShortCutVisible() const { return dialogShortCutVisible; }
    void setDialogShortCutVisible(bool value);
    bool getDialogSettingProVisible() const { return dialogSettingProVisible; }
    void setDialogSettingProVisible(bool value);
    bool getDialogSplitModelVisible() const { return dialogSplitModelVisible; }
    void setDialogSplitModelVisible(bool value);
    bool getDialogSlicerOptionVisible() const { return dialogSlicerOptionVisible; }
    void setDialogSlicerOptionVisible(bool value) override;
    bool getDialogVisibilityOptionVisible() const { return dialogVisibilityOptionVisible; }
    void setDialogVisibilityOptionVisible(bool value);
    bool getDialogSupportShortcutHelpVisible() const { return dialogSupportShortcutHelpVisible; }
    void setDialogSupportShortcutHelpVisible(bool value);
    bool getDialogAdvancedSupportVisible() const { return dialogAdvancedSupportVisible; }
    void setDialogAdvancedSupportVisible(bool value);
    bool getDialogShortcutVisible() const { return dialogShortcutVisible; }
    void setDialogShortcutVisible(bool value);
    bool getDialogEditPoVisible() const { return dialogEditPoVisible; }
    void setDialogEditPoVisible(bool value);
    bool getDialogDighodeState() const { return dialogDighodeState; }
    void setDialogDighodeState(bool value);
    bool getDialogModelDamageVisible() const { return dialogModelDamageVisible; }
    void setDialogModelDamageVisible(bool value);
    bool getDialogTriangleJointVisible() const { return dialogTriangleJointVisible; }
    void setDialogTriangleJointVisible(bool value);
    bool getDialogDeleteSharpTrianglesVisible() const { return dialogDeleteSharpTrianglesVisible; }
    void setDialogDeleteSharpTrianglesVisible(bool value);
    bool getBooleanSelectModelMode() const { return booleanSelectModelMode; }
    void setBooleanSelectModelMode(bool value);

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

    bool maskSettingDialogVisible = false;
    bool printTimeSettingDialogVisible = false;
    bool suspendedSupportDialogVisible = false;
    // The busy mask may cover the window while a progress value runs.
    bool softwareMaskSwitch = true;
    bool islandInfoDialogVisible = false;
    bool inspectionOfUnsupportedAreaPageVisible = false;
    bool lastOpenedDialogVisible = false;
    bool dialogCopyVisible = false;
    bool dialogBooleanVisible = false;
    bool dialogCutVisible = false;
    // A cut line has been drawn.
    bool bCutReady = false;
    bool dialogAddMachineVisible = false;
    bool dialogProfileSettingVisible = false;
    int dialogProfileCurrentIndex = 0;
    bool dialogHollowProVisible = false;
    bool dialogDigHoleProVisible = false;
    bool dialogAutoLayoutProVisible = false;
    bool dialogEditMeshProVisible = false;
    bool dialogSurfaceBlurVisible = false;
    bool dialogAutoOrientationVisible = false;
    bool dialogScreenShotVisible = false;
    bool dialogMultiProfileSliceVisible = false;
    bool dialogRepairProVisible = false;
    bool dialogCutLineProVisible = false;
    bool dialogSymmetricalSupportVisible = false;
    bool dialogSuspendDetectVisible = false;
    bool dialogCollisionDetectVisible = false;
    bool dialogAboutVexilProVisible = false;
    bool dialogAddTagVisible = false;
    // Tags are raised (true) or engraved.
    bool addTagConvexFlag = true;
    mutable QString aboutVexilProInfo;
    mutable bool aboutVexilProInfoMade_ = false;
    bool dialogTechnicalSupportVisible = false;
    // Opened from the command containers; dialogShortcutVisible is the
    // overview opened from the dock.
    bool dialogShortCutVisible = false;
    bool dialogSettingProVisible = false;
    bool dialogSplitModelVisible = false;
    bool dialogSlicerOptionVisible = false;
    bool dialogVisibilityOptionVisible = false;
    // Starts from the setting "visibilitySupportShotcutHelp", which the
    // views write themselves.
    bool dialogSupportShortcutHelpVisible = false;
    bool dialogAdvancedSupportVisible = false;
    bool dialogShortcutVisible = false;
    bool dialogEditPoVisible = false;
    // State of the drain-hole tool.
    bool dialogDighodeState = false;
    bool dialogModelDamageVisible = false;
    bool dialogTriangleJointVisible = false;
    bool dialogDeleteSharpTrianglesVisible = false;
    // The boolean dialog is picking models.
    bool booleanSelectModelMode = false;

    // The line drawn over the view, in view pixels.
    int cutLineX1 = 0;
    int cutLineY1 = 0;
    int cutLineX2 = 0;
    int cutLineY2 = 0;
    QString cutState;
    float cutFaceAxis = 0.0f;
    float cutFaceValue = 0.0f;

signals:
    void maskSettingDialogVisible_Notify();
    void printTimeSettingDialogVisible_Notify();
    void suspendedSupportDialogVisible_Notify();
    void softwareMaskSwitch_Notify();
    void islandInfoDialogVisible_Notify();
    void inspectionOfUnsupportedAreaPageVisible_Notify();
    void lastOpenedDialogVisible_Notify();
    void dialogCopyVisible_Notify();
    void dialogBooleanVisible_Notify();
    void dialogCutVisible_Notify();
    void bCutReady_Notify();
    void dialogAddMachineVisible_Notify();
    void dialogProfileSettingVisible_Notify();
    void dialogProfileCurrentIndex_Notify();
    void dialogHollowProVisible_Notify();
    void dialogDigHoleProVisible_Notify();
    void dialogAutoLayoutProVisible_Notify();
    void dialogEditMeshProVisible_Notify();
    void dialogSurfaceBlurVisible_Notify();
    void dialogAutoOrientationVisible_Notify();
    void dialogScreenShotVisible_Notify();
    void dialogMultiProfileSliceVisible_Notify();
    void dialogRepairProVisible_Notify();
    void dialogCutLineProVisible_Notify();
    void dialogSymmetricalSupportVisible_Notify();
    void dialogSuspendDetectVisible_Notify();
    void dialogCollisionDetectVisible_Notify();
    void dialogAboutVexilProVisible_Notify();
    void dialogAddTagVisible_Notify();
    void addTagConvexFlag_Notify();
    void aboutVexilProInfo_Notify();
    void dialogTechnicalSupportVisible_Notify();
    void dialogShortCutVisible_Notify();
    void dialogSettingProVisible_Notify();
    void dialogSplitModelVisible_Notify();
    void dialogSlicerOptionVisible_Notify();
    void dialogVisibilityOptionVisible_Notify();
    void dialogSupportShortcutHelpVisible_Notify();
    void dialogAdvancedSupportVisible_Notify();
    void dialogShortcutVisible_Notify();
    void dialogEditPoVisible_Notify();
    void dialogDighodeState_Notify();
    void dialogModelDamageVisible_Notify();
    void dialogTriangleJointVisible_Notify();
    void dialogDeleteSharpTrianglesVisible_Notify();
    void booleanSelectModelMode_Notify();

private:
    DialogManage();

    QString buildAboutText_() const;
    void postSymmetryLine_();
};
