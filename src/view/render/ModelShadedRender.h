#pragma once

#include <QMatrix4x4>
#include <QVector3D>

#include "view/render/RenderBase.h"

// Common part of the renderers that draw whole models shaded ("model",
// "model2", "modelPlatform"): a plain program fed per-corner position and
// normal, and, where the environment allows geometry shaders, a second one
// fed indexed positions whose geometry shader makes the face normals.
// bind takes the Model* to draw (or null for no model transform).
class ModelShadedRender : public RenderBase
{
    Q_OBJECT
public:
    void init() override;
    void setDat(int type, const void* data, int count) override;
    void draw() override;
    void release() override;
    QImage image() override;

    // Uniform locations of one program; -1 where the program lacks one.
    struct Locations
    {
        int projMatrix = -1;
        int mvMatrix = -1;
        int normalMatrix = -1;
        int modelNormalMatrix = -1;
        int lightPos = -1;
        int lightIntensity = -1;
        int minZ = -1;
        int xyzVisibleMax = -1;
        int xyzVisibleMin = -1;
        int cutHeight = -1;
        int modelMatrix = -1;
        int spare = -1;
        int modelColor = -1;
        int alpha = -1;
        int machineCubeMin = -1;
        int machineCubeMax = -1;
        int hangZ = -1;
        int layerHeight = -1;
    };

    QOpenGLShaderProgram* plainProgram = nullptr;
    QOpenGLShaderProgram* geometryProgram = nullptr;
    Locations plainLocations;
    Locations geometryLocations;
    // A copy of the chosen program's set, made by every bind.
    Locations locations;

protected:
    struct Sources
    {
        const char* plainVertex;
        const char* geometryVertex;
        const char* geometry;
        const char* fragment;
    };
    // Shader texts shared by "model" and "modelPlatform"; "model2" shares
    // their geometry vertex stage and draws with the variants below.
    static const Sources modelSources;
    // The stage that gives each triangle its flat normal; with vertexColour
    // it also hands on a zero vertex colour, for fragment stages that read one.
    static const char* faceNormalGeometryShader(bool vertexColour);
    // The vertex stage where there are no geometry shaders; vertexColour
    // hands each vertex's colour on.
    static const char* plainVertexShader(bool vertexColour);
    // The lit colour of the model: with the print's warnings, or (with
    // vertexColour) in the vertices' own colour without them.
    static const char* modelFragmentShader(bool vertexColour);

    virtual Sources sources() const = 0;
    // Vertex attributes of the plain program (2: position, normal; 3: and colour).
    virtual int attributes() const { return 2; }

    // Picks the program for the model and binds it; false when it cannot draw.
    bool chooseProgram_(const Model* model);
    // The GL state and uniforms shared by "model" and "model2".
    void uploadShadedUniforms_(const Model* model);
    // The model-independent clear of the view.
    void clearView_(const QVector3D& colour, bool multisample);
    // Clears to the "windowBGColor" setting, or to the standard background
    // while the slicer waits for a screenshot of the scene.
    void clearToBackground_();
    void setColourUniform_(const QVector3D* colour);

    // "hangZ" as the last bind uploaded it.
    float hangZ_ = -2.0f;

private:
    QOpenGLShaderProgram* buildPlain_();
    QOpenGLShaderProgram* buildGeometry_();
    Locations lookUp_(QOpenGLShaderProgram* target) const;
};
