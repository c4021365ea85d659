#pragma once

#include <QObject>
#include <QString>
#include <QVector>

#include "core/ModelPanelPort.h"

class Model;

// State of the transform panels beside the 3D view: which panel is open and
// the model whose placement they show (shared below through ModelPanelPort).
class CurrentModelPara : public QObject, public ModelPanelPort
{
    Q_OBJECT
public:
    static CurrentModelPara* getInstance();

    Model* shownModel() const override { return m_shownModel; }
    void updateCurrentModel(Model* model = nullptr) override;
    void setToolVisible(const QString& tool) override;
    void setScaleLock(bool locked);
    void setBSetAsBottom(bool value);
    void duplicateCurrentModel(int count, bool rightMenuTri, QVector<Model*> pointVec) override;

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
    void bSetAsBottom_Notify();

private:
    CurrentModelPara() = default;

    Model* m_shownModel = nullptr;
};
