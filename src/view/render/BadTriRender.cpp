/*
 * Reuses the line pass of BadEdgeRender for filled triangles by overriding its shader, primitive
 * and uniform hooks; the colour is a uniform, so setColor must come between bind and draw, and is
 * ignored while active_ is false.
 */
#include "view/render/BadTriRender.h"

#include <QOpenGLFunctions>
#include <QOpenGLShaderProgram>

namespace {

const char* const triangleFragmentShader = R"(#version 130
#ifdef GL_ES 
precision mediump float;
#endif
out vec4 fragColor;
uniform vec4 color;
void main()
{
    fragColor = color;
}
)";

} // namespace

BadTriRender::BadTriRender()
{
    name = "badTri";
}

const char* BadTriRender::fragmentShader() const
{
    return triangleFragmentShader;
}

unsigned BadTriRender::primitive() const
{
    return GL_TRIANGLES;
}

void BadTriRender::lookUpUniforms_()
{
    colorLocation_ = program->uniformLocation("color");
}

void BadTriRender::setColor(const QVector4D& colour)
{
    if (active_)
        program->setUniformValue(colorLocation_, colour);
}
