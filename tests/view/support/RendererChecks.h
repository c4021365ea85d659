#pragma once

#include <QString>
#include <QStringList>

class GlScene;

// Checks of what each renderer draws, judged by pixels and pick ids, run on
// the context of a GlScene. Each returns an empty text when the renderer
// drew what it should, else what went wrong. The view tests run them on
// the default context, and the shader-path test runs them all again on
// every GLSL dialect the environment can choose.
namespace checks {

using Check = QString (*)(GlScene& gl);

struct NamedCheck
{
    const char* name;
    Check run;
};

// Every check, in a fixed order.
const std::vector<NamedCheck>& all();

// Individual checks.
QString cubeCoversProjectedBox(GlScene& gl);
QString trianglePickIds(GlScene& gl);
QString pointPickIds(GlScene& gl);
QString lineColoursAndDepth(GlScene& gl);
QString sectionLinesClip(GlScene& gl);
QString defectMarks(GlScene& gl);
QString hintPrimitives(GlScene& gl);
QString simplePoints(GlScene& gl);
QString shadowOnPlatform(GlScene& gl);
QString faceMarker(GlScene& gl);
QString wireframe(GlScene& gl);
QString vertexColours(GlScene& gl);
QString supportPointSprites(GlScene& gl);
QString platformBand(GlScene& gl);

} // namespace checks
