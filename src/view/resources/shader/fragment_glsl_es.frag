#version 300 es
precision mediump float;
in vec2 texCoord;
uniform sampler2D texture;
out vec4 fragColor;
void main()
{
    fragColor = texture(texture, texCoord);
}
