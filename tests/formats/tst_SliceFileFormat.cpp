#include <QTest>

#include "formats/SliceFileFormat.h"
#include "support/PreviewDouble.h"
#include "core/ViewStatePort.h"

namespace {
// A format that only records when it lets go of its source.
class ProbeFormat : public SliceFileFormat
{
public:
    int released = 0;

protected:
    void releaseSource() override { ++released; }
};
} // namespace

// What every slice-file format shares: layer queries, the layer picture and
// letting go of the opened file when the preview is left.
class TestSliceFileFormat : public QObject
{
    Q_OBJECT
private slots:
    void heightToIndex_data();
    void heightToIndex();
    void indexToHeight_data();
    void indexToHeight();
    void layerPictureIsGrey();
    void leavingPreviewReleasesSource();
};

void TestSliceFileFormat::heightToIndex_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<float>("height");
    QTest::addColumn<int>("index");
    QTest::newRow("no layers") << 0 << 1.0f << 0;
    QTest::newRow("negative") << 10 << -0.5f << 10;
    QTest::newRow("zero") << 10 << 0.0f << 0;
    QTest::newRow("exact") << 10 << 0.25f << 5;
    QTest::newRow("between") << 10 << 0.26f << 6;
    QTest::newRow("past the top") << 10 << 9.0f << 9;
}

void TestSliceFileFormat::heightToIndex()
{
    QFETCH(int, n);
    QFETCH(float, height);
    QFETCH(int, index);
    QCOMPARE(SliceFileFormat::uniformHeightToIndex(n, 0.05f, height), index);
}

void TestSliceFileFormat::indexToHeight_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<float>("height");
    QTest::newRow("inside") << 3 << 0.15f;
    QTest::newRow("past the end") << 12 << 0.5f;
    QTest::newRow("negative") << -1 << 0.0f;
}

void TestSliceFileFormat::indexToHeight()
{
    QFETCH(int, index);
    QFETCH(float, height);
    QCOMPARE(SliceFileFormat::uniformIndexToHeight(10, 0.05f, index), height);
}

void TestSliceFileFormat::layerPictureIsGrey()
{
    PreviewDouble preview;
    const uint8_t grey[6] = {0, 10, 20, 30, 40, 255};
    SliceFileFormat::paintLayerPicture(&preview, grey, 3, 2, 60.0, 40.0);
    QCOMPARE(preview.layerImage.size(), QSize(3, 2));
    QCOMPARE(preview.layerImage.pixel(1, 0), qRgb(10, 10, 10));
    QCOMPARE(preview.layerImage.pixel(2, 1), qRgb(255, 255, 255));
    // (3 x 40) / (2 x 60)
    QCOMPARE(preview.pixelAspect, 1.0);
    SliceFileFormat::paintLayerPicture(&preview, nullptr, 3, 2, 60.0, 40.0);
    QCOMPARE(preview.layerImage.pixel(2, 1), qRgb(0, 0, 0));
}

void TestSliceFileFormat::leavingPreviewReleasesSource()
{
    ProbeFormat format;
    format.holdsOpenedFile = true;
    ViewStatePort* view = ViewStatePort::instance();
    view->setUiMode(QStringLiteral("preview"));
    QCOMPARE(format.released, 0);
    view->setUiMode(QStringLiteral("model"));
    QCOMPARE(format.released, 1);
    QVERIFY(!format.holdsOpenedFile);
}

QTEST_MAIN(TestSliceFileFormat)
#include "tst_SliceFileFormat.moc"
