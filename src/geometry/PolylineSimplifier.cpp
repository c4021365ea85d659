/*
 * Smooths a polyline in stages that hand their results on through segments_: edges are built,
 * measured, pulled straight where they jog and measured again. Then a walk from a chosen segment
 * groups them up to a corner, a short segment or the terminal, and adds either a vertex or a
 * sampled Bezier curve to output_. Very small inputs skip the smoothing. Since closed_ and the
 * working buffers are members, one object can serve only one call at a time.
 */
#include "geometry/PolylineSimplifier.h"

#include <algorithm>
#include <cmath>

#include "core/DistanceQueries.h"
#include "core/printerHelper.h"

namespace {

constexpr double nearTolerance = 0.002;

bool near(const QVector2D& a, const QVector2D& b)
{
    return printerHelper::nearlyEqual2f(a, b, nearTolerance);
}

double cross(const QVector2D& a, const QVector2D& b)
{
    return double(a.x()) * b.y() - double(a.y()) * b.x();
}

double dot(const QVector2D& a, const QVector2D& b)
{
    return double(a.x()) * b.x() + double(a.y()) * b.y();
}

QVector2D midpoint(const QVector2D& a, const QVector2D& b)
{
    return (a + b) * 0.5f;
}

} // namespace

// The angle is in radians: 0.2617994 is 15 degrees, so the cosine limit is about 0.966.
PolylineSimplifier::PolylineSimplifier()
    : shortLimit_(1.0f), spacing_(0.1f), cornerCosine_(std::cos(0.2617994f))
{
}

// t has to be above zero, because spacing_ later divides curve lengths to give sample counts.
void PolylineSimplifier::setTolerance(float t)
{
    shortLimit_ = t;
    spacing_ = float(0.3 * t);
}

void PolylineSimplifier::simplifyOpen(const std::vector<QVector2D>& in, std::vector<QVector2D>& out)
{
    closed_ = false;
    simplify_(in, out);
}

void PolylineSimplifier::simplifyClosed(const std::vector<QVector2D>& in, std::vector<QVector2D>& out)
{
    closed_ = true;
    simplify_(in, out);
}

void PolylineSimplifier::simplify_(const std::vector<QVector2D>& in, std::vector<QVector2D>& out)
{
    // out is emptied before in is read, so the two must be different vectors.
    out.clear();
    output_.clear();
    if (in.size() < 4) {
        out = in;
        return;
    }
    buildSegments_(in);
    // From three segments on, a segment's two neighbours are distinct and an open polyline has an
    // inner segment to start from.
    if (segments_.size() < 3) {
        if (!segments_.empty()) {
            out.push_back(segments_[0].start);
            for (const Segment& s : segments_)
                out.push_back(s.end);
        }
    } else {
        measureSegments_();
        straightenSteps_();
        // Moved vertices change directions and lengths, and with them isShort, all of which the
        // grouping reads.
        measureSegments_();
        if (closed_)
            smoothClosed_();
        else
            smoothOpen_();
        // Adjoining pieces can both emit the midpoint where they meet; this keeps one of the two.
        for (size_t i = 0; i < output_.size(); ++i)
            if (i == 0 || !near(output_[i], output_[i - 1]))
                out.push_back(output_[i]);
    }
    if (closed_ && out.size() >= 2)
        out.push_back(out.front());
}

void PolylineSimplifier::buildSegments_(const std::vector<QVector2D>& in)
{
    segments_.clear();
    const size_t n = in.size();
    // A closed polyline has one more edge, from the last point to the first. If the input already
    // repeats its first point, that edge is dropped below.
    const size_t count = closed_ ? n : n - 1;
    for (size_t i = 0; i < count; ++i) {
        const QVector2D& a = in[i];
        const QVector2D& b = in[(i + 1) % n];
        if (!near(a, b))
            segments_.push_back({a, b, QVector2D(), 0.0f, false});
    }
}

void PolylineSimplifier::measureSegments_()
{
    for (Segment& s : segments_) {
        s.u = (s.end - s.start).normalized();
        s.length = (s.end - s.start).length();
        s.isShort = s.length < shortLimit_;
    }
}

int PolylineSimplifier::wrap_(int i) const
{
    const int n = int(segments_.size());
    // The remainder of a negative number is negative in C++, hence the second step: with n = 5, -1
    // gives -1, then 4.
    return ((i % n) + n) % n;
}

// A short segment entered turning one way and left turning the other is a
// jog: both of its vertices move towards the line through its neighbours.
void PolylineSimplifier::straightenSteps_()
{
    const int n = int(segments_.size());
    // Shifts are gathered first and applied afterwards, so every jog is judged on unmoved
    // vertices. When two jogs follow each other, both write the vertex between them and the later
    // write stays.
    std::vector<QVector2D> shift(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const Segment& s = segments_[size_t(i)];
        if (!s.isShort)
            continue;
        const Segment& p = segments_[size_t(wrap_(i - 1))];
        const Segment& nx = segments_[size_t(wrap_(i + 1))];
        const double turnIn = cross(p.u, s.u);
        const double turnOut = cross(s.u, nx.u);
        if (!((turnIn > 0 && turnOut < 0) || (turnIn < 0 && turnOut > 0)))
            continue;
        QVector2D nearest;
        const double dStart = printerHelper::distancePointToSegment2f(s.start, p.start, s.end, nearest);
        const double dEnd = printerHelper::distancePointToSegment2f(s.end, s.start, nx.end, nearest);
        // The difference of the directions points into the bend. For (0,0)-(10,0)-(10,1)-(20,1)
        // with a limit above 1, both distances are about 0.995, so the vertices move by about
        // 0.498, to (9.65, 0.35) and (10.35, 0.65).
        shift[size_t(i)] = float(0.5 * dStart) * (s.u - p.u).normalized();
        shift[size_t(wrap_(i + 1))] = float(0.5 * dEnd) * (nx.u - s.u).normalized();
    }
    // Open polylines straighten every inner vertex; closed ones also the
    // vertex where the last segment meets the first.
    auto moveVertex = [this](int k, const QVector2D& by) {
        segments_[size_t(wrap_(k - 1))].end += by;
        segments_[size_t(k)].start += by;
    };
    for (int k = 1; k < n; ++k)
        moveVertex(k, shift[size_t(k)]);
    if (closed_)
        moveVertex(0, shift[0]);
}

