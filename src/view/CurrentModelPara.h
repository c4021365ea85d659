#pragma once

#include <QObject>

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

    bool selectUiVisible = false;
    bool transformUiVisible = false;
    bool scaleUiVisible = false;
    bool rotateUiVisible = false;
    bool mirrorUiVisible = false;

signals:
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
