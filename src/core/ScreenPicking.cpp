/*
 * Turns cursor positions into scene points by choosing a depth and undoing the view projection at
 * it, and computes the projective map from a quadrilateral to the unit square. The picking
 * functions read the matrices of the current ViewStatePort, so one must be installed.
 */
#include "core/ScreenPicking.h"

#include <cmath>

#include "core/UnProject.h"
#include "core/ViewStatePort.h"

void screenToRay(double x, double y, QVector3D* first, QVector3D* second)
{
    const ViewStatePort* view = ViewStatePort::instance();
    // The scene origin in eye space. The eye looks along negative z, so subtracting 50 below moves
    // away from it.
    const QVector3D eye = (view->viewTranslateMatrix * view->viewRotateMatrix).map(QVector3D());
    const float nearDepth = view->projectionMatrix.map(eye).z();
    const float farDepth =
        view->projectionMatrix.map(QVector3D(eye.x(), eye.y(), eye.z() - 50.0f)).z();
    UnProject::unProject(x, y, nearDepth, view->viewProjectionMatrix, first);
    UnProject::unProject(x, y, farDepth, view->viewProjectionMatrix, second);
}

void screenToWorld(double x, double y, QVector3D* out)
{
    const ViewStatePort* view = ViewStatePort::instance();
    const float depth = view->viewProjectionMatrix.map(QVector3D()).z();
    UnProject::unProject(x, y, depth, view->viewProjectionMatrix, out);
}

bool quadToUnitSquareMatrix(QVector2D p0, QVector2D p1, QVector2D p2, QVector2D p3,
                            QMatrix4x4* out)
{
    out->setToIdentity();
    const double x0 = p0.x(), y0 = p0.y(), x1 = p1.x(), y1 = p1.y();
    const double x2 = p2.x(), y2 = p2.y(), x3 = p3.x(), y3 = p3.y();
    const double dx1 = x1 - x2, dx2 = x3 - x2, dy1 = y1 - y2, dy2 = y3 - y2;
    const double sx = x0 - x1 + x2 - x3, sy = y0 - y1 + y2 - y3;
    // Twice the signed area of triangle p1 p2 p3; near zero, the divisions below would blow up.
    const double den = dx1 * dy2 - dy1 * dx2;
    if (std::abs(den) < 1e-6)
        return false;
    // g and h carry the perspective. For a parallelogram sx and sy are 0, so both vanish and the
    // map is affine: a square of side 2 at the origin gives a = e = 2.
    const double g = (sx * dy2 - sy * dx2) / den;
    const double h = (sy * dx1 - sx * dy1) / den;
    const double a = x1 - x0 + g * x1, b = x3 - x0 + h * x3;
    const double d = y1 - y0 + g * y1, e = y3 - y0 + h * y3;
    // Maps the unit square onto the quadrilateral; its inverse is the answer.
    const QMatrix4x4 forward(float(a), float(b), 0.0f, float(x0),
                             float(d), float(e), 0.0f, float(y0),
                             0.0f, 0.0f, 1.0f, 0.0f,
                             float(g), float(h), 0.0f, 1.0f);
    *out = forward.inverted();
    return true;
}
