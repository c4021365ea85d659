#include <QTest>

#include "formats/LockedSliceFileFormat.h"

// The preview's layer at a height in files whose layers are all one
// thickness.
class TestLockedSliceFileFormat : public QObject
{
    Q_OBJECT
private slots:
    void layerAtHeight_data();
    void layerAtHeight();
};

void TestLockedSliceFileFormat::layerAtHeight_data()
{
    QTest::addColumn<int>("layers");
    QTest::addColumn<float>("thickness");
    QTest::addColumn<float>("height");
    QTest::addColumn<int>("index");
    QTest::newRow("inside a layer") << 4 << 0.05f << 0.12f << 3;
    QTest::newRow("on a layer top") << 4 << 0.5f << 1.0f << 2;
    QTest::newRow("plate") << 4 << 0.05f << 0.0f << 0;
    QTest::newRow("below the plate") << 4 << 0.05f << -1.0f << 0;
    QTest::newRow("top") << 4 << 0.5f << 2.0f << 4;
    QTest::newRow("above the top") << 4 << 0.05f << 5.0f << 4;
    QTest::newRow("no layers") << 0 << 0.05f << 0.1f << 0;
    QTest::newRow("no thickness") << 4 << 0.0f << 0.1f << 4;
}

void TestLockedSliceFileFormat::layerAtHeight()
{
    QFETCH(int, layers);
    QFETCH(float, thickness);
    QFETCH(float, height);
    QFETCH(int, index);
    QCOMPARE(LockedSliceFileFormat::uniformLayerAtHeight(layers, thickness, height), index);
}

QTEST_APPLESS_MAIN(TestLockedSliceFileFormat)
#include "tst_LockedSliceFileFormat.moc"
