#pragma once

#include <QMatrix4x4>
#include <QVector3D>

#include "view/render/RenderBase.h"

// "face": gizmo markers of constant screen size for the tool previews,
// drawn over everything; black is never drawn. bind takes a QVector4D*
// placement or null (then the marker sits on the current model); setDat a
// client float array of positions (the type is ignored); setExtraPara a
// const bool* that sets useFramebuffer.
class FaceRender : public RenderBase
{
    Q_OBJECT
public:
    FaceRender();

    void bind(const void* argument) override;
    void setDat(int type, const void* data, int count) override;
    void draw() override;
    void release() override;
    void prepareTarget() override;
    QImage image() override;
    void setExtraPara(const void* para, const QString& name) override;

    void setColor(const QVector3D& colour);
    void setModelRotateMatrix(const QMatrix4x4& matrix);

    bool followCurrentModel = true;
    // Per-axis colours the tool previews keep between frames.
    QVector3D axisColours[3];

private:
    void build_();
    QMatrix4x4 markerMatrix_(const void* argument) const;

    int projMatrixLocation_ = -1;
    int mvMatrixLocation_ = -1;
    int colorLocation_ = -1;
    int modelRotateMatrixLocation_ = -1;
};
