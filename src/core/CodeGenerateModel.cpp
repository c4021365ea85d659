/*
 * Builds the handle meshes from circles: circle supplies the cross-sections and appendTriangles
 * flattens corners into floats, nine per triangle. The arrow and the scale handle share
 * appendShaft and take their size from handleUnit at generation time, so vertices already built do
 * not follow a later change of scale. The ring has a fixed radius of 1 instead. Both ports that
 * handleUnit reads must be in place before an arrow or scale handle is generated.
 */
#include "core/CodeGenerateModel.h"

#include <QVector2D>
#include <QVector3D>

#include <cmath>
#include <initializer_list>

#include "core/ThemePort.h"
#include "core/ViewStatePort.h"

namespace {

const double kTwoPi = 6.283185307179586;

// Circle of n segments; point n repeats point 0.
QVector<QVector2D> circle(int n, float radius)
{
    QVector<QVector2D> points(n + 1);
    for (int i = 0; i < n; ++i) {
        const double t = i * kTwoPi / n;
        points[i] = QVector2D(float(std::cos(t) * double(radius)),
                              float(std::sin(t) * double(radius)));
    }
    // Copied rather than computed: the rounded sine of a full turn could differ from that of point
    // 0 and leave a gap in the mesh.
    points[n] = points[0];
    return points;
}

void appendTriangles(QVector<float>& out, std::initializer_list<QVector3D> corners)
{
    for (const QVector3D& p : corners)
        out << p.x() << p.y() << p.z();
}

// Handle size: the device pixel ratio times the interface's display scale.
float handleUnit()
{
    return float(double(ViewStatePort::instance()->devicePixelRatio) * ThemePort::instance()->r);
}

// A ten-sided prism from x = 0 to s with radius 0.03 s; the circle's two coordinates become y and
// z. Each segment adds one triangle per end cap and two for the side, so the shaft takes 10 x 4 x
// 9 = 360 floats.
void appendShaft(QVector<float>& out, float s)
{
    const QVector<QVector2D> p = circle(10, 0.03f * s);
    const QVector3D origin(0, 0, 0), top(s, 0, 0);
    for (int i = 0; i < 10; ++i) {
        const QVector3D a0(0, p[i].x(), p[i].y()), a1(0, p[i + 1].x(), p[i + 1].y());
        const QVector3D b0(s, p[i].x(), p[i].y()), b1(s, p[i + 1].x(), p[i + 1].y());
        appendTriangles(out, {origin, a0, a1, top, b1, b0, a0, b0, b1, a0, b1, a1});
    }
}

} // namespace

CodeGenerateModel* CodeGenerateModel::getInstance()
{
    static CodeGenerateModel* instance = new CodeGenerateModel();
    return instance;
}

// The head is a cone of 36 segments with radius 0.1 s, reaching from x = s to 1.3 s and closed by
// a disc at its base. A second call on the same vector adds the whole arrow again.
void CodeGenerateModel::genTransformModel(QVector<float>& vertices)
{
    const float s = handleUnit();
    appendShaft(vertices, s);
    const QVector<QVector2D> q = circle(36, 0.1f * s);
    const QVector3D base(s, 0, 0), apex(s + 0.3f * s, 0, 0);
    for (int j = 0; j < 36; ++j) {
        const QVector3D c0(s, q[j].x(), q[j].y()), c1(s, q[j + 1].x(), q[j + 1].y());
        appendTriangles(vertices, {base, c0, c1, c0, apex, c1});
    }
}

// Sweeps a tube of radius 0.05 along the unit circle in the x-y plane, so the ring spans distances
// 0.95 to 1.05 from the z axis.
void CodeGenerateModel::genRotateModel(QVector<float>& vertices)
{
    vertices.clear();
    const int mainCount = 100, tubeCount = 20;
    QVector<QVector3D> ring(mainCount * tubeCount);
    const QVector<QVector2D> tube = circle(tubeCount, 0.05f);
    for (int a = 0; a < mainCount; ++a) {
        const double t = a * kTwoPi / mainCount;
        const QVector2D m(float(std::cos(t)), float(std::sin(t)));
        for (int k = 0; k < tubeCount; ++k)
            ring[a * tubeCount + k] = QVector3D(m.x() + float(double(tube[k].x()) * std::cos(t)),
                                                m.y() + float(double(tube[k].x()) * std::sin(t)),
                                                tube[k].y());
    }
    // The modulo closes both the ring and the tube: a = 99 is followed by 0, and k = 19 by 0.
    auto P = [&](int a, int k) { return ring[(a % mainCount) * tubeCount + k % tubeCount]; };
    // Two triangles for each of the 2000 quads: 2000 x 6 x 3 = 36000 floats.
    vertices.reserve(mainCount * tubeCount * 6 * 3);
    for (int a = 0; a < mainCount; ++a)
        for (int k = 0; k < tubeCount; ++k)
            appendTriangles(vertices, {P(a, k), P(a, k + 1), P(a + 1, k + 1), P(a + 1, k + 1),
                                       P(a + 1, k), P(a, k)});
}

void CodeGenerateModel::genScaleModel(QVector<float>& vertices)
{
    const float s = handleUnit();
    appendShaft(vertices, s);
    // The cube has edge 0.2 s, starts at x = s and is centred on the axis, with c = -0.1 s and d =
    // 0.1 s.
    const float b = 0.2f * s;
    const float c = -b / 2.0f;
    const float d = c + b;
    // Corners 0 to 3 form the near face and 4 to 7 the far one in the same order, so i and i + 4
    // are joined by an edge along x. The index table below depends on this order.
    const QVector3D corner[8] = {{s, c, c},     {s, c, d},     {s, d, d},     {s, d, c},
                                 {s + b, c, c}, {s + b, c, d}, {s + b, d, d}, {s + b, d, c}};
    const int faces[12][3] = {{0, 1, 3}, {1, 2, 3}, {0, 4, 5}, {0, 5, 1}, {1, 5, 6}, {1, 6, 2},
                              {3, 6, 7}, {3, 2, 6}, {0, 3, 7}, {0, 7, 4}, {4, 7, 6}, {4, 6, 5}};
    for (const auto& f : faces)
        appendTriangles(vertices, {corner[f[0]], corner[f[1]], corner[f[2]]});
}
