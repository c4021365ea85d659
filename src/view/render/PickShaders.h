/*
 * Holds the fragment stages that write a triangle's id as a colour, one for each way of getting
 * the id. All three first discard fragments outside the visible heights, so hidden layers leave no
 * id behind and what lies beneath them can be picked. The primitive variant adds the pick base
 * itself, because gl_PrimitiveID starts again at 0 with each draw call; the other two pass on a
 * colour that arrives from the stage before.
 */
#pragma once

#include "view/render/PickShaderText.h"

// Shader texts both pick renderers of the model draw with: the id of the
// triangle under a pixel, from the primitive number or from per-corner ids.

inline constexpr const char* primitiveFragmentShader = "#version 130\n"
                                                       "#ifdef GL_ES \nprecision mediump float;\n#endif\n"
                                                       "in vec3 vert;\n"
                                                       "out vec4 fragColor;\n"
                                                       "uniform int pickingVertexBaseID;\n"
                                                       "uniform float topVisibleHeight;\n"
                                                       "uniform float bottomVisibleHeight;\n" VOLMIRAX_PICK_COLOUR_GLSL
                                                       "void main()\n"
                                                       "{\n"
                                                       "    if (vert.z < bottomVisibleHeight || vert.z > topVisibleHeight)\n"
                                                       "        discard;\n"
                                                       "    fragColor = pickColour(gl_PrimitiveID + pickingVertexBaseID);\n"
                                                       "}\n";

// The flat input takes its value from one corner of the triangle, so the id bytes are never
// blended between corners.
inline constexpr const char* vertexIdFragmentShader = R"(#version 130
#ifdef GL_ES 
precision mediump float;
#endif
in vec3 vert;
flat in vec4 pass_Color;
out vec4 fragColor;
uniform float topVisibleHeight;
uniform float bottomVisibleHeight;
void main()
{
    if (vert.z < bottomVisibleHeight || vert.z > topVisibleHeight)
        discard;
    fragColor = pass_Color;
}
)";

// Without flat the colour is interpolated, so a triangle shows one id only while its three corners
// carry the same colour.
inline constexpr const char* halvesFragmentShader = R"(#version 130
#ifdef GL_ES 
precision mediump float;
#endif
in vec3 vert;
in vec4 pass_Color;
out vec4 fragColor;
uniform float topVisibleHeight;
uniform float bottomVisibleHeight;
void main()
{
    if (vert.z < bottomVisibleHeight || vert.z > topVisibleHeight)
        discard;
    fragColor = pass_Color;
}
)";
