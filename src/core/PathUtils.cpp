/*
 * Measures, cleans and resamples outlines held as point vectors. The point-thinning functions
 * differ in their closeness test, which they pass as a lambda to one of two shared templates: one
 * scans from the back, the other forward over a linked list. The even samplers first work out how
 * many equal pieces a segment needs, then fill them in, and the closed-path resamplers join such
 * segments edge by edge. No state survives a call.
 */
#include "core/PathUtils.h"

#include <cmath>
#include <cstdlib>
#include <list>

namespace printerHelper {

namespace {

// Removing kind, shared by every path type: erases the earlier point of each
// close pair from the back, then trims trailing points close to the first.
template <typename Path, typename Close>
void removeClose(Path& path, Close close)
{
    // Going backwards, an erase shifts only points already tested, and the next earlier point is
    // compared with the survivor: x = 0, 1, 2 with an inclusive tolerance of 1 leaves 0, 2. The
    // signed count lets an empty path start at -2 and skip the loop.
    for (int n = int(path.size()) - 2; n >= 0; --n)
        if (close(path[n], path[n + 1]))
            path.erase(path.begin() + n);
    if (path.size() < 2)
        return;
    while (path.size() > 1 && close(path.back(), path.front()))
        path.pop_back();
}

// Merging kind on a linked list, so each removal is constant time.
template <typename Point, typename Close>
void mergeClose(std::vector<Point>& path, Close close)
{
    if (path.size() < 2)
        return;
    // Noted before merging, because the trailing loop below drops the repeated first point
    // whenever it tests as close.
    const bool arrivedClosed = path.front() == path.back();
    std::list<Point> points(path.begin(), path.end());
    auto reference = points.begin();
    for (auto it = std::next(points.begin()); it != points.end();) {
        // Compared with the last point kept, not the direct neighbour, so small steps cannot add
        // up unseen: 0, 0.6, 1.2 with tolerance 1 keeps 0 and 1.2.
        if (close(*reference, *it)) {
            it = points.erase(it);
        } else {
            reference = it;
            ++it;
        }
    }
    while (points.size() >= 2 && close(points.back(), points.front()))
        points.pop_back();
    path.assign(points.begin(), points.end());
    if (arrivedClosed)
        path.push_back(path.front());
}

// Inclusive; a NaN difference compares false, so such points never count as close.
bool within(float difference, double tol)
{
    return std::fabs(double(difference)) <= tol;
}

// Needs n >= 1. The ends are stored as given, so rounding touches only the points between. Neither
// a nor b may refer into out, since resize can move its storage.
void fillEvenly2f(const QVector2D& a, const QVector2D& b, int n, std::vector<QVector2D>& out)
{
    out.resize(size_t(n) + 1);
    out[0] = a;
    for (int k = 1; k < n; ++k)
        out[size_t(k)] = a + (b - a) * float(k) / float(n);
    out[size_t(n)] = b;
}

// Number of equal pieces, set by the axis that needs more. For dx 10, dy 3 and steps 4 and 1 the
// quotients truncate to 2 and 3, giving 4 pieces of 2.5 by 0.75; the added one keeps each piece
// below its step.
int xySampleCount(double dx, double dy, double stepX, double stepY)
{
    if (!(stepX > 0.0) || !(stepY > 0.0))
        return 1;
    return int(std::max(std::trunc(std::fabs(dx) / stepX), std::trunc(std::fabs(dy) / stepY))) + 1;
}

// Each edge gives up its last point because the next edge starts with it; the closing edge thereby
// drops the repeat of path[0]. The sampler must leave at least one point in edge, and out must not
// be path, as it is cleared first.
template <typename Sample>
void resampleClosed(const std::vector<QVector2D>& path, std::vector<QVector2D>& out, Sample sample)
{
    out.clear();
    std::vector<QVector2D> edge;
    const size_t n = path.size();
    for (size_t k = 0; k < n; ++k) {
        sample(path[k], path[(k + 1) % n], edge);
        out.insert(out.end(), edge.begin(), edge.end() - 1);
    }
}

} // namespace

int64_t polygonArea2Int(const std::vector<Vec2i>& path)
{
    const size_t n = path.size();
    if (n < 3)
        return 0;
    // The closing edge is summed after the loop: wrapping the index inside
    // it would cost a division per point.
    int64_t sum = 0;
    for (size_t i = 0; i + 1 < n; ++i) {
        const Vec2i& p = path[i];
        const Vec2i& q = path[i + 1];
        // One factor is widened first, so the product is formed in 64 bits. The square (0,0),
        // (2,0), (2,2), (0,2) sums to 8, twice its area of 4.
        sum += int64_t(p.x) * q.y - int64_t(p.y) * q.x;
    }
    sum += int64_t(path[n - 1].x) * path[0].y - int64_t(path[n - 1].y) * path[0].x;
    return sum;
}

double polygonArea(const std::vector<QVector2D>& path, int count)
{
    const int n = (count < 0 || count > int(path.size())) ? int(path.size()) : count;
    // The terms in index order, the closing one last, as a wrapped index
    // would give them, without its division per point.
    const auto term = [&path](int i, int j) {
        const QVector2D& p = path[size_t(i)];
        const QVector2D& q = path[size_t(j)];
        return double(p.x()) * q.y() - double(p.y()) * q.x();
    };
    double sum = 0.0;
    for (int i = 0; i + 1 < n; ++i)
        sum += term(i, i + 1);
    if (n > 0)
        sum += term(n - 1, 0);
    return sum * 0.5;
}

// Sums the cross products of a triangle fan around the last point. The final step pairs that point
// with itself and adds zero.
QVector3D polygonNormal3f(const std::vector<QVector3D>& path)
{
    if (path.size() < 3)
        return QVector3D();
    const QVector3D origin = path.back();
    QVector3D sum;
    for (size_t i = 1; i < path.size(); ++i)
        sum += QVector3D::crossProduct(path[i - 1] - origin, path[i] - origin);
    return sum * 0.5f;
}

void orientLoop(std::vector<QVector3D>& path, const QVector3D& direction)
{
    if (path.size() < 3 || QVector3D::dotProduct(polygonNormal3f(path), direction) >= 0.0f)
        return;
    // A B C D becomes A D C B. A loop without area, or one edge-on to direction, has a dot product
    // of 0 and stays as it is.
    std::reverse(path.begin() + 1, path.end());
}

void removeClosePoints2f(std::vector<QVector2D>& path, float tol)
{
    // Closeness is judged per axis, not by distance: with tol 1 an offset of (0.9, 0.9) counts as
    // close.
    removeClose(path, [tol](const QVector2D& a, const QVector2D& b) {
        return within(a.x() - b.x(), tol) && within(a.y() - b.y(), tol);
    });
}

void removeClosePoints3f(std::vector<QVector3D>& path, float tol)
{
    removeClose(path, [tol](const QVector3D& a, const QVector3D& b) {
        return within(a.x() - b.x(), tol) && within(a.y() - b.y(), tol) &&
               within(a.z() - b.z(), tol);
    });
}

void removeClosePointsInt(std::vector<Vec2i>& path, int tol)
{
    removeClose(path, [tol](const Vec2i& a, const Vec2i& b) {
        // Widened before subtracting, so coordinates of opposite sign cannot overflow.
        return std::llabs(int64_t(a.x) - b.x) <= tol && std::llabs(int64_t(a.y) - b.y) <= tol;
    });
}

void removeClosePointsInt64(QVector<ClipperLib::IntPoint>& path, int tol)
{
    const int64_t t = tol;
    removeClose(path, [t](const ClipperLib::IntPoint& a, const ClipperLib::IntPoint& b) {
        return std::llabs(a.X - b.X) <= t && std::llabs(a.Y - b.Y) <= t;
    });
}

void mergeClosePoints2f(std::vector<QVector2D>& path, double tol)
{
    mergeClose(path, [tol](const QVector2D& a, const QVector2D& b) {
        return tol > std::fabs(double(a.x() - b.x())) && tol > std::fabs(double(a.y() - b.y()));
    });
}

void mergeClosePoints3f(std::vector<QVector3D>& path, double tol)
{
    mergeClose(path, [tol](const QVector3D& a, const QVector3D& b) {
        return within(a.x() - b.x(), tol) && within(a.y() - b.y(), tol) &&
               within(a.z() - b.z(), tol);
    });
}

// The piece count follows the longer axis extent, not the length: from (0,0) to (10,4) with step
// 3, 10 / 3 + 1 truncates to 4 pieces, hence 5 points 2.5 apart in x.
void sampleSegment2f(const QVector2D& a, const QVector2D& b, double step,
                     std::vector<QVector2D>& out)
{
    const float longest = std::max(std::fabs(b.y() - a.y()), std::fabs(b.x() - a.x()));
    const int n = step > 0.0 ? int(std::trunc(double(longest) / step + 1.0)) : 1;
    fillEvenly2f(a, b, n, out);
}

void sampleSegmentXY2f(const QVector2D& a, const QVector2D& b, double stepX, double stepY,
                       std::vector<QVector2D>& out)
{
    fillEvenly2f(a, b, xySampleCount(b.x() - a.x(), b.y() - a.y(), stepX, stepY), out);
}

void sampleSegmentXY2d(const Vec2d& a, const Vec2d& b, double stepX, double stepY,
                       std::vector<Vec2d>& out)
{
    const int n = xySampleCount(b.x - a.x, b.y - a.y, stepX, stepY);
    out.resize(size_t(n) + 1);
    out[0] = a;
    for (int k = 1; k < n; ++k)
        out[size_t(k)] = Vec2d(a.x + (b.x - a.x) * k / n, a.y + (b.y - a.y) * k / n);
    out[size_t(n)] = b;
}

// Unlike the even samplers, this reaches b only when the length is a multiple of step: length 10
// with step 4 gives points at 0, 4 and 8. Each point is computed from a, so position errors do not
// build up along the segment.
void stepAlongSegment2f(const QVector2D& a, const QVector2D& b, double step,
                        std::vector<QVector2D>& out)
{
    out.clear();
    out.push_back(a);
    if (!(step > 0.0))
        return;
    const double length = double((b - a).length());
    const QVector2D s = (b - a).normalized() * float(step);
    double travelled = step;
    for (int k = 1; travelled <= length; ++k, travelled += step)
        out.push_back(a + s * float(k));
}

void resamplePolyline(const std::vector<QVector2D>& path, double step,
                      std::vector<QVector2D>& out)
{
    resampleClosed(path, out, [step](const QVector2D& a, const QVector2D& b,
                                     std::vector<QVector2D>& edge) {
        sampleSegment2f(a, b, step, edge);
    });
}

void resamplePath(const std::vector<QVector2D>& path, double stepX, double stepY,
                  std::vector<QVector2D>& out)
{
    resampleClosed(path, out, [stepX, stepY](const QVector2D& a, const QVector2D& b,
                                             std::vector<QVector2D>& edge) {
        sampleSegmentXY2f(a, b, stepX, stepY, edge);
    });
}

} // namespace printerHelper
