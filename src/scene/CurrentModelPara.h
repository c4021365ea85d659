#pragma once

#include <QObject>
#include <QString>
#include <QVector>

#include "core/ModelPanelPort.h"

class Model;
class SupportGroup;

// The QML face of the transform panels beside the 3D view: which panel is
// open, the placement of the model they work on, the panels' options, and
// duplicating and scaling to fit. The panels change models only through tool
// operations; this object reads the model and refreshes the panels. The
// panel state is ModelPanelPort's, where the tools read it. One per process,
// GUI thread only.
class CurrentModelPara : public QObject, public ModelPanelPort
{
    Q_OBJECT
    Q_PROPERTY(double x READ getX NOTIFY x_Notify)
    Q_PROPERTY(double y READ getY NOTIFY y_Notify)
    Q_PROPERTY(double z READ getZ NOTIFY z_Notify)
    Q_PROPERTY(double scaleX READ getScaleX NOTIFY scaleX_Notify)
    Q_PROPERTY(double scaleY READ getScaleY NOTIFY scaleY_Notify)
    Q_PROPERTY(double scaleZ READ getScaleZ NOTIFY scaleZ_Notify)
    Q_PROPERTY(double sizeX READ getSizeX NOTIFY sizeX_Notify)
    Q_PROPERTY(double sizeY READ getSizeY NOTIFY sizeY_Notify)
    Q_PROPERTY(double sizeZ READ getSizeZ NOTIFY sizeZ_Notify)
    Q_PROPERTY(double rotateX READ getRotateX NOTIFY rotateX_Notify)
    Q_PROPERTY(double rotateY READ getRotateY NOTIFY rotateY_Notify)
    Q_PROPERTY(double rotateZ READ getRotateZ NOTIFY rotateZ_Notify)
    Q_PROPERTY(bool selectUiVisible READ getSelectUiVisible WRITE setSelectUiVisible NOTIFY selectUiVisible_Notify)
    Q_PROPERTY(bool transformUiVisible READ getTransformUiVisible WRITE setTransformUiVisible NOTIFY
                   transformUiVisible_Notify)
    Q_PROPERTY(bool scaleUiVisible READ getScaleUiVisible WRITE setScaleUiVisible NOTIFY scaleUiVisible_Notify)
    Q_PROPERTY(bool rotateUiVisible READ getRotateUiVisible WRITE setRotateUiVisible NOTIFY rotateUiVisible_Notify)
    Q_PROPERTY(bool mirrorUiVisible READ getMirrorUiVisible WRITE setMirrorUiVisible NOTIFY mirrorUiVisible_Notify)
    Q_PROPERTY(bool specifyNoSupportFaceFlag READ getSpecifyNoSupportFaceFlag WRITE setSpecifyNoSupportFaceFlag
                   NOTIFY specifyNoSupportFaceFlag_Notify)
    Q_PROPERTY(bool bSetAsBottom READ getBSetAsBottom WRITE setBSetAsBottom NOTIFY bSetAsBottom_Notify)
    Q_PROPERTY(bool bRotateByCombinationCenter READ getBRotateByCombinationCenter WRITE
                   setBRotateByCombinationCenter NOTIFY bRotateByCombinationCenter_Notify)
    Q_PROPERTY(bool bMirrorKeepModel READ getBMirrorKeepModel WRITE setBMirrorKeepModel NOTIFY
                   bMirrorKeepModel_Notify)
public:
    static CurrentModelPara* getInstance();

    Model* shownModel() const override { return m_shownModel; }
    // Makes model the shown one (when given), drops a shown model that left
    // the scene, and announces the values of the open panel.
    void updateCurrentModel(Model* model = nullptr) override;
    // The panels show no model until the next one is chosen.
    void forgetShownModel();

