/*
 * Turns triangles and axis-aligned rectangles into flat float vertices or mesh triangles. The
 * triangle functions grow the buffer by a whole zeroed triangle, then compute one normal from the
 * corners and write it to all three vertices. The rectangle functions differ in the two middle
 * corners they choose; the same pair of triangles is then built from them, whether for a buffer or
 * a model, so both forms share their winding.
 */
#include "core/VertexFill.h"

#include <cmath>

#include "core/Model.h"

namespace vertexFill {

RectCorners swapY(const QVector3D& A, const QVector3D& B)
{
    return {QVector3D(A.x(), B.y(), A.z()), QVector3D(B.x(), A.y(), B.z())};
}

RectCorners swapZ(const QVector3D& A, const QVector3D& B)
{
    return {QVector3D(A.x(), A.y(), B.z()), QVector3D(B.x(), B.y(), A.z())};
}

RectCorners swapX(const QVector3D& A, const QVector3D& B)
{
    // These are swapY's corners exchanged, which reverses both triangles: for A = (0, 0, 0) and B
    // = (2, 1, 0), swapY's normals point to -z and these to +z.
    return {QVector3D(B.x(), A.y(), B.z()), QVector3D(A.x(), B.y(), A.z())};
}

QVector3D faceNormal(const QVector3D& a, const QVector3D& b, const QVector3D& c)
{
    // Corners on one line give a zero cross product, which normalized() returns as a zero vector.
    return QVector3D::crossProduct(b - a, c - a).normalized();
}

bool hasNaN(const QVector3D& a, const QVector3D& b, const QVector3D& c)
{
    for (const QVector3D* p : {&a, &b, &c})
        if (std::isnan(p->x()) || std::isnan(p->y()))
            return true;
    return false;
}

} // namespace vertexFill

namespace {

using vertexFill::faceNormal;
using vertexFill::hasNaN;

// Grows the buffer by one triangle of zeros and returns where it starts.
float* growByTriangle(QVector<float>& buffer, int floatsPerVertex)
{
    // The old size is the offset of the new triangle. The returned pointer holds only until the
    // buffer grows again, since resize may move the data.
    const int start = buffer.size();
    buffer.resize(start + 3 * floatsPerVertex);
    return buffer.data() + start;
}

void writeVertex(float* out, const QVector3D& position, const QVector3D& normal)
{
    out[0] = position.x();
    out[1] = position.y();
    out[2] = position.z();
    out[3] = normal.x();
    out[4] = normal.y();
    out[5] = normal.z();
}

void appendRect(QVector<float>& buffer, const QVector3D& A, const QVector3D& B,
                const vertexFill::RectCorners& m, int colour)
{
    // The two triangles run along the diagonal A-B in opposite directions, which makes them face
    // the same way.
    appendTriangleColored(buffer, A, m.m1, B, colour);
    appendTriangleColored(buffer, A, B, m.m2, colour);
}

void addRectToModel(Model& model, const QVector3D& A, const QVector3D& B,
                    const vertexFill::RectCorners& m)
{
    model._m_mesh.addTriangle(A, m.m1, B);
    model._m_mesh.addTriangle(A, B, m.m2);
}

} // namespace

void writeColoredVertex(float* out, const QVector3D& position, const QVector3D& normal,
                        int colour)
{
    writeVertex(out, position, normal);
    // Bits above the low 24 are ignored; 0xFF8000 gives 1, 128 / 255 (about 0.502) and 0.
    out[6] = float((colour >> 16) & 0xFF) / 255.0f;
    out[7] = float((colour >> 8) & 0xFF) / 255.0f;
    out[8] = float(colour & 0xFF) / 255.0f;
}

void appendTriangleColored(QVector<float>& buffer, const QVector3D& a, const QVector3D& b,
                           const QVector3D& c, int colour)
{
    float* out = growByTriangle(buffer, 9);
    // The buffer has already grown, so returning here leaves the zeros in place and later vertices
    // keep their stride.
    if (hasNaN(a, b, c))
        return;
    const QVector3D n = faceNormal(a, b, c);
    writeColoredVertex(out, a, n, colour);
    writeColoredVertex(out + 9, b, n, colour);
    writeColoredVertex(out + 18, c, n, colour);
}

void appendTriangle(QVector<float>& buffer, const QVector3D& a, const QVector3D& b,
                    const QVector3D& c)
{
    float* out = growByTriangle(buffer, 6);
    if (hasNaN(a, b, c))
        return;
    const QVector3D n = faceNormal(a, b, c);
    writeVertex(out, a, n);
    writeVertex(out + 6, b, n);
    writeVertex(out + 12, c, n);
}

void appendTriangleVertices(QVector<float>& buffer, const QVector3D& a, const QVector3D& b,
                            const QVector3D& c)
{
    float* out = growByTriangle(buffer, 9);
    const QVector3D n = faceNormal(a, b, c);
    const QVector3D* corners[3] = {&a, &b, &c};
    for (int k = 0; k < 3; ++k) {
        float* vertex = out + 9 * k;
        writeVertex(vertex, *corners[k], n);
        // Only the 1 needs writing, as the growth zeroed the other two marker floats: corner b (k
        // = 1) gets (0, 1, 0).
        vertex[6 + k] = 1.0f;
    }
}

void appendRectSwapY(QVector<float>& buffer, const QVector3D& A, const QVector3D& B, int colour)
{
    appendRect(buffer, A, B, vertexFill::swapY(A, B), colour);
}

void appendRectSwapZ(QVector<float>& buffer, const QVector3D& A, const QVector3D& B, int colour)
{
    appendRect(buffer, A, B, vertexFill::swapZ(A, B), colour);
}

void appendRectSwapX(QVector<float>& buffer, const QVector3D& A, const QVector3D& B, int colour)
{
    appendRect(buffer, A, B, vertexFill::swapX(A, B), colour);
}

void addRectToModelSwapY(Model& model, const QVector3D& A, const QVector3D& B)
{
    addRectToModel(model, A, B, vertexFill::swapY(A, B));
}

void addRectToModelSwapZ(Model& model, const QVector3D& A, const QVector3D& B)
{
    addRectToModel(model, A, B, vertexFill::swapZ(A, B));
}

void addRectToModelSwapX(Model& model, const QVector3D& A, const QVector3D& B)
{
    addRectToModel(model, A, B, vertexFill::swapX(A, B));
}
