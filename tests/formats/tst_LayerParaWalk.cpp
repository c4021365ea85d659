#include <QTest>

#include "formats/LayerParaWalk.h"

// The values of each layer of a save: bottom or normal by the layer's
// middle, ramps between them, and the count of bottom layers so far.
class TestLayerParaWalk : public QObject
{
    Q_OBJECT
private slots:
    void exposures_data();
    void exposures();
    void bottomAndNormalMotion();
    void previewSummaryOverridesExposure();
};

namespace {
ProfilePrintPara profile()
{
    ProfilePrintPara p;
    p.layerHeight = 0.1;
    p.bottomLayerCount = 2;
    p.bottomLayerExposureTime = 20;
    p.normalExposureTime = 4;
    p.bottomLayerLiftHeight = 7;
    p.normalLayerLiftHeight = 5;
    p.normalLayerLiftHeight2 = 1;
    p.normalLayerDropHeight2 = 9; // more than the lift: limited to it
    p.bottomLightIntensityPWM = 150;
    p.normalLightIntensityPWM = 255;
    return p;
}

std::vector<float> tops(int n, float h)
{
    std::vector<float> out;
    for (int i = 0; i < n; ++i)
        out.push_back(float((i + 1) * double(h)));
    return out;
}
} // namespace

void TestLayerParaWalk::exposures_data()
{
    QTest::addColumn<int>("strategy");
    QTest::addColumn<int>("transition");
    QTest::addColumn<QVector<float>>("expected");
    QTest::newRow("steps") << 0 << 0 << QVector<float>{20, 20, 4, 4, 4};
    // Transition: (4 - 20) x (top - bottom) / ((n + 1) x h) + 20 while
    // (n + 0.5) x h > top - bottom.
    QTest::newRow("transition of 2") << 0 << 2 << QVector<float>{20, 20, 20 - 16.0f / 3, 20 - 32.0f / 3, 4};
    // Bottom ramp: (4 - 20) x top / bottom height + 20.
    QTest::newRow("bottom ramp") << 1 << 0 << QVector<float>{12, 4, 4, 4, 4};
}

void TestLayerParaWalk::exposures()
{
    QFETCH(int, strategy);
    QFETCH(int, transition);
    QFETCH(QVector<float>, expected);
    ProfilePrintPara p = profile();
    p.bottomExposureTimeStrategy = strategy;
    p.transitionLayerCount = transition;
    LayerParaWalk walk(p, tops(5, 0.1f));
    for (int i = 0; i < 5; ++i) {
        QVERIFY(walk.next());
        QCOMPARE(walk.layerIndex, i);
        QVERIFY2(qAbs(walk.layerExposureTime - expected[i]) < 1e-4f,
                 qPrintable(QStringLiteral("layer %1: %2").arg(i).arg(walk.layerExposureTime)));
    }
    QVERIFY(!walk.next());
}

void TestLayerParaWalk::bottomAndNormalMotion()
{
    LayerParaWalk walk(profile(), tops(4, 0.1f));
    QVERIFY(walk.next());
    QVERIFY(walk.bottomLayer);
    QCOMPARE(walk.layerLiftHeight, 7.0f);
    QCOMPARE(walk.layerLightIntensityPWM, 150.0f);
    QVERIFY(walk.next());
    QVERIFY(walk.next());
    QVERIFY(!walk.bottomLayer);
    QCOMPARE(walk.effectiveBottomCount, 2);
    QCOMPARE(walk.layerLiftHeight, 5.0f);
    QCOMPARE(walk.layerDropHeight2, 6.0f);
    QCOMPARE(walk.layerLightIntensityPWM, 255.0f);
    // A copy walks on by itself.
    LayerParaWalk copy = walk;
    QVERIFY(copy.next());
    QCOMPARE(copy.layerIndex, 3);
    QCOMPARE(walk.layerIndex, 2);
}

void TestLayerParaWalk::previewSummaryOverridesExposure()
{
    PreviewPaiter::PrintSummary s;
    s.normalExposureTime = 9;
    s.bottomLayerExposureTime = 40;
    LayerParaWalk walk(profile(), tops(3, 0.1f));
    walk.takePreviewSummary(s);
    QVERIFY(walk.next());
    QCOMPARE(walk.layerExposureTime, 40.0f);
    QVERIFY(walk.next());
    QVERIFY(walk.next());
    QCOMPARE(walk.layerExposureTime, 9.0f);
}

QTEST_GUILESS_MAIN(TestLayerParaWalk)
#include "tst_LayerParaWalk.moc"
