/*
 * Decides whether a point or a closed path lies inside another closed path, for float points and
 * for integer ones. Both point tests share one ray-crossing count in which the boundary counts as
 * inside. The path tests reduce to a single point test where they can: the float one probes beside
 * an edge of inner, the integer one takes a vertex that outer does not have. Only when every inner
 * vertex is also an outer vertex does the integer test build a ContainmentWalk over the edges of
 * both.
 */
#include "core/PathContainment.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/CoreLog.h"
#include "core/DiagnosticLines.h"
#include "core/PathUtils.h"
#include "core/printerHelper.h"

namespace printerHelper {

namespace {

// Side values of the crossing test, in double from float differences or in
// 64 bits from integers.
double sideOf(float a, float b, float c, float d)
{
    // A product of two floats is exact in double, so only the differences passed in and this
    // subtraction can round.
    return double(a) * double(b) - double(c) * double(d);
}

int64_t sideOf(int32_t a, int32_t b, int32_t c, int32_t d)
{
    // The first factor of each product is widened, so the products are 64-bit; the differences
    // passed in are taken in 32 bits and must fit there.
    return int64_t(a) * b - int64_t(c) * d;
}

float px(const QVector2D& p) { return p.x(); }
float py(const QVector2D& p) { return p.y(); }
int32_t px(const Vec2i& p) { return p.x; }
int32_t py(const Vec2i& p) { return p.y; }

template <typename Point>
bool pointInPolygon(const Point& p, const std::vector<Point>& path)
{
    if (path.empty())
        return false;
    if (path.size() == 1)
        return path[0] == p;
    const size_t n = path.size();
    // The walk must begin at a vertex off p's height. Begun on it, the first and last edges could
    // belong to one run and be counted apart.
    size_t start = n;
    for (size_t k = 0; k < n && start == n; ++k)
        if (py(path[k]) != py(p))
            start = k;
    // Every vertex is at p's height, so the path is flat and its extent in x decides.
    if (start == n) {
        auto [lo, hi] = std::minmax_element(path.begin(), path.end(),
                                            [](const Point& a, const Point& b) { return px(a) < px(b); });
        return px(*lo) <= px(p) && px(p) <= px(*hi);
    }

    // For the diamond (5,0), (0,5), (-5,0), (0,-5) and p = (1,0), the edge up to (5,0) counts one
    // crossing and the next edge, up from (5,0), continues the run uncounted. The two edges on the
    // left give positive sides, so the total is 1 and p is inside.
    enum class Last { None, Up, Down };
    Last state = Last::None;
    int crossings = 0;
    // A crossing strictly right of p counts once per run of the same kind,
    // so a boundary that only touches the ray at a vertex counts twice.
    auto onSide = [&](auto side, Last kind) {
        if (side < 0) {
            if (state != kind)
                ++crossings;
            state = state != kind ? kind : Last::None;
        } else {
            state = Last::None;
        }
        return side == 0;
    };
    // The next index wraps by a compare: a division per edge would cost
    // more than the rest of the step.
    size_t k = start;
    do {
        const size_t next = k + 1 == n ? 0 : k + 1;
        const Point& c = path[k];
        const Point& nx = path[next];
        // A level edge that misses p leaves the state alone, so up, level, up to the right of p is
        // still one crossing.
        if (py(c) == py(p) && py(nx) == py(p)) {
            if (std::min(px(c), px(nx)) <= px(p) && px(p) <= std::max(px(c), px(nx)))
                return true;
        } else if (py(c) <= py(p) && py(p) <= py(nx)) {
            if (onSide(sideOf(py(nx) - py(c), px(p) - px(c), px(nx) - px(c), py(p) - py(c)),
                       Last::Up))
                return true;
        } else if (py(nx) <= py(p) && py(p) <= py(c)) {
            // The edge's ends are swapped against the case above, so that a negative side again
            // means the edge is to the right of p.
            if (onSide(sideOf(px(p) - px(nx), py(c) - py(nx), px(c) - px(nx), py(p) - py(nx)),
                       Last::Down))
                return true;
        } else {
            state = Last::None;
        }
        k = next;
    } while (k != start);
    return crossings % 2 == 1;
}

// The walk of the exact containment test over the directed graph of both
// paths (outer's edges first in every out-list).
class ContainmentWalk
{
public:
    // Needs both paths wound the same way and every inner vertex present in outer. Both addPath
    // calls come before the edges, because addEdges looks numbers up and QHash::value gives 0, a
    // real point's number, for a missing key.
    ContainmentWalk(const std::vector<Vec2i>& outer, const std::vector<Vec2i>& inner)
        : m_budget(outer.size() + inner.size())
    {
        addPath(outer);
        addPath(inner);
        addEdges(outer);
        addEdges(inner);
    }

