#pragma once

#include <QVector3D>

#include <cmath>
#include <utility>
#include <vector>

// The section of a closed, outward-facing triangle list (three corners a
// triangle) by the plane at height z: its area in the plane's square
// millimetres, the length of its outline and its centre of area.
struct MeshSection
{
    double area = 0;
    double outline = 0;
    double centreX = 0;
    double centreY = 0;
};

inline MeshSection meshSectionAt(const std::vector<QVector3D>& t, float z)
{
    MeshSection s;
    double signedArea = 0, momentX = 0, momentY = 0;
    for (size_t i = 0; i + 2 < t.size(); i += 3) {
        QVector3D cut[2];
        int n = 0;
        for (int e = 0; e < 3 && n < 2; ++e) {
            const QVector3D& a = t[i + e];
            const QVector3D& b = t[i + (e + 1) % 3];
            if ((a.z() < z) != (b.z() < z))
                cut[n++] = a + (b - a) * ((z - a.z()) / (b.z() - a.z()));
        }
        if (n < 2)
            continue;
        // The outline runs anticlockwise seen from above: the surface's
        // outward normal points to its right.
        const QVector3D normal = QVector3D::crossProduct(t[i + 1] - t[i], t[i + 2] - t[i]);
        const QVector3D d = cut[1] - cut[0];
        if (d.y() * normal.x() - d.x() * normal.y() < 0)
            std::swap(cut[0], cut[1]);
        const double x0 = cut[0].x(), y0 = cut[0].y(), x1 = cut[1].x(), y1 = cut[1].y();
        const double cross = x0 * y1 - x1 * y0;
        signedArea += 0.5 * cross;
        momentX += (x0 + x1) * cross / 6.0;
        momentY += (y0 + y1) * cross / 6.0;
        s.outline += std::hypot(x1 - x0, y1 - y0);
    }
    s.area = std::fabs(signedArea);
    if (signedArea != 0) {
        s.centreX = momentX / signedArea;
        s.centreY = momentY / signedArea;
    }
    return s;
}