    // Placement of the shown model; 0 without one.
    double getX() const;
    double getY() const;
    // The lift above the plate.
    double getZ() const;
    // Scale factors in percent.
    double getScaleX() const { return scalePercent_(0); }
    double getScaleY() const { return scalePercent_(1); }
    double getScaleZ() const { return scalePercent_(2); }
    // Base size times scale factor (mm).
    double getSizeX() const { return size_(0); }
    double getSizeY() const { return size_(1); }
    double getSizeZ() const { return size_(2); }
    // The angle of the last rotation step when it turned about that axis.
    double getRotateX() const { return lastRotation_(0); }
    double getRotateY() const { return lastRotation_(1); }
    double getRotateZ() const { return lastRotation_(2); }

    bool getSelectUiVisible() const { return selectUiVisible; }
    void setSelectUiVisible(bool value);
    bool getTransformUiVisible() const { return transformUiVisible; }
    void setTransformUiVisible(bool value);
    bool getScaleUiVisible() const { return scaleUiVisible; }
    void setScaleUiVisible(bool value);
    bool getRotateUiVisible() const { return rotateUiVisible; }
    void setRotateUiVisible(bool value);
    bool getMirrorUiVisible() const { return mirrorUiVisible; }
    void setMirrorUiVisible(bool value);
    bool getSpecifyNoSupportFaceFlag() const { return specifyNoSupportFaceFlag; }
    void setSpecifyNoSupportFaceFlag(bool value);
    bool getBSetAsBottom() const { return bSetAsBottom; }
    void setBSetAsBottom(bool value);
    bool getBRotateByCombinationCenter() const { return bRotateByCombinationCenter; }
    void setBRotateByCombinationCenter(bool value);
    bool getBMirrorKeepModel() const { return bMirrorKeepModel; }
    void setBMirrorKeepModel(bool value);

    // "Select", "transform", "scale", "rotate" or "mirror": whether that
    // panel is open.
    Q_INVOKABLE bool isToolVisible(const QString& tool) const;
    // Opens the named panel and closes the others ("none" closes all).
    Q_INVOKABLE void setToolVisible(const QString& tool) override;
    Q_INVOKABLE void setScaleLock(bool enable);
    Q_INVOKABLE void scaleToFit();
    // Adds count copies of each target (with its supports) to the scene:
    // pointVec, or else the models a tool operation would work on.
    Q_INVOKABLE void duplicateCurrentModel(int count, bool rightMenuTri, QVector<Model*> pointVec) override;
    Q_INVOKABLE void duplicateCurrentModel(int count, bool rightMenuTri)
    {
        duplicateCurrentModel(count, rightMenuTri, {});
    }
    Q_INVOKABLE void duplicateCurrentModel(int count) { duplicateCurrentModel(count, false, {}); }
    Q_INVOKABLE void duplicateCurrentModel() { duplicateCurrentModel(1, false, {}); }

signals:
    void x_Notify();
    void y_Notify();
    void z_Notify();
    void scaleX_Notify();
    void scaleY_Notify();
    void scaleZ_Notify();
    void sizeX_Notify();
    void sizeY_Notify();
    void sizeZ_Notify();
    void rotateX_Notify();
    void rotateY_Notify();
    void rotateZ_Notify();
    void selectUiVisible_Notify();
    void transformUiVisible_Notify();
    void scaleUiVisible_Notify();
    void rotateUiVisible_Notify();
    void mirrorUiVisible_Notify();
    void specifyNoSupportFaceFlag_Notify();
    void bSetAsBottom_Notify();
    void bRotateByCombinationCenter_Notify();
    void bMirrorKeepModel_Notify();

private:
    CurrentModelPara();
    double scalePercent_(int axis) const;
    double size_(int axis) const;
    double lastRotation_(int axis) const;
    // One copy of source joins the scene; false when the source has no mesh.
    void duplicateOnce_(Model* source);
    static void bakeIntoCopy_(Model* source, Model* copy, SupportGroup* copyGroup);

    Model* m_shownModel = nullptr;
};
