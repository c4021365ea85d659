/*
 * Fills the gap between two rows of points with triangles, and cuts single triangles into smaller
 * ones. The strip builders replace their outputs through StripWriter, while subdivideTriangle and
 * splitTriangleByCut append to theirs. Strip triangles share one winding, from a across to b, so
 * swapping a and b flips the normals.
 */
#include "core/TriangleStrips.h"

#include "core/CoreLog.h"
#include "core/printerHelper.h"

namespace printerHelper {

namespace {

// Collects the strip's triangles into the two parallel outputs.
class StripWriter
{
public:
    // Clears the outputs even for 0 triangles, which is why callers build the writer before they
    // return on unusable input. An output must not be one of the input paths, as it would be
    // emptied here.
    StripWriter(std::vector<QVector3D>& vertices, std::vector<QVector3D>& normals, size_t triangles)
        : m_vertices(vertices), m_normals(normals)
    {
        m_vertices.clear();
        m_normals.clear();
        m_vertices.reserve(triangles * 3);
        m_normals.reserve(triangles * 3);
    }

    void add(const QVector3D& p, const QVector3D& q, const QVector3D& r)
    {
        // Corners that coincide or lie on one line give a zero cross product, and the normal is
        // then the null vector.
        const QVector3D n = QVector3D::crossProduct(q - p, r - p).normalized();
        m_vertices.insert(m_vertices.end(), {p, q, r});
        m_normals.insert(m_normals.end(), {n, n, n});
    }

private:
    std::vector<QVector3D>& m_vertices;
    std::vector<QVector3D>& m_normals;
};

// The greedy step: the shorter diagonal wins, ties advance on a. Returns
// true when it advanced on b.
bool greedyStep(const QVector3D& a0, const QVector3D& a1, const QVector3D& b0,
                const QVector3D& b1, StripWriter& writer)
{
    // For a0 (0,0,0), a1 (3,0,0), b0 (0,1,0), b1 (1,1,0) the squared diagonals are 10 and 2, so b
    // advances.
    if (squaredDistance3f(b0, a1) > squaredDistance3f(a0, b1)) {
        writer.add(a0, b0, b1);
        return true;
    }
    writer.add(b0, a1, a0);
    return false;
}

size_t nearestIndex(const std::vector<QVector3D>& points, const QVector3D& to)
{
    // Index 0 is also the answer for an empty list or when no squared distance is below 1e9, so
    // callers must rule out an empty list first. Among equal distances the lowest index wins.
    size_t best = 0;
    float bestDistance = 1e9f;
    for (size_t i = 0; i < points.size(); ++i) {
        const float d = float(squaredDistance3f(points[i], to));
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

} // namespace

void triangulateBetweenPaths(const std::vector<QVector3D>& a, const std::vector<QVector3D>& b,
                             std::vector<QVector3D>& vertices, std::vector<QVector3D>& normals)
{
    // Points are paired by index, so both paths need the same count; 4 points each make 3 quads
    // and 6 triangles.
    const bool usable = a.size() == b.size() && a.size() >= 2;
    StripWriter writer(vertices, normals, usable ? 2 * (a.size() - 1) : 0);
    if (!usable)
        return;
    for (size_t i = 0; i + 1 < a.size(); ++i) {
        writer.add(a[i], b[i], b[i + 1]);
        writer.add(a[i], b[i + 1], a[i + 1]);
    }
}

void triangulateBetweenPolylines(const std::vector<QVector3D>& a,
                                 const std::vector<QVector3D>& b,
                                 std::vector<QVector3D>& vertices,
                                 std::vector<QVector3D>& normals)
{
    const bool usable = !a.empty() && !b.empty() && (a.size() >= 2 || b.size() >= 2);
    // Each triangle uses up one segment of either path: 3 and 5 points give 2 + 4 = 6 triangles.
    StripWriter writer(vertices, normals, usable ? a.size() + b.size() - 2 : 0);
    if (!usable)
        return;
    size_t ia = 0, ib = 0;
    while (ia + 1 < a.size() && ib + 1 < b.size()) {
        if (greedyStep(a[ia], a[ia + 1], b[ib], b[ib + 1], writer))
            ++ib;
        else
            ++ia;
    }
    // At most one of these two loops has segments left; it fans them around the other path's last
    // point. A one-point path skips the greedy loop and gets its whole fan here.
    for (; ib + 1 < b.size(); ++ib)
        writer.add(a.back(), b[ib], b[ib + 1]);
    for (; ia + 1 < a.size(); ++ia)
        writer.add(b.back(), a[ia + 1], a[ia]);
}

void triangulateBetweenLoops(const std::vector<QVector3D>& a, const std::vector<QVector3D>& b,
                             std::vector<QVector3D>& vertices, std::vector<QVector3D>& normals,
                             int extra)
{
    if (a.size() < 2 || b.size() < 2)
        qCWarning(coreLog) << "tri bad path";
    // Signed, so that a negative extra can bring the count to 0 or below and be refused. Going
    // once round two loops of 4 points takes 8 steps: extra = 2 gives 8, extra = 0 stops two
    // short.
    const long long count = (a.empty() || b.empty()) ? 0 : extra + (long long)(a.size() + b.size()) - 2;
    const bool usable = (a.size() >= 2 || b.size() >= 2) && count > 0;
    StripWriter writer(vertices, normals, usable ? size_t(count) : 0);
    if (!usable)
        return;
    size_t ia = 0;
    // The loops may begin at unrelated places; starting b at its point nearest a[0] keeps the
    // strip from being twisted.
    size_t ib = nearestIndex(b, a[0]);
    for (long long k = 0; k < count; ++k) {
        const size_t na = (ia + 1) % a.size();
        const size_t nb = (ib + 1) % b.size();
        if (greedyStep(a[ia], a[na], b[ib], b[nb], writer))
            ib = nb;
        else
            ia = na;
    }
}

// Halves the longest edge until no squared edge length exceeds maxSq, keeping the winding. Whether
// an edge is split depends on its own length alone, so triangles sharing an edge get the same
// points on it. Sides 3, 4, 5 with maxSq 9 end as three triangles: 5 is halved, then 4.
void subdivideTriangle(const QVector3D& a, const QVector3D& b, const QVector3D& c, float maxSq,
                       std::vector<QVector3D>& out)
{
    const float ab = (b - a).lengthSquared();
    const float bc = (c - b).lengthSquared();
    const float ca = (a - c).lengthSquared();
    // A limit that is not positive could never be met: keep the triangle.
    if (maxSq > 0.0f && ca > std::max({maxSq, ab, bc})) {
        const QVector3D m = (a + c) * 0.5f;
        subdivideTriangle(c, m, b, maxSq, out);
        subdivideTriangle(m, a, b, maxSq, out);
    } else if (maxSq > 0.0f && bc > std::max(maxSq, ab)) {
        const QVector3D m = (b + c) * 0.5f;
        subdivideTriangle(b, m, a, maxSq, out);
        subdivideTriangle(m, c, a, maxSq, out);
    } else if (maxSq > 0.0f && ab > maxSq) {
        const QVector3D m = (a + b) * 0.5f;
        subdivideTriangle(a, m, c, maxSq, out);
        subdivideTriangle(m, b, c, maxSq, out);
    } else {
        out.insert(out.end(), {a, b, c});
    }
}

// Entries of -1 mean no cut there; edgeCut[i] lies on the edge from v[i] to v[i+1]. For a cut
// through a corner, onCut[i] replaces v[i] and the cut edge must be the opposite one.
void splitTriangleByCut(const int32_t v[3], const int32_t onCut[3], const int32_t edgeCut[3],
                        std::vector<IndexTriple>& out)
{
    for (int i = 0; i < 3; ++i) {
        if (onCut[i] == -1)
            continue;
        for (int e = 0; e < 3; ++e) {
            if (edgeCut[e] == -1)
                continue;
            out.push_back({v[(i + 2) % 3], onCut[i], edgeCut[e]});
            out.push_back({onCut[i], v[(i + 1) % 3], edgeCut[e]});
            return;
        }
        // The cut only touches this corner: nothing is appended.
        return;
    }
    for (int i = 0; i < 3; ++i) {
        const int32_t p = edgeCut[i];
        const int32_t q = edgeCut[(i + 1) % 3];
        if (p == -1 || q == -1)
            continue;
        // The corner between both cut edges comes off, and the remaining quad is split in two. For
        // v {0,1,2} and edgeCut {7,8,-1} this gives {7,1,8}, {7,8,2} and {7,2,0}, all in the
        // source winding.
        out.push_back({p, v[(i + 1) % 3], q});
        out.push_back({p, q, v[(i + 2) % 3]});
        out.push_back({p, v[(i + 2) % 3], v[i]});
        return;
    }
}

} // namespace printerHelper
