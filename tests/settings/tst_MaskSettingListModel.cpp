/*
 * Draws mask pictures through the shared MaskSettingListModel and checks single pixels by their
 * grey, then saves pictures and checks their names and size. The model is one object for the whole
 * run, so init() empties both grey lists and moves the circle centre back before each test. The
 * mode and the part counts are not reset there, so each test sets the mode before it draws. The
 * saving test also changes CurrentMachinePara and ConfigSet, which are shared too.
 */
#include <QFileInfo>
#include <QImage>
#include <QTest>

#include "settings/ConfigSet.h"
#include "settings/CurrentMachinePara.h"
#include "settings/MaskSettingListModel.h"
#include "support/SettingsFixture.h"

// The LCD mask picture in centre and matrix mode, its naming and saving.
class TestMaskSettingListModel : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void centreRingsInterpolate();
    void centreWithoutRingsIsOpen();
    // Qt Test calls this first to get the rows, then runs matrixCells() once per row, with init()
    // before each.
    void matrixCells_data();
    void matrixCells();
    void badSettingsDrawNothing();
    void savesNumberedFilesInConfigFolder();

private:
    SettingsFixture fixture;
    MaskSettingListModel* mask = nullptr;
};

void TestMaskSettingListModel::initTestCase()
{
    fixture.freshStore();
    mask = MaskSettingListModel::getInstance();
}

void TestMaskSettingListModel::init()
{
    // The add calls append, so greys left by an earlier test or data row would come first and
    // shift the new ones.
    mask->clearCenterModeData();
    mask->clearMatrixModeData();
    mask->setCircleCenterA(0);
    mask->setCircleCenterB(0);
}

void TestMaskSettingListModel::centreRingsInterpolate()
{
    // 11 x 11 pixels of 1 mm, centre pixel 5,5; two rings of 2 mm.
    mask->setCurrMode(0);
    mask->setCenterModeNumOfPart(2);
    mask->setCenterModeEqualRadius(2);
    // Two rings take three greys, which hold at 0, 2 and 4 mm from the centre. In between the grey
    // changes linearly: pixel 6,5 is 1 mm out, so it gets 100 + (200 - 100) * 1 / 2 = 150.
    for (int grey : {100, 200, 0})
        mask->addCenterModeData(grey);
    const QImage image = mask->drawMaskImage(11, 11, 11.0, 11.0);
    QCOMPARE(image.format(), QImage::Format_Grayscale8);
    QCOMPARE(qGray(image.pixel(5, 5)), 100);
    QCOMPARE(qGray(image.pixel(6, 5)), 150); // half way to the first bound
    QCOMPARE(qGray(image.pixel(7, 5)), 200); // on the first bound
    QCOMPARE(qGray(image.pixel(5, 9)), 0);   // on the outer bound
    // The corner is sqrt(50), about 7.07 mm, from the centre, past the last bound at 4 mm.
    QCOMPARE(qGray(image.pixel(0, 0)), 255); // beyond every ring
}

void TestMaskSettingListModel::centreWithoutRingsIsOpen()
{
    mask->setCurrMode(0);
    // Without rings a single grey is left, for the centre itself; pixel 1,2 is only 1 mm away and
    // already 255.
    mask->setCenterModeNumOfPart(0);
    mask->addCenterModeData(40);
    // The centre may lie off the screen; then every pixel is open.
    const QImage image = mask->drawMaskImage(5, 5, 5.0, 5.0);
    QCOMPARE(qGray(image.pixel(2, 2)), 40);
    QCOMPARE(qGray(image.pixel(1, 2)), 255);
    mask->setCircleCenterA(100);
    QCOMPARE(qGray(mask->drawMaskImage(5, 5, 5.0, 5.0).pixel(2, 2)), 255);
}

