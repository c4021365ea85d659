#pragma once

#include <QMatrix4x4>

#include "view/render/RenderBase.h"

class Model;

// "triangleLine": the wireframe of a model, every triangle's three edges,
// clipped to the visible box and the hide limits of the layer view. With
// geometry shaders it draws the model's indexed buffers (setDat type 4)
// through a geometry shader; without, setDat takes a QOpenGLBuffer* of
// per-corner position and normal and draws one line loop per triangle.
// bind takes the Model* or null; setExtraPara a const QVector3D* colour.
class TriangleLineRender : public RenderBase
{
    Q_OBJECT
public:
    TriangleLineRender();

    void init() override;
    void bind(const void* argument) override;
    void setDat(int type, const void* data, int count) override;
    void draw() override;
    void release() override;
    void setExtraPara(const void* para, const QString& name) override;

    Model* model = nullptr;
    bool useGeometry = false;
    QMatrix4x4 modelMatrix;
    QMatrix4x4 modelViewMatrix;

private:
    struct Locations
    {
        int projMatrix = -1;
        int mvMatrix = -1;
        int modelMatrix = -1;
        int vertextColor = -1;
        int xyzVisibleMax = -1;
        int xyzVisibleMin = -1;
    };
    QOpenGLShaderProgram* build_(bool geometry);
    Locations lookUp_(QOpenGLShaderProgram* target) const;
    void visibleBox_(QVector3D* min, QVector3D* max) const;

    QOpenGLShaderProgram* plainProgram_ = nullptr;
    QOpenGLShaderProgram* geometryProgram_ = nullptr;
    Locations plainLocations_;
    Locations geometryLocations_;
    Locations locations_;
    // The program of the last bind draws through the geometry shader.
    bool drawingIndexed_ = false;
};