    // False when the walk fails (reported); otherwise answer says whether
    // inner lies inside outer.
    bool run(int64_t outerArea, bool& answer)
    {
        if (m_out[0].empty()) {
            qCWarning(coreLog) << "ERROR PCP 1";
            return false;
        }
        // Point 0 is outer's first vertex and the first entry in its list is outer's own edge, so
        // the walk sets out along outer.
        m_path = {0, m_out[0][0]};
        Vec2i incoming = direction(0, m_path[1]);
        // The budget is the number of edges in both paths, so a walk that never returns to its
        // start ends as a failure instead of looping.
        for (size_t step = 0; step < m_budget; ++step) {
            const int t = m_path.back();
            const int q = m_path[m_path.size() - 2];
            const std::vector<int>& out = m_out[size_t(t)];
            int next = -1;
            if (out.size() == 1) {
                if (out[0] == q) {
                    VOLMIRAX_ERROR_LINE("pathContainPathInt");
                    return false;
                }
                next = out[0];
            } else {
                // An edge from t back to q is the other path running along the edge just walked in
                // the opposite direction. With equal winding the two interiors then lie on
                // opposite sides of it, so inner is outside.
                if (std::find(out.begin(), out.end(), q) != out.end()) {
                    answer = false;
                    return true;
                }
                bool parallel = false;
                next = chooseTurn(t, incoming, out, parallel);
                if (parallel) {
                    answer = true;
                    return true;
                }
                if (next < 0) {
                    qCWarning(coreLog) << "ERROR PCP 1";
                    return false;
                }
            }
            if (next == m_path[0]) {
                // Keeping to the most clockwise way traces the outline of both paths together,
                // which differs from outer's once inner reaches beyond it. For the L (0,0), (4,0),
                // (4,2), (2,2), (2,4), (0,4) and the inner triangle (4,2), (2,4), (2,2), the walk
                // cuts from (4,2) to (2,4) and encloses 14 against outer's 12, so the answer is
                // false.
                answer = std::llabs(loopArea()) == std::llabs(outerArea);
                return true;
            }
            incoming = direction(t, next);
            m_path.push_back(next);
        }
        VOLMIRAX_ERROR_LINE("pathContainPathInt");
        return false;
    }

private:
    // Equal points share one number, which is what joins the two paths where they touch.
    void addPath(const std::vector<Vec2i>& path)
    {
        for (const Vec2i& p : path) {
            const uint64_t key = intPointKey(p);
            if (!m_numbers.contains(key)) {
                m_numbers.insert(key, int(m_points.size()));
                m_points.push_back(p);
            }
        }
        m_out.resize(m_points.size());
    }

    void addEdges(const std::vector<Vec2i>& path)
    {
        for (size_t i = 0; i < path.size(); ++i) {
            const int from = m_numbers.value(intPointKey(path[i]));
            const int to = m_numbers.value(intPointKey(path[(i + 1) % path.size()]));
            // Repeated neighbouring points would give an edge of no length, which has no direction
            // to turn by.
            if (from != to)
                m_out[size_t(from)].push_back(to);
        }
    }

    Vec2i direction(int from, int to) const
    {
        const Vec2i& a = m_points[size_t(from)];
        const Vec2i& b = m_points[size_t(to)];
        return Vec2i(b.x - a.x, b.y - a.y);
    }

    // The most clockwise way on; a candidate parallel to the chosen one means
    // a shared edge running the same way.
    int chooseTurn(int t, const Vec2i& incoming, const std::vector<int>& out, bool& parallel) const
    {
        // A clockwise turn beats any other, so left, which also takes straight on, is used only
        // when no right turn exists. Coming in along (0,2) with ways (-2,0) and (-2,2), both are
        // left turns; the second lies clockwise of the first and is chosen.
        int right = -1, left = -1;
        Vec2i rightDir, leftDir;
        for (int k : out) {
            const Vec2i d = direction(t, k);
            if (cross2Int(incoming, d) < 0) {
                if (right < 0) {
                    right = k;
                    rightDir = d;
                } else if (cross2Int(rightDir, d) == 0) {
                    parallel = true;
                    return -1;
                } else if (cross2Int(rightDir, d) < 0) {
                    right = k;
                    rightDir = d;
                }
            } else if (right < 0) {
                if (left < 0) {
                    left = k;
                    leftDir = d;
                } else if (cross2Int(leftDir, d) == 0) {
                    parallel = true;
                    return -1;
                } else if (cross2Int(leftDir, d) < 0) {
                    left = k;
                    leftDir = d;
                }
            }
        }
        return right >= 0 ? right : left;
    }

