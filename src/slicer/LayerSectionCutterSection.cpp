// Small section helpers of the layer cut: triangles and edges cut at one
// height, and point lists scaled about a centre.
#include "slicer/LayerSectionCutter.h"

// Appends what each edge gives in turn, without clearing out. A corner exactly at h belongs to two
// edges and is therefore added twice: with corner heights 0, 1, 2 and h = 1 the middle corner
// comes out twice, then one interpolated point follows.
void LayerSectionCutter::sectionTriangle(const QVector3D& a, const QVector3D& b, const QVector3D& c, float h, Path& out)
{
    const QVector3D* edges[3][2] = {{&a, &b}, {&b, &c}, {&c, &a}};
    for (const auto& edge : edges) {
        const QVector3D& p = *edge[0];
        const QVector3D& q = *edge[1];
        // A falling or level edge goes on with its ends swapped, which meets sectionEdge's need
        // for the lower end first. A level edge at h gives both its ends there.
        if (!(p.z() < q.z())) {
            sectionEdge(q, p, h, out);
            continue;
        }
        if (h < p.z() || h > q.z())
            continue;
        if (h == p.z())
            out.push_back(p.toVector2D());
        else if (h == q.z())
            out.push_back(q.toVector2D());
        else
            out.push_back(interpolateAt_(p, q, h));
    }
}

void LayerSectionCutter::sectionEdge(const QVector3D& lower, const QVector3D& upper, float h, Path& out)
{
    if (h < lower.z() || h > upper.z())
        return;
    const bool lowerAdded = h == lower.z();
    if (lowerAdded)
        out.push_back(lower.toVector2D());
    if (h == upper.z())
        out.push_back(upper.toVector2D());
    else if (!lowerAdded)
        out.push_back(interpolateAt_(lower, upper, h));
}

QVector2D LayerSectionCutter::interpolateAt_(const QVector3D& p, const QVector3D& q, float h)
{
    // Callers come here with h strictly between the two heights, so dz is not zero. Heights 1 and
    // 3 with h = 1.5 give a quarter of the way.
    const float dz = q.z() - p.z(), rise = h - p.z();
    return QVector2D(p.x() + (q.x() - p.x()) * rise / dz, p.y() + (q.y() - p.y()) * rise / dz);
}

void LayerSectionCutter::scalePointsAbout(QVector3D* points, int count, const QVector3D& centre, float sx, float sy)
{
    for (int i = 0; i < count; ++i) {
        QVector3D& p = points[i];
        // Equals centre + s * (p - centre): centre 10, scale 2 and x 12 give 24 - 10 = 14.
        p = QVector3D(sx * p.x() - (sx - 1) * centre.x(), sy * p.y() - (sy - 1) * centre.y(), p.z());
    }
}