void TestMaskSettingListModel::matrixCells_data()
{
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QPoint>("pixel");
    QTest::addColumn<int>("grey");
    QTest::newRow("one cell") << 1 << 1 << QPoint(3, 2) << 0;
    QTest::newRow("second column") << 2 << 1 << QPoint(3, 0) << 1;
    QTest::newRow("second row") << 1 << 2 << QPoint(0, 3) << 1;
    // Eight cells share four pixel rows, so pixel row 3 shows cell 3 * 8 / 4 = 6. The pixel's
    // upper edge decides; its middle, 3.5 * 8 / 4, would give cell 7.
    QTest::newRow("more rows than pixels") << 1 << 8 << QPoint(0, 3) << 6;
}

void TestMaskSettingListModel::matrixCells()
{
    QFETCH(int, columns);
    QFETCH(int, rows);
    QFETCH(QPoint, pixel);
    QFETCH(int, grey);
    mask->setCurrMode(1);
    mask->setMatrixModeNumOfPartM(columns);
    mask->setMatrixModeNumOfPartN(rows);
    // Cell i gets a grey whose low byte is i, so the pixel tells which cell it fell in: cell 6
    // holds 262, drawn as 6.
    for (int i = 0; i < columns * rows; ++i)
        mask->addMatrixModeData(256 + i); // only the low byte counts
    const QImage image = mask->drawMaskImage(4, 4, 4.0, 4.0);
    QCOMPARE(qGray(image.pixel(pixel)), grey);
}

void TestMaskSettingListModel::badSettingsDrawNothing()
{
    mask->setCurrMode(0);
    // Three rings would take four greys, but one is given; the answer to such a mismatch is a null
    // image.
    mask->setCenterModeNumOfPart(3);
    mask->addCenterModeData(1);
    QVERIFY(mask->drawMaskImage(4, 4, 4.0, 4.0).isNull());
    mask->setCurrMode(1);
    mask->setMatrixModeNumOfPartM(-1);
    QVERIFY(mask->drawMaskImage(4, 4, 4.0, 4.0).isNull());
    QVERIFY(mask->drawMaskImage(0, 4, 4.0, 4.0).isNull());
}

void TestMaskSettingListModel::savesNumberedFilesInConfigFolder()
{
    CurrentMachinePara* para = CurrentMachinePara::getInstance();
    para->resolutionX = 8;
    para->resolutionY = 4;
    mask->setCurrMode(1);
    mask->setMatrixModeNumOfPartM(1);
    mask->setMatrixModeNumOfPartN(1);
    mask->addMatrixModeData(9);
    // Asking for the path writes nothing: it names the file the next generateMaskImage() will
    // create, so it must be fetched before saving.
    const QString first = mask->nextMaskImagePath();
    QVERIFY(first.startsWith(fixture.configDir() + "/image/"));
    QVERIFY(first.endsWith("_" + para->currProfile + "_1_0.png"));
    QVERIFY(mask->generateMaskImage());
    QCOMPARE(QImage(first).size(), QSize(8, 4));
    QVERIFY(mask->nextMaskImagePath().endsWith("_1_1.png"));
    QVERIFY(mask->generateMaskImage());
    // The next free name has moved on to number 2, so number 1 must be on disk. The replace turns
    // the one path into the other.
    QVERIFY(QFileInfo::exists(mask->nextMaskImagePath().replace("_1_2.png", "_1_1.png")));

    // A folder that cannot be written reports the failure.
    SettingsFixture::writeFile(fixture.configDir() + "/blocked", "x");
    const QString saved = ConfigSet::getInstance()->configDir;
    // A plain file stands where the folder should be, so no image can be stored below it. The old
    // folder is put back afterwards because ConfigSet is shared.
    ConfigSet::getInstance()->configDir = fixture.configDir() + "/blocked";
    QVERIFY(!mask->generateMaskImage());
    ConfigSet::getInstance()->configDir = saved;
    para->updateUI();
}

QTEST_MAIN(TestMaskSettingListModel)
#include "tst_MaskSettingListModel.moc"
