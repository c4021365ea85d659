/*
 * Checks how a pixel colour read at the mouse position becomes a handle index, and that a handle
 * mesh is generated once and then reused. The images are painted by hand and passed straight to
 * the pickers of the three tools, so no scene or window is needed.
 */
#include <QImage>
#include <QTest>

#include "core/CodeGenerateModel.h"
#include "tools/RotateOp.h"
#include "tools/ScaleOp.h"
#include "tools/TransformOp.h"

class TestHandlePicker : public QObject
{
    Q_OBJECT
private slots:
    void decodesPickColours_data();
    void decodesPickColours();
    void readsDevicePixelUnderMouse();
    void mouseOutsideImageFindsNothing();
    void handleMeshTakenOnce();
};

void TestHandlePicker::decodesPickColours_data()
{
    QTest::addColumn<QColor>("pixel");
    QTest::addColumn<int>("arrow");
    QTest::addColumn<int>("ring");
    QTest::newRow("red") << QColor(255, 0, 0) << 0 << 0;
    // The rings use a brighter green than the arrows, so each green counts for its own tools only:
    // 200 gives 1 for the arrows and -1 for the rings.
    QTest::newRow("arrow green") << QColor(0, 200, 0) << 1 << -1;
    QTest::newRow("ring green") << QColor(0, 255, 0) << -1 << 1;
    QTest::newRow("blue, off by 2") << QColor(1, 0, 254) << 2 << 2;
    // A channel may be off by 2 but not by 3: 203 is 3 away from the arrows' 200.
    QTest::newRow("off by 3 is none") << QColor(0, 203, 0) << -1 << -1;
    QTest::newRow("cleared white") << QColor(255, 255, 255) << -1 << -1;
}

void TestHandlePicker::decodesPickColours()
{
    QFETCH(QColor, pixel);
    QFETCH(int, arrow);
    QFETCH(int, ring);
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(pixel);
    QCOMPARE(TransformOp::picker().handleAt(image, QPoint(1, 1), 1.0f), arrow);
    QCOMPARE(ScaleOp::picker().handleAt(image, QPoint(1, 1), 1.0f), arrow);
    QCOMPARE(RotateOp::picker().handleAt(image, QPoint(1, 1), 1.0f), ring);
}

void TestHandlePicker::readsDevicePixelUnderMouse()
{
    QImage image(20, 20, QImage::Format_ARGB32);
    image.fill(Qt::white);
    image.setPixelColor(6, 8, QColor(0, 0, 255));
    // The mouse position is logical: (3, 4) at ratio 2 reads pixel (6, 8), the blue one, while at
    // ratio 1 it reads (3, 4), which is white.
    QCOMPARE(TransformOp::picker().handleAt(image, QPoint(3, 4), 2.0f), 2);
    QCOMPARE(TransformOp::picker().handleAt(image, QPoint(3, 4), 1.0f), -1);
}

void TestHandlePicker::mouseOutsideImageFindsNothing()
{
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(QColor(255, 0, 0));
    QCOMPARE(TransformOp::picker().handleAt(image, QPoint(10, 1), 1.0f), -1);
    QCOMPARE(TransformOp::picker().handleAt(QImage(), QPoint(0, 0), 1.0f), -1);
}

void TestHandlePicker::handleMeshTakenOnce()
{
    QVector<float> generated;
    QVector<float> own;
    HandlePicker::takeMesh(own, generated, &CodeGenerateModel::genTransformModel);
    QVERIFY(!own.isEmpty());
    QCOMPARE(own, generated);
    generated.clear();
    // With own already filled the generator must not run again, so the emptied buffer stays empty.
    HandlePicker::takeMesh(own, generated, &CodeGenerateModel::genTransformModel);
    QVERIFY(generated.isEmpty());
}

QTEST_GUILESS_MAIN(TestHandlePicker)
#include "tst_HandlePicker.moc"
