#version 330 core
layout(location = 0) in vec4 position;
layout(location = 2) in vec2 texCoord0;
uniform mat4 mvp;
out vec2 texCoord;
void main()
{
    gl_Position = mvp * position;
    texCoord = texCoord0;
}
