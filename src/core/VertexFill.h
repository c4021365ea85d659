#pragma once

#include <QVector>
#include <QVector3D>

class Model;

// Render data is built as flat float vectors that go straight into GPU
// buffers. Layouts per vertex: plain = position, face normal (6 floats);
// coloured = position, face normal, colour r, g, b (9); marked = position,
// face normal, a per-corner marker (1,0,0), (0,1,0), (0,0,1) (9).
// A triangle whose corners have a NaN x or y is left as zeros, so a buffer
// always grows by whole triangles.

// Writes one coloured vertex; colour is 0xRRGGBB.
void writeColoredVertex(float* out, const QVector3D& position, const QVector3D& normal,
                        int colour);

void appendTriangleColored(QVector<float>& buffer, const QVector3D& a, const QVector3D& b,
                           const QVector3D& c, int colour);
void appendTriangle(QVector<float>& buffer, const QVector3D& a, const QVector3D& b,
                    const QVector3D& c);
void appendTriangleVertices(QVector<float>& buffer, const QVector3D& a, const QVector3D& b,
                            const QVector3D& c);

// Axis-aligned rectangles from two opposite corners A and B as the coloured
// triangles (A, M1, B) and (A, B, M2). SwapY: M1 = (A.x, B.y, A.z),
// M2 = (B.x, A.y, B.z) (horizontal for equal z); SwapZ: M1 = (A.x, A.y, B.z),
// M2 = (B.x, B.y, A.z) (vertical); SwapX: M1 = (B.x, A.y, B.z),
// M2 = (A.x, B.y, A.z) (SwapY's rectangle, wound the other way).
void appendRectSwapY(QVector<float>& buffer, const QVector3D& A, const QVector3D& B, int colour);
void appendRectSwapZ(QVector<float>& buffer, const QVector3D& A, const QVector3D& B, int colour);
void appendRectSwapX(QVector<float>& buffer, const QVector3D& A, const QVector3D& B, int colour);

// The same two triangles added to the model's main mesh (which drops
// triangles with a NaN x or y itself).
void addRectToModelSwapY(Model& model, const QVector3D& A, const QVector3D& B);
void addRectToModelSwapZ(Model& model, const QVector3D& A, const QVector3D& B);
void addRectToModelSwapX(Model& model, const QVector3D& A, const QVector3D& B);

namespace vertexFill {

// Middle corners of the rectangle helpers, shared with their model variants.
struct RectCorners
{
    QVector3D m1;
    QVector3D m2;
};
RectCorners swapY(const QVector3D& A, const QVector3D& B);
RectCorners swapZ(const QVector3D& A, const QVector3D& B);
RectCorners swapX(const QVector3D& A, const QVector3D& B);

QVector3D faceNormal(const QVector3D& a, const QVector3D& b, const QVector3D& c);
bool hasNaN(const QVector3D& a, const QVector3D& b, const QVector3D& c);

} // namespace vertexFill
