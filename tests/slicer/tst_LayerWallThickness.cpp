// The wall-thickness figure of contours given directly: shapes whose
// outside reaches deep into them, around corners and along spirals, where
// the flood that marks the outside and the grassfire after it have most to
// do. The figures were taken from the measurement as it stood before its
// flood was rewritten; both ways must agree to the float.
#include "core/ElementMesh.h"
#include "slicer/LayerWallThickness.h"
#include "slicer/SlicerElement.h"

#include <QtTest>

#include <cmath>
#include <vector>

using Path = std::vector<QVector2D>;
using Paths = std::vector<Path>;

Q_DECLARE_METATYPE(Paths)

namespace {

Path rectangle(float x0, float y0, float x1, float y1)
{
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

// A comb: a bar along the bottom with `teeth` teeth standing up from it,
// or lying along x when `sideways`; the gaps between the teeth are the
// outside reaching in.
Path comb(int teeth, float tooth, float gap, float length, float bar, bool sideways)
{
    Path p;
    const float pitch = tooth + gap;
    p.push_back({0, 0});
    p.push_back({teeth * pitch - gap, 0});
    for (int k = teeth - 1; k >= 0; --k) {
        const float right = k * pitch + tooth, left = k * pitch;
        p.push_back({right, bar + length});
        p.push_back({left, bar + length});
        if (k > 0) {
            p.push_back({left, bar});
            p.push_back({left - gap, bar});
        }
    }
    // The teeth's outline above ran right to left along the top; close at
    // the bar's left end.
    Path out;
    for (const QVector2D& q : p)
        out.push_back(sideways ? QVector2D(q.y(), q.x()) : q);
    if (sideways)
        std::reverse(out.begin(), out.end());
    return out;
}

// A band of width `width` wound along a spiral of `turns` turns.
Path spiral(float turns, float inner, float pitch, float width)
{
    Path outer, back;
    const int steps = int(turns * 64);
    for (int i = 0; i <= steps; ++i) {
        const double a = 2.0 * M_PI * i / 64.0;
        const double r = inner + pitch * a / (2.0 * M_PI);
        const QVector2D dir(float(std::cos(a)), float(std::sin(a)));
        outer.push_back(dir * float(r + width / 2));
        back.push_back(dir * float(r - width / 2));
    }
    Path p = outer;
    p.insert(p.end(), back.rbegin(), back.rend());
    return p;
}

Paths shifted(Paths paths, QVector2D by)
{
    for (Path& p : paths)
        for (QVector2D& q : p)
            q += by;
    return paths;
}

} // namespace

class tst_LayerWallThickness : public QObject
{
    Q_OBJECT
private slots:
    void figureOfShapes_data();
    void figureOfShapes();
};

void tst_LayerWallThickness::figureOfShapes_data()
{
    QTest::addColumn<Paths>("contours");
    QTest::addColumn<float>("figure");
    QTest::newRow("comb, teeth up") << Paths{comb(6, 2.0f, 3.0f, 20.0f, 3.0f, false)} << 1.76666653f;
    QTest::newRow("comb, teeth along x") << Paths{comb(6, 2.0f, 3.0f, 20.0f, 3.0f, true)} << 1.76666653f;
    QTest::newRow("spiral band") << shifted({spiral(2.5f, 3.0f, 5.0f, 2.0f)}, {17, 17}) << 1.76666653f;
    QTest::newRow("square, hole, island") << Paths{rectangle(0, 0, 30, 30), rectangle(5, 5, 25, 25),
                                                   rectangle(10, 10, 20, 20)}
                                          << 5.0999999f;
    QTest::newRow("comb with a hole in its bar")
        << Paths{comb(6, 3.0f, 2.0f, 15.0f, 8.0f, false), rectangle(2, 2, 20, 6)} << 3.79476404f;
}

void tst_LayerWallThickness::figureOfShapes()
{
    QFETCH(Paths, contours);
    QFETCH(float, figure);
    ElementMesh mesh;
    SlicerElement element;
    element.mesh = &mesh;
    // 40 mm across: cells of 2/3 mm, so the gaps above are a few cells wide.
    element.boxMin = QVector3D(-2, -2, 0);
    element.boxMax = QVector3D(38, 38, 10);
    LayerWallThickness walls;
    walls.setup({element});
    // Placed off the origin: the figure is measured in the model's own frame.
    const QVector3D position(12.5f, -7.25f, 0);
    const float measured = walls.measure(shifted(contours, position.toVector2D()), position);
    QVERIFY2(measured == figure, qPrintable(QString::number(double(measured), 'g', 9)));
    // The grid is left clean: the same contours give the same figure again.
    QVERIFY(walls.measure(shifted(contours, position.toVector2D()), position) == measured);
}

QTEST_MAIN(tst_LayerWallThickness)
#include "tst_LayerWallThickness.moc"
