#include "core/PathUtils.h"
#include "slicer/SectionContourTracer.h"

#include <QtTest>

#include <cmath>

class tst_SectionContourTracer : public QObject
{
    Q_OBJECT
private slots:
    void openEndsJoined();
};

void tst_SectionContourTracer::openEndsJoined()
{
    SectionContourTracer tracer;
    SectionContourTracer::PathList open = {{{0, 0}, {1, 0}, {1, 1}}, {{1.01f, 1.0f}, {0, 1}, {0, 0.01f}}, {{5, 5}, {6, 6}}};
    SectionContourTracer::PathList closed;
    tracer.closeOpenContours(open, closed);
    QVERIFY(open.empty());
    QCOMPARE(int(closed.size()), 1); // the lone two-point piece is dropped
    QCOMPARE(int(closed[0].size()), 7);
    QCOMPARE(closed[0].front(), closed[0].back());

    // Many pieces: the tolerant pass joins mutual nearest ends.
    SectionContourTracer::PathList ring;
    const int pieces = 150;
    for (int i = 0; i < pieces; ++i) {
        auto at = [](double t) { return QVector2D(float(10 * std::cos(t)), float(10 * std::sin(t))); };
        ring.push_back({at(2 * M_PI * i / pieces), at(2 * M_PI * (i + 0.99) / pieces)});
    }
    closed.clear();
    tracer.closeOpenContours(ring, closed);
    QCOMPARE(int(closed.size()), 1);
    QVERIFY(std::fabs(printerHelper::polygonArea(closed[0]) - M_PI * 100) < 1.0);
}

QTEST_MAIN(tst_SectionContourTracer)
#include "tst_SectionContourTracer.moc"
