#include "support/SupportTemplates.h"

#include <QVector3D>

#include <cmath>
#include <vector>

#include "core/Model.h"

namespace {

const float radius = 0.5f;
const float halfHeight = 0.5f;

struct Builder
{
    ElementMesh& mesh;
    void triangle(const QVector3D& a, const QVector3D& b, const QVector3D& c) { mesh.addTriangle(a, b, c); }
    void quad(const QVector3D& a, const QVector3D& b, const QVector3D& c, const QVector3D& d)
    {
        triangle(a, b, c);
        triangle(a, c, d);
    }
};

// A ring of n points at height z, counter-clockwise seen from +z, the first
// on +x. With n a multiple of four the ring reaches r on both axes.
std::vector<QVector3D> ring(int n, float r, float z)
{
    std::vector<QVector3D> points;
    points.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
        const double a = 2.0 * M_PI * i / n;
        points.emplace_back(float(r * std::cos(a)), float(r * std::sin(a)), z);
    }
    return points;
}

// A closed frustum between two rings of n points: a cylinder or prism when
// both radii agree, a cone or pyramid frustum otherwise.
void frustum(Builder& b, int n, float bottomRadius, float topRadius)
{
    const std::vector<QVector3D> bottom = ring(n, bottomRadius, -halfHeight);
    const std::vector<QVector3D> top = ring(n, topRadius, halfHeight);
    const QVector3D bottomCentre(0, 0, -halfHeight);
    const QVector3D topCentre(0, 0, halfHeight);
    for (int i = 0; i < n; ++i) {
        const int j = (i + 1) % n;
        b.quad(bottom[size_t(i)], bottom[size_t(j)], top[size_t(j)], top[size_t(i)]);
        b.triangle(topCentre, top[size_t(i)], top[size_t(j)]);
        b.triangle(bottomCentre, bottom[size_t(j)], bottom[size_t(i)]);
    }
}

// A UV sphere: `stacks` bands from pole to pole (even, so that the equator
// is a ring) and `slices` around (a multiple of four).
void sphere(Builder& b, int stacks, int slices)
{
    auto point = [&](int i, int j) {
        if (i == 0)
            return QVector3D(0, 0, radius);
        if (i == stacks)
            return QVector3D(0, 0, -radius);
        const double theta = M_PI * i / stacks;
        const double phi = 2.0 * M_PI * (j % slices) / slices;
        return QVector3D(float(radius * std::sin(theta) * std::cos(phi)),
                         float(radius * std::sin(theta) * std::sin(phi)), float(radius * std::cos(theta)));
    };
    for (int i = 0; i < stacks; ++i)
        for (int j = 0; j < slices; ++j) {
            const QVector3D p = point(i, j), q = point(i + 1, j), r = point(i + 1, j + 1), s = point(i, j + 1);
            if (i == 0)
                b.triangle(p, q, r);
            else if (i == stacks - 1)
                b.triangle(p, q, s);
            else
                b.quad(p, q, r, s);
        }
}

// An axis-aligned box of half-widths hx, hy at the bottom and tx, ty on top.
void box(Builder& b, float hx, float hy, float tx, float ty)
{
    const QVector3D p[8] = {{-hx, -hy, -halfHeight}, {hx, -hy, -halfHeight}, {hx, hy, -halfHeight},
                            {-hx, hy, -halfHeight},  {-tx, -ty, halfHeight}, {tx, -ty, halfHeight},
                            {tx, ty, halfHeight},    {-tx, ty, halfHeight}};
    b.quad(p[0], p[3], p[2], p[1]); // bottom
    b.quad(p[4], p[5], p[6], p[7]); // top
    b.quad(p[0], p[1], p[5], p[4]); // -y
    b.quad(p[1], p[2], p[6], p[5]); // +x
    b.quad(p[2], p[3], p[7], p[6]); // +y
    b.quad(p[3], p[0], p[4], p[7]); // -x
}

const char* const kShapes[] = {"Cylinder", "Cylinder_Rough", "Prism", "Sphere", "Cone", "Skate", "Cube"};

} // namespace

Model* SupportTemplates::create(const QString& shape)
{
    auto* model = new Model(QString());
    Builder b{model->_m_mesh};
    if (shape == QLatin1String("Cylinder"))
        frustum(b, 32, radius, radius);
    else if (shape == QLatin1String("Cylinder_Rough"))
        frustum(b, 16, radius, radius);
    else if (shape == QLatin1String("Prism"))
        frustum(b, 8, radius, radius);
    else if (shape == QLatin1String("Sphere"))
        sphere(b, 8, 16);
    else if (shape == QLatin1String("Cone"))
        frustum(b, 32, radius, radius / 2);
    else if (shape == QLatin1String("Skate"))
        box(b, radius, radius, radius / 2, radius / 2);
    else if (shape == QLatin1String("Cube"))
        box(b, radius, radius, radius, radius);
    else {
        delete model;
        return nullptr;
    }
    model->_m_mesh.finishBuilding();
    model->updateBoundingBox();
    return model;
}

QMap<QString, Model*> SupportTemplates::create()
{
    QMap<QString, Model*> templates;
    for (const char* shape : kShapes)
        templates.insert(QLatin1String(shape), create(QLatin1String(shape)));
    return templates;
}
