#pragma once

// Test models with known overhangs and low points, and the checks the
// support-point tests share.

#include <QVector2D>
#include <QVector3D>

#include <cmath>
#include <vector>

#include "core/Model.h"
#include "support/MeshGenerators.h"

namespace OverhangModels {

using MeshGenerators::TriangleList;

inline double signedVolume(const TriangleList& t)
{
    double v = 0.0;
    for (size_t i = 0; i + 2 < t.size(); i += 3)
        v += QVector3D::dotProduct(t[i], QVector3D::crossProduct(t[i + 1], t[i + 2]));
    return v / 6.0;
}

inline void orientOutward(TriangleList& t)
{
    if (signedVolume(t) < 0.0)
        for (size_t i = 0; i + 2 < t.size(); i += 3)
            std::swap(t[i + 1], t[i + 2]);
}

// A prism: the profile (x, z) swept along y from y0 to y1. The caps are fans
// about `centre`, so the profile must be star-shaped about it.
inline TriangleList extrudeProfile(const std::vector<QVector2D>& profile, const QVector2D& centre, float y0, float y1)
{
    auto at = [](const QVector2D& p, float y) { return QVector3D(p.x(), y, p.y()); };
    TriangleList out;
    const size_t n = profile.size();
    for (size_t i = 0; i < n; ++i) {
        const QVector2D& a = profile[i];
        const QVector2D& b = profile[(i + 1) % n];
        out.insert(out.end(), {at(centre, y0), at(a, y0), at(b, y0)});
        out.insert(out.end(), {at(centre, y1), at(b, y1), at(a, y1)});
        MeshGenerators::addQuad(out, at(b, y0), at(a, y0), at(a, y1), at(b, y1));
    }
    orientOutward(out);
    return out;
}

// A T: a stem 2 wide and 10 high under a bar 10 wide and 2 thick, 6 deep.
inline TriangleList tShape()
{
    return extrudeProfile({{4, 0}, {6, 0}, {6, 10}, {10, 10}, {10, 12}, {0, 12}, {0, 10}, {4, 10}}, {5, 11}, 0, 6);
}

// A wall with a ledge 4 long whose underside rises by `degrees` from the
// wall outwards.
inline TriangleList ledge(double degrees)
{
    const float rise = float(4.0 * std::tan(degrees * M_PI / 180.0));
    return extrudeProfile({{0, 0}, {2, 0}, {2, 4}, {6, 4 + rise}, {6, 12}, {0, 12}}, {1, 6}, 0, 6);
}

// A slab 12 x 12 whose flat underside at z 10 carries downward spikes, each
// a single vertex `depth` below the underside; the top is at z 14.
struct SpikePlate
{
    TriangleList triangles;
    std::vector<QVector3D> tips;
};

inline SpikePlate spikePlate(const std::vector<std::pair<QVector2D, float>>& spikes)
{
    const int n = 12;
    auto bottom = [&](int i, int j) {
        for (const auto& s : spikes)
            if (int(s.first.x()) == i && int(s.first.y()) == j)
                return QVector3D(float(i), float(j), 10.0f - s.second);
        return QVector3D(float(i), float(j), 10.0f);
    };
    auto topAt = [](int i, int j) { return QVector3D(float(i), float(j), 14.0f); };
    SpikePlate plate;
    TriangleList& t = plate.triangles;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            MeshGenerators::addQuad(t, bottom(i, j), bottom(i, j + 1), bottom(i + 1, j + 1), bottom(i + 1, j));
            MeshGenerators::addQuad(t, topAt(i, j), topAt(i + 1, j), topAt(i + 1, j + 1), topAt(i, j + 1));
        }
    for (int k = 0; k < n; ++k) {
        MeshGenerators::addQuad(t, bottom(k, 0), bottom(k + 1, 0), topAt(k + 1, 0), topAt(k, 0));
        MeshGenerators::addQuad(t, bottom(n, k), bottom(n, k + 1), topAt(n, k + 1), topAt(n, k));
        MeshGenerators::addQuad(t, bottom(k + 1, n), bottom(k, n), topAt(k, n), topAt(k + 1, n));
        MeshGenerators::addQuad(t, bottom(0, k + 1), bottom(0, k), topAt(0, k), topAt(0, k + 1));
    }
    orientOutward(t);
    for (const auto& s : spikes)
        plate.tips.push_back(bottom(int(s.first.x()), int(s.first.y())));
    return plate;
}

inline Model* makeModel(const TriangleList& triangles)
{
    auto* model = new Model(QStringLiteral("overhang.stl"));
    MeshGenerators::addTo(model->_m_mesh, triangles);
    model->_m_mesh.finishBuilding();
    model->updateBoundingBox();
    return model;
}

// Odd crossings of the upward ray from p: p lies in material.
inline bool insideSolid(const TriangleList& t, const QVector3D& at)
{
    // Off the grid lines, so the ray never runs along a shared edge.
    const QVector3D p = at + QVector3D(1.234e-4f, 2.345e-4f, 0.0f);
    int crossings = 0;
    for (size_t i = 0; i + 2 < t.size(); i += 3) {
        const QVector3D &a = t[i], &b = t[i + 1], &c = t[i + 2];
        const double d = (double(b.x()) - a.x()) * (double(c.y()) - a.y()) - (double(c.x()) - a.x()) * (double(b.y()) - a.y());
        if (std::fabs(d) < 1e-12)
            continue;
        const double u = ((double(p.x()) - a.x()) * (double(c.y()) - a.y()) - (double(c.x()) - a.x()) * (double(p.y()) - a.y())) / d;
        const double v = ((double(b.x()) - a.x()) * (double(p.y()) - a.y()) - (double(p.x()) - a.x()) * (double(b.y()) - a.y())) / d;
        if (u < 0 || v < 0 || u + v > 1)
            continue;
        const double z = a.z() + u * (double(b.z()) - a.z()) + v * (double(c.z()) - a.z());
        if (z > p.z())
            ++crossings;
    }
    return crossings % 2 == 1;
}

// Sample points on every face whose normal lies within `angle` degrees of
// straight down, spaced about `step` apart.
inline std::vector<QVector3D> overhangSamples(const TriangleList& t, double angle, float step)
{
    std::vector<QVector3D> out;
    const float limit = float(-std::cos(angle * M_PI / 180.0));
    for (size_t i = 0; i + 2 < t.size(); i += 3) {
        const QVector3D n = QVector3D::normal(t[i], t[i + 1], t[i + 2]);
        if (n.z() >= limit)
            continue;
        const float edge = std::max({(t[i + 1] - t[i]).length(), (t[i + 2] - t[i]).length(), (t[i + 2] - t[i + 1]).length()});
        const int k = std::max(1, int(std::ceil(edge / step)));
        for (int a = 0; a <= k; ++a)
            for (int b = 0; a + b <= k; ++b) {
                const float u = float(a) / k, v = float(b) / k;
                out.push_back(t[i] + u * (t[i + 1] - t[i]) + v * (t[i + 2] - t[i]));
            }
    }
    return out;
}

} // namespace OverhangModels
