#pragma once

#include <QObject>
#include <QVector>

// The meshes of the transform handles (move arrow, rotation ring, scale
// handle), generated once as plain triangle lists of x, y, z floats along +X
// with the base at the origin. The tools and render passes draw each copy
// three times with the rotations and colours of the axes.
class CodeGenerateModel : public QObject
{
    Q_OBJECT
public:
    static CodeGenerateModel* getInstance();

    // Append the handle's vertices; the ring replaces the content instead.
    void genTransformModel(QVector<float>& vertices);
    void genRotateModel(QVector<float>& vertices);
    void genScaleModel(QVector<float>& vertices);

    // Built lazily by the callers: a member is filled on first use only.
    QVector<float> _m_arrowVertices;
    QVector<float> _m_ringVertices;
    QVector<float> _m_scaleHandleVertices;

private:
    CodeGenerateModel() = default;
};