// Last segment of the group that starts at g, walking by step; terminal
// ends the walk.
int PolylineSimplifier::groupEnd_(int g, int step, int terminal) const
{
    int e = g;
    if (g == terminal)
        return e;
    for (int c = wrap_(g + step);; c = wrap_(c + step)) {
        const Segment& seg = segments_[size_t(c)];
        // A short segment joins the group whatever its direction and ends it; the callers start
        // the next group from it.
        if (seg.isShort)
            return c;
        // The comparison is with the group's first segment, not the previous one, so a slow bend
        // also ends the group once it has turned too far.
        if (dot(seg.u, segments_[size_t(g)].u) < cornerCosine_)
            return e;
        e = c;
        if (c == terminal)
            return e;
    }
}

QVector2D PolylineSimplifier::vertexAfter_(int k, int step) const
{
    const Segment& s = segments_[size_t(k)];
    return step > 0 ? s.end : s.start;
}

void PolylineSimplifier::emitCurve_(int g, int e, int step)
{
    const Segment& first = segments_[size_t(g)];
    const Segment& last = segments_[size_t(e)];
    const QVector2D startMid = midpoint(first.start, first.end);
    controls_.clear();
    double length = 0.5 * first.length + 0.5 * last.length;
    for (int k = g; k != e; k = wrap_(k + step)) {
        controls_.push_back(startMid);
        controls_.push_back(vertexAfter_(k, step));
        if (k != g)
            length += segments_[size_t(k)].length;
    }
    controls_.push_back(midpoint(last.start, last.end));
    // The count covers inner samples only: a length of 2 at spacing 0.3 gives 6, so 8 points with
    // both ends.
    emitBezier_(controls_, std::max(1, int(length / spacing_)));
}

// de Casteljau in float: the first control point, h inner samples, the last.
void PolylineSimplifier::emitBezier_(const std::vector<QVector2D>& controls, int samples)
{
    output_.push_back(controls.front());
    if (controls.size() == 1)
        return;
    for (int i = 1; i <= samples; ++i) {
        const float t = float(i) / float(samples + 1);
        scratch_ = controls;
        // Works in place: j rises, so scratch_[j + 1] still holds the previous level's value when
        // it is read.
        for (size_t level = scratch_.size() - 1; level > 0; --level)
            for (size_t j = 0; j < level; ++j)
                scratch_[j] = scratch_[j] * (1.0f - t) + scratch_[j + 1] * t;
        output_.push_back(scratch_[0]);
    }
    output_.push_back(controls.back());
}

void PolylineSimplifier::smoothOpen_()
{
    // The walk starts at the shortest inner segment, the first one on a tie, and runs from there
    // to each end in turn.
    const int n = int(segments_.size());
    int s0 = 1;
    for (int i = 2; i <= n - 2; ++i)
        if (segments_[size_t(i)].length < segments_[size_t(s0)].length)
            s0 = i;
    auto endPiece = [this](int k, int step) {
        const Segment& s = segments_[size_t(k)];
        emitBezier_({midpoint(s.start, s.end), vertexAfter_(k, step)},
                    std::max(1, int(0.5 * s.length / spacing_)));
    };
    for (int g = s0; g != n - 1;) {
        const int e = groupEnd_(g, 1, n - 1);
        if (e == g) {
            output_.push_back(segments_[size_t(g)].end);
            g = g + 1;
        } else {
            emitCurve_(g, e, 1);
            g = e;
        }
    }
    endPiece(n - 1, 1);
    // The forward half is turned round so that the backward walk can append to it at the starting
    // segment; the last reversal restores the input order.
    std::reverse(output_.begin(), output_.end());
    for (int g = s0; g != 0;) {
        const int e = groupEnd_(g, -1, 0);
        if (e == g) {
            output_.push_back(segments_[size_t(g)].start);
            g = g - 1;
        } else {
            emitCurve_(g, e, -1);
            g = e;
        }
    }
    endPiece(0, -1);
    std::reverse(output_.begin(), output_.end());
}

void PolylineSimplifier::smoothClosed_()
{
    const int n = int(segments_.size());
    int s0 = 0;
    for (int i = 1; i < n; ++i)
        if (segments_[size_t(i)].length < segments_[size_t(s0)].length)
            s0 = i;
    int g = s0;
    // Start and terminal are the same segment, so the first groupEnd_ returns at once and that
    // segment's end goes out as a vertex. The test has to come last, or the loop would never run.
    do {
        const int e = groupEnd_(g, 1, s0);
        if (e == g) {
            output_.push_back(segments_[size_t(g)].end);
            g = wrap_(g + 1);
        } else {
            emitCurve_(g, e, 1);
            g = e;
        }
    } while (g != s0);
}