    int64_t loopArea() const
    {
        std::vector<Vec2i> loop;
        for (int i : m_path)
            loop.push_back(m_points[size_t(i)]);
        return polygonArea2Int(loop);
    }

    size_t m_budget;
    QHash<uint64_t, int> m_numbers;
    std::vector<Vec2i> m_points;
    std::vector<std::vector<int>> m_out;
    std::vector<int> m_path;
};

bool isVertexOf(const Vec2i& p, const std::vector<Vec2i>& path)
{
    return std::find(path.begin(), path.end(), p) != path.end();
}

// An inner path of two shared points lies inside when it runs along an edge.
bool segmentIsOuterEdge(const std::vector<Vec2i>& outer, const std::vector<Vec2i>& inner)
{
    const size_t n = outer.size();
    // inner[0] must be a vertex of outer, which the caller has checked; otherwise j would be n and
    // the neighbours wrong.
    const size_t j = size_t(std::find(outer.begin(), outer.end(), inner[0]) - outer.begin());
    return inner[1] == outer[(j + n - 1) % n] || inner[1] == outer[(j + 1) % n];
}

} // namespace

bool pointInPolygon2f(QVector2D p, const std::vector<QVector2D>& path)
{
    return pointInPolygon(p, path);
}

bool pointInPolygonInt(Vec2i p, const std::vector<Vec2i>& path)
{
    return pointInPolygon(p, path);
}

// Tests one probe point for the whole of inner, so the answer holds for paths that do not cross.
// The probe is the middle of the first edge long enough to give a direction, moved 0.001 to
// inner's interior side, because on a shared edge the boundary would count as inside either way.
// For the edge (0,0) to (2,0) with the interior on the left it is (1, 0.001).
bool pathContainPath(const std::vector<QVector2D>& outer, const std::vector<QVector2D>& inner,
                     bool interiorOnLeft)
{
    if (outer.empty() || inner.empty())
        return false;
    const size_t n = inner.size();
    for (size_t i = 0; i < n; ++i) {
        const QVector2D& a = inner[i];
        const QVector2D& b = inner[(i + 1) % n];
        if (std::fabs(double(b.x() - a.x())) <= 0.01 && std::fabs(double(b.y() - a.y())) <= 0.01)
            continue;
        const QVector2D u = (b - a).normalized();
        const QVector2D offset = interiorOnLeft ? QVector2D(-u.y(), u.x()) * 0.001f
                                                : QVector2D(u.y(), -u.x()) * 0.001f;
        return pointInPolygon2f((a + b) * 0.5f + offset, outer);
    }
    // No edge is longer than 0.01 in x or y, so the mean of the points stands in for the probe.
    double sumX = 0.0, sumY = 0.0;
    for (const QVector2D& p : inner) {
        sumX += p.x();
        sumY += p.y();
    }
    return pointInPolygon2f(QVector2D(float(sumX / double(n)), float(sumY / double(n))), outer);
}

bool pathContainPathInt(const std::vector<Vec2i>& outer, const std::vector<Vec2i>& inner)
{
    if (outer.empty() || inner.empty())
        return false;
    if (outer.size() == 1)
        return inner.size() == 1 && inner[0] == outer[0];
    if (inner.size() == 1)
        return pointInPolygonInt(inner[0], outer);
    // The first vertex that outer lacks decides alone, which again supposes that the paths do not
    // cross. Past this loop every inner vertex is one of outer's.
    for (const Vec2i& p : inner)
        if (!isVertexOf(p, outer))
            return pointInPolygonInt(p, outer);

    const int64_t innerArea = polygonArea2Int(inner);
    if (innerArea == 0) {
        if (inner.size() == 2)
            return segmentIsOuterEdge(outer, inner);
        VOLMIRAX_ERROR_LINE("pathContainPathInt");
        return false;
    }
    const int64_t outerArea = polygonArea2Int(outer);
    // The walk reads a shared edge run in opposite directions as outside, so both copies are first
    // brought to the same winding.
    std::vector<Vec2i> outerCcw = outer;
    std::vector<Vec2i> innerCcw = inner;
    if (outerArea < 0)
        reversePath(outerCcw);
    if (innerArea < 0)
        reversePath(innerCcw);
    ContainmentWalk walk(outerCcw, innerCcw);
    bool answer = false;
    // A failed walk counts as not contained.
    return walk.run(outerArea, answer) && answer;
}

} // namespace printerHelper
