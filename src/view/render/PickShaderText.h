#pragma once

// GLSL helpers of the pick programs, pasted into their shader texts: the id
// of a primitive written as its colour (see PickId). pickColour works on
// 32-bit ints (GLSL 1.30, or 1.20 with GL_EXT_gpu_shader4; an id above 2^31
// is a negative int with the same bits). pickColourHalves and the helpers
// before it carry an id as two 16-bit halves in floats, exact on drivers
// without integers.
#define VOLMIRAX_PICK_COLOUR_GLSL                                                              \
    "vec4 pickColour(int id)\n"                                                               \
    "{\n"                                                                                      \
    "    return vec4(float(id & 255), float((id >> 8) & 255), float((id >> 16) & 255),\n"     \
    "                float((id >> 24) & 255)) / 255.0;\n"                                      \
    "}\n"

#define VOLMIRAX_PICK_HALVES_GLSL                                                              \
    "vec2 thirdOfHalves(vec2 n)\n"                                                             \
    "{\n"                                                                                      \
    "    float high = floor((n.x + 0.5) / 3.0);\n"                                             \
    "    float rest = (n.x - 3.0 * high) * 65536.0 + n.y;\n"                                   \
    "    return vec2(high, floor((rest + 0.5) / 3.0));\n"                                      \
    "}\n"                                                                                      \
    "vec2 addHalves(vec2 a, vec2 b)\n"                                                         \
    "{\n"                                                                                      \
    "    float low = a.y + b.y;\n"                                                             \
    "    float carry = step(65536.0, low);\n"                                                  \
    "    return vec2(mod(a.x + b.x + carry, 65536.0), low - carry * 65536.0);\n"               \
    "}\n"                                                                                      \
    "vec4 pickColourHalves(vec2 id)\n"                                                         \
    "{\n"                                                                                      \
    "    return vec4(mod(id.y, 256.0), floor(id.y / 256.0), mod(id.x, 256.0),\n"              \
    "                floor(id.x / 256.0)) / 255.0;\n"                                          \
    "}\n"

// The vertex stage every pick program shares: the corner placed in the world
// (vert, for the visible-height clip) and projected. A pick shader pastes the
// uniforms among its declarations and the two statements around its own.
#define VOLMIRAX_PICK_VIEW_UNIFORMS_GLSL                                                       \
    "uniform mat4 projMatrix;\n"                                                               \
    "uniform mat4 mvMatrix;\n"                                                                 \
    "uniform mat4 modelMatrix;\n"

#define VOLMIRAX_PICK_PLACE_CORNER_GLSL                                                        \
    "    vec4 world = modelMatrix * vertex;\n"                                                 \
    "    vert = world.xyz;\n"

#define VOLMIRAX_PICK_PROJECT_CORNER_GLSL "    gl_Position = projMatrix * mvMatrix * world;\n"
