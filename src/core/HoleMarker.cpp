/*
 * Builds a green marker around a point as a tapered prism with its axis along the given direction.
 * The tip and base centres are placed first, then a radial vector is turned about the axis to give
 * two rings of corners, which are joined into a fan at the tip and two triangles per side. The
 * base end stays open. Non-free markers are turned to follow the view's up direction.
 */
#include "core/HoleMarker.h"

#include <QMatrix4x4>

#include <cmath>

#include "core/VertexFill.h"
#include "core/printerHelper.h"
#include "core/HoleMarkerPort.h"
#include "core/ViewStatePort.h"

namespace {

const double kPi = 3.14159265358979323846;

// Rotation of v about the unit axis u by theta (right-hand rule).
QVector3D rotateAbout(const QVector3D& v, const QVector3D& u, float theta)
{
    const float c = std::cos(theta);
    const float s = std::sin(theta);
    return v * c + QVector3D::crossProduct(u, v) * s + u * (QVector3D::dotProduct(u, v) * (1.0f - c));
}

// The plate axis most nearly perpendicular to u (the first of equals).
QVector3D leastAlignedAxis(const QVector3D& u)
{
    const QVector3D axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    QVector3D best = axes[0];
    float smallest = 1e8f;
    for (const QVector3D& e : axes) {
        const float d = std::fabs(QVector3D::dotProduct(u, e));
        if (d < smallest) {
            smallest = d;
            best = e;
        }
    }
    return best;
}

// The view's up direction in scene coordinates.
QVector3D viewUp()
{
    const ViewStatePort* view = ViewStatePort::instance();
    const QMatrix4x4 inverse = (view->viewTranslateMatrix * view->viewRotateMatrix).inverted();
    // The normal matrix covers just the 3x3 part, so the view's translation does not affect the
    // direction.
    return printerHelper::mat3MulVec3f(inverse.normalMatrix(), QVector3D(0, 1, 0));
}

// Writes the triangle at *written unless it has a NaN.
void writeTriangle(QVector<float>* out, int* written, const QVector3D& a, const QVector3D& b,
                   const QVector3D& c)
{
    // A skipped triangle does not advance the position, so the next one takes its place and the
    // unused floats gather at the end.
    if (vertexFill::hasNaN(a, b, c))
        return;
    const QVector3D n = vertexFill::faceNormal(a, b, c);
    float* at = out->data() + *written;
    writeColoredVertex(at, a, n, 0x00FF00);
    writeColoredVertex(at + 9, b, n, 0x00FF00);
    writeColoredVertex(at + 18, c, n, 0x00FF00);
    *written += 27;
}

} // namespace

void buildHoleMarkerMesh(bool freeAxis, const QVector3D& point, const QVector3D& direction,
                         float length, float back, int sides, float angle, QVector<float>* out,
                         float taper)
{
    const int n = std::max(sides, 0);
    const float k = HoleMarkerPort::instance()->holePerspective() == 1 ? 0.6f : 0.3f;
    const QVector3D tip = point + (length * direction) * k;
    const float q = back / length;
    const QVector3D base = point - (length * direction) * q;
    const float kq = k + q;
    // Chosen so that the radius at the point itself is length / 2 for a unit direction and a
    // radial as long as the axis. With k = q = 0.3 and taper 0.5 the divisor is 0.75: about 0.667
    // length at the tip, 0.333 at the base and 0.5 midway.
    const float r0 = (length * 0.5f) / ((1.0f - taper) * q / kq + taper);

    QVector3D axis = base - tip;
    QVector3D radial;
    float a0 = 0.0f;
    if (freeAxis) {
        radial = QVector3D::crossProduct(axis, leastAlignedAxis(axis));
        axis.normalize();
    } else {
        const QVector3D up = viewUp();
        const float axisLength = axis.length();
        axis.normalize();
        // Removes the part of up along the axis, then scales to the axis length, which the
        // division in s cancels again.
        radial = (up - QVector3D::dotProduct(up, axis) * axis).normalized() * axisLength;
        // Even counts turn by half a step, so at angle 0 a flat side faces up instead of a corner:
        // 45 degrees for four sides.
        a0 = float(double(angle) + (n > 0 && n % 2 == 0 ? kPi / n : 0.0));
    }

    const float s = r0 / (kq * length);
    QVector<QVector3D> top(n), bottom(n);
    for (int i = 0; i < n; ++i) {
        const float theta = float(-double(a0) - i * 2.0 * kPi / n);
        const QVector3D ring = rotateAbout(radial, axis, theta);
        top[i] = s * ring + tip;
        bottom[i] = (s * taper) * ring + base;
    }

    // Room for four triangles per side at 27 floats each, though three are written: six sides fill
    // 486 of 648 floats and the rest stay zero.
    out->fill(0.0f, n * 108);
    int written = 0;
    for (int i = 0; i < n; ++i)
        writeTriangle(out, &written, tip, top[i], top[(i + 1) % n]);
    for (int i = 0; i < n; ++i) {
        const int next = (i + 1) % n;
        writeTriangle(out, &written, top[i], bottom[i], bottom[next]);
        writeTriangle(out, &written, bottom[next], top[next], top[i]);
    }
}
