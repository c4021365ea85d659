#pragma once

#include <QObject>
#include <QString>
#include <QVector>

class Model;

// State of the transform panels beside the 3D view: which panel is open and
// the model whose placement they show.
class CurrentModelPara : public QObject
{
    Q_OBJECT
public:
    static CurrentModelPara* getInstance();

    // Makes model the shown one (when given), drops a shown model that has
    // left the scene, and re-announces the values of the open panel.
    void updateCurrentModel(Model* model = nullptr);

    Model* shownModel() const { return m_shownModel; }

    // Opens the named tool panel ("select", "transform", "scale", "rotate",
    // "mirror") and closes the others.
    void setToolVisible(const QString& tool);
    void setScaleLock(bool locked);
    // Adds count copies of each model (with its supports) to the scene.
    void duplicateCurrentModel(int count, bool rightMenuTri, QVector<Model*> pointVec);

    bool specifyNoSupportFaceFlag = false;
    // The next left press on a face lays that face on the plate.
    bool bSetAsBottom = false;
    bool bRotateByCombinationCenter = false;
    bool bMirrorKeepModel = false;
    bool scaleLock = false;

    bool selectUiVisible = false;
    bool transformUiVisible = false;
    bool scaleUiVisible = false;
    bool rotateUiVisible = false;
    bool mirrorUiVisible = false;

signals:
    void selectUiVisible_Notify();
    void transformUiVisible_Notify();
    void scaleUiVisible_Notify();
    void rotateUiVisible_Notify();
    void mirrorUiVisible_Notify();
    void x_Notify();
    void y_Notify();
    void z_Notify();
    void scaleX_Notify();
    void scaleY_Notify();
    void scaleZ_Notify();
    void rotateX_Notify();
    void rotateY_Notify();
    void rotateZ_Notify();
    void sizeX_Notify();
    void sizeY_Notify();
    void sizeZ_Notify();

private:
    CurrentModelPara() = default;

    Model* m_shownModel = nullptr;
};
