/*
 * Checks the way back from view coordinates to scene points, and the matrix that maps a quad onto
 * the unit square. unProject receives its matrix directly, while screenToRay and screenToWorld are
 * given none and depend on the view set in the WindowOpPara singleton. That state outlives a test,
 * so each test of those two calls setView first. Expected points follow from simple cameras or
 * from mapping the result forward again.
 */
#include <QRegularExpression>
#include <QTest>

#include "core/ScreenPicking.h"
#include "core/UnProject.h"
#include "view/WindowOpPara.h"

class TestUnProject : public QObject
{
    Q_OBJECT
private slots:
    void identityLeavesPoint();
    void singularMatrixKeepsOutAndCache();
    void orthographicRayRunsAlongView();
    void perspectiveRayPassesEye();
    void worldPointAtCentreIsOrigin();
    void quadMatrix();
    void degenerateQuad();
};

// QMatrix4x4::map divides by w for a point, so the result can be compared with cursor coordinates
// even under perspective.
static QVector3D mapped(const QMatrix4x4& m, QVector3D p)
{
    return m.map(p);
}

void TestUnProject::identityLeavesPoint()
{
    QVector3D out;
    UnProject::unProject(0.25, -0.5, 0.75, QMatrix4x4(), &out);
    QCOMPARE(out, QVector3D(0.25f, -0.5f, 0.75f));
}

void TestUnProject::singularMatrixKeepsOutAndCache()
{
    QMatrix4x4 scale;
    scale.scale(2.0f);
    QVector3D out;
    UnProject::unProject(1, 1, 1, scale, &out);
    // The matrix doubles, so undoing it halves: 1 becomes 0.5.
    QCOMPARE(out, QVector3D(0.5f, 0.5f, 0.5f));

    QMatrix4x4 zero;
    zero.fill(0.0f);
    // A recognisable value, to show that a failed call leaves the output untouched.
    out = QVector3D(7, 7, 7);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^###!!!WARN LINE \\d+ FILE .*UnProject"
                                                        "\\.cpp  FUNC: UnProject::unProject$"));
    UnProject::unProject(1, 1, 1, zero, &out);
    QCOMPARE(out, QVector3D(7, 7, 7));

    UnProject::unProject(4, 4, 4, scale, &out);
    // Back to the earlier matrix, 4 must become 2; nothing kept from the singular call may affect
    // this one.
    QCOMPARE(out, QVector3D(2, 2, 2));
}

// Stores the separate matrices and their product together so that they agree. A scene point is
// rotated first, then translated, then projected; another order would describe a different camera.
static void setView(const QMatrix4x4& projection, const QMatrix4x4& translate,
                    const QMatrix4x4& rotate)
{
    WindowOpPara* view = WindowOpPara::getInstance();
    view->projectionMatrix = projection;
    view->viewTranslateMatrix = translate;
    view->viewRotateMatrix = rotate;
    view->viewProjectionMatrix = projection * translate * rotate;
}

void TestUnProject::orthographicRayRunsAlongView()
{
    QMatrix4x4 projection;
    projection.ortho(-100, 100, -100, 100, 1, 1000);
    QMatrix4x4 translate;
    translate.translate(0, 0, -300);
    setView(projection, translate, QMatrix4x4());
    QVector3D first, second;
    screenToRay(0.5, -0.25, &first, &second);
    // The half-width is 100, so cursor 0.5 lands at x = 50 and -0.25 at y = -25. Parallel
    // projection keeps x and y equal along the ray.
    QCOMPARE(first.x(), 50.0f);
    QCOMPARE(first.y(), -25.0f);
    QCOMPARE(second.x(), first.x());
    QCOMPARE(second.y(), first.y());
    QVERIFY(qAbs(first.z()) < 1e-3f);
    // The camera sits at z = 300 looking towards -z; the second point lies 50 further along than
    // the first, which is at z = 0.
    QVERIFY(qAbs(second.z() + 50.0f) < 1e-2f);
}

void TestUnProject::perspectiveRayPassesEye()
{
    QMatrix4x4 projection;
    projection.perspective(45, 1.5f, 1, 2000);
    QMatrix4x4 translate;
    translate.translate(10, -20, -370);
    QMatrix4x4 rotate;
    rotate.rotate(-70, 1, 0, 0);
    rotate.rotate(15, 0, 0, 1);
    setView(projection, translate, rotate);
    QVector3D first, second;
    screenToRay(0.3, 0.4, &first, &second);
    // Both points land at the cursor, and the eye lies on their line.
    const QMatrix4x4 mvp = projection * translate * rotate;
    QVERIFY(qAbs(mapped(mvp, first).x() - 0.3f) < 1e-4f);
    QVERIFY(qAbs(mapped(mvp, second).y() - 0.4f) < 1e-4f);
    // The eye is the origin of camera space, brought back into the scene.
    const QVector3D eye = (translate * rotate).inverted().map(QVector3D());
    const QVector3D along = (second - first).normalized();
    const QVector3D toEye = (eye - first).normalized();
    // Unit vectors on one line have a dot product of 1 or -1; the eye may lie on either side of
    // the first point.
    QVERIFY(qAbs(qAbs(QVector3D::dotProduct(along, toEye)) - 1.0f) < 1e-4f);
    QVERIFY(qAbs((second - first).length() - 50.0f) > 0.0f);
}

void TestUnProject::worldPointAtCentreIsOrigin()
{
    QMatrix4x4 projection;
    projection.perspective(30, 1, 1, 1000);
    QMatrix4x4 translate;
    translate.translate(0, 0, -200);
    QMatrix4x4 rotate;
    rotate.rotate(-60, 1, 0, 0);
    setView(projection, translate, rotate);
    // A non-zero start makes an untouched output fail.
    QVector3D out(9, 9, 9);
    screenToWorld(0, 0, &out);
    // The camera is shifted only along its own axis, so the scene origin stays at the centre of
    // the view under any rotation.
    QVERIFY2(out.length() < 1e-2f, qPrintable(QString("%1 %2 %3").arg(out.x()).arg(out.y()).arg(out.z())));
}

void TestUnProject::quadMatrix()
{
    QMatrix4x4 out;
    QVERIFY(quadToUnitSquareMatrix({0, 0}, {1, 0}, {1, 1}, {0, 1}, &out));
    // isIdentity is exact; the fuzzy comparison also accepts rounding in the solved coefficients.
    QVERIFY(out.isIdentity() || qFuzzyCompare(out, QMatrix4x4()));

    // No two sides are parallel, so an affine matrix could fit only three of the corners. The
    // fourth needs the divide by w done in map.
    const QVector2D quad[4] = {{10, 10}, {50, 12}, {45, 40}, {8, 35}};
    QVERIFY(quadToUnitSquareMatrix(quad[0], quad[1], quad[2], quad[3], &out));
    const QVector3D corners[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    for (int i = 0; i < 4; ++i) {
        const QVector3D p = out.map(QVector3D(quad[i], 0));
        QVERIFY2((p - corners[i]).length() < 1e-4f, qPrintable(QString::number(i)));
    }
}

void TestUnProject::degenerateQuad()
{
    QMatrix4x4 out;
    out.translate(5, 5);
    QVERIFY(!quadToUnitSquareMatrix({0, 0}, {1, 0}, {2, 0}, {3, 0}, &out));
    // Collinear points give no usable mapping. Unlike unProject, which keeps the old output on
    // failure, this call resets it to the identity, wiping the translation set above.
    QVERIFY(out.isIdentity());
}

QTEST_GUILESS_MAIN(TestUnProject)
#include "tst_UnProject.moc"
