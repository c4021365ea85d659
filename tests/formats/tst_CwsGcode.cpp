/*
 * Checks the static functions of CwsGcode against exact text, numbers and pixels worked out by
 * hand, so a changed space, digit or rounding in the output makes a test fail. Qt Test runs the
 * private slots one by one; where a slot has a partner ending in _data, that partner fills a table
 * first and the test then runs once per row, fetching its columns by name. The tests share no
 * state, so each can run alone. Most look at what is written, while one feeds written header text
 * back through the parser.
 */
#include <QTest>

#include "formats/CwsGcode.h"

// The G-code text and picture forms of ".cws" files.
class TestCwsGcode : public QObject
{
    Q_OBJECT
private slots:
    void pictureNames_data();
    void pictureNames();
    void layerBlock();
    void waitMilliseconds_data();
    void waitMilliseconds();
    void endMove_data();
    void endMove();
    void headerLines();
    void headerReadsBack();
    void pictureForm_data();
    void pictureForm();
    void packedPicture_data();
    void packedPicture();
};

// The number is padded with zeros to four digits but never cut, so 10000 simply makes the name one
// character longer.
void TestCwsGcode::pictureNames_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("name");
    QTest::newRow("7") << 7 << "volmirax0007.png";
    QTest::newRow("9999") << 9999 << "volmirax9999.png";
    QTest::newRow("10000") << 10000 << "volmirax10000.png";
}

void TestCwsGcode::pictureNames()
{
    QFETCH(int, index);
    QFETCH(QString, name);
    QCOMPARE(CwsGcode::pictureName(index), name);
}

void TestCwsGcode::layerBlock()
{
    CwsGcode::LayerMotion m;
    m.exposureTime = 2.5f;
    m.lightOffTime = 1.0f;
    m.liftSpeed = 60;
    m.dropSpeed = 150;
    m.liftHeight = 5;
    m.layerHeight = 0.05;
    // Heights are written with three decimals and speeds with none. The second move goes back by
    // the lift less one layer, -(5 - 0.05) = -4.950, so the net rise is one layer. The last delay
    // equals waitMilliseconds(5, 60, 1): both directions are timed at the lift speed, and the drop
    // speed of 150 does not shorten it.
    QCOMPARE(CwsGcode::layerBlock(3, m),
             QStringLiteral(";<Slice> 3\nM106 S255\n;<Delay> 2500\nM106 S0\n;<Slice> Blank\nG1 Z5.000 F60\n"
                            "G1 Z-4.950 F150\n;<Delay> 11000\n\n"));
}

void TestCwsGcode::waitMilliseconds_data()
{
    QTest::addColumn<float>("height");
    QTest::addColumn<float>("speed");
    QTest::addColumn<float>("lightOff");
    QTest::addColumn<int>("wait");
    // Speeds are per minute and the way is counted twice, up and down: 5 mm at 60 mm/min takes 5
    // s, so 2 * 5000 + 1000 = 11000. The next row gives 2 * 4000 + 500 = 8500.
    QTest::newRow("60 mm/min") << 5.0f << 60.0f << 1.0f << 11000;
    QTest::newRow("90 mm/min") << 6.0f << 90.0f << 0.5f << 8500;
    // A speed of zero must not lead to a division; only the light-off time is left.
    QTest::newRow("no speed") << 5.0f << 0.0f << 1.0f << 1000;
}

void TestCwsGcode::waitMilliseconds()
{
    QFETCH(float, height);
    QFETCH(float, speed);
    QFETCH(float, lightOff);
    QFETCH(int, wait);
    QCOMPARE(CwsGcode::waitMilliseconds(height, speed, lightOff), wait);
}

void TestCwsGcode::endMove_data()
{
    QTest::addColumn<int>("layers");
    QTest::addColumn<QString>("move");
    // The move is the height left above the print, less 3: 150 - 2000 * 0.05 = 50 gives 47. With
    // 3100 layers the print is 155 high, so the result turns negative, -5 - 3 = -8, and is not
    // clamped to zero.
    QTest::newRow("2000 layers") << 2000 << "G1 Z47\n";
    QTest::newRow("taller than the printer") << 3100 << "G1 Z-8\n";
}

void TestCwsGcode::endMove()
{
    QFETCH(int, layers);
    QFETCH(QString, move);
    const QString end = CwsGcode::endBlock(150, layers, 0.05);
    QVERIFY(end.startsWith(QStringLiteral("M18 ;Disable Motors\nM106 S0\n")));
    QVERIFY2(end.contains(move), qPrintable(end));
    QVERIFY(end.endsWith(QStringLiteral(";<Completed>\n")));
}

void TestCwsGcode::headerLines()
{
    SliceSaveInputs in;
    in.resolutionX = 3840;
    in.resolutionY = 2400;
    in.machineWidth = 192;
    in.machineDepth = 120;
    in.machineHeight = 200;
    in.profile.layerHeight = 0.05;
    in.profile.normalExposureTime = 2.5f;
    in.profile.bottomLayerCount = 4;
    in.summary.machineType = QStringLiteral("Nova3D Bene4 Mono");
    in.summary.volume = 12.5;
    // A fixed date is passed in, which makes the first header line predictable.
    const QString text = CwsGcode::headerText(in, QStringLiteral("Grey"), 37,
                                              QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)));
    const QStringList lines = text.split(QLatin1Char('\n'));
    // QCOMPARE leaves the test on failure, so this count also guards the fixed indexes below. The
    // pixel density comes from 3840 / 192 = 20, and the layer time is 2.5 s turned into
    // milliseconds.
    QCOMPARE(lines.size(), 56);
    QCOMPARE(lines[0], QStringLiteral("; create by VOLMIRAX V1.9.5 64-bits 2024-03-05 14:07:09"));
    QCOMPARE(lines[2], QStringLiteral(";(Pix per mm X             = 20.000 )"));
    QCOMPARE(lines[6], QStringLiteral(";(Layer Thickness          = 0.05 mm )"));
    QCOMPARE(lines[7], QStringLiteral(";(Layer Time               = 2500 ms )"));
    QCOMPARE(lines[40], QStringLiteral(";Number of Slices          = 37"));
    QCOMPARE(lines[41], QStringLiteral(";volume                    = 12.5 ml"));
    QCOMPARE(lines[45], QStringLiteral(";machineName               = Nova3D Bene4 Mono"));
    QCOMPARE(lines[54], QStringLiteral(";(printWaitMode             = 0"));
    for (int i = 2; i < 54; ++i)
        if (lines[i].contains(QLatin1Char('=')))
            QCOMPARE(lines[i].indexOf(QLatin1Char('=')), 27);
    QCOMPARE(lines[54].indexOf(QLatin1Char('=')), 28);
}

void TestCwsGcode::headerReadsBack()
{
    SliceSaveInputs in;
    in.resolutionX = 100;
    in.resolutionY = 50;
    in.machineWidth = 10;
    in.machineDepth = 5;
    in.profile.layerHeight = 0.05;
    in.profile.bottomLayerExposureTime = 30;
    in.profile.normalLayerLiftSpeed = 65.5f;
    in.summary.machineType = QStringLiteral("Nova3D Bene4 Mono");
    // The date is not compared here, so the current time will do. The extra entry is placed after
    // the start block to show that the parser does not pick up settings from there.
    const QHash<QString, QString> h =
        CwsGcode::parseHeader(CwsGcode::headerText(in, QStringLiteral("r"), 3, QDateTime::currentDateTime())
                              + CwsGcode::startBlock() + QStringLiteral(";(After Blank = 1)\n"));
    // Keys and values come back without spaces, and the units are gone: "0.05 mm" is read as
    // "0.05". This also joins the words of the machine name, so the parsed name differs from the
    // one written.
    QCOMPARE(h.value(QStringLiteral("LayerThickness")), QStringLiteral("0.05"));
    QCOMPARE(h.value(QStringLiteral("BottomLayersTime")), QStringLiteral("30000"));
    QCOMPARE(h.value(QStringLiteral("ZLiftFeedRate")), QStringLiteral("65.5"));
    QCOMPARE(h.value(QStringLiteral("NumberofSlices")), QStringLiteral("3"));
    QCOMPARE(h.value(QStringLiteral("machineName")), QStringLiteral("Nova3DBene4Mono"));
    QVERIFY(!h.contains(QStringLiteral("AfterBlank")));
    // An entry is also read when it lacks the leading ";(" and the closing bracket.
    QCOMPARE(CwsGcode::parseHeader(QStringLiteral("Layer Thickness=0.05\n")).value(QStringLiteral("LayerThickness")),
             QStringLiteral("0.05"));
}

void TestCwsGcode::pictureForm_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("form");
    // The enum travels through the table as int, which needs no metatype declaration. The maker's
    // name alone does not select a packed form, and the upper-case WHALE2 row shows that letter
    // case is ignored.
    QTest::newRow("other") << "Test Printer" << int(CwsGcode::PictureForm::Grey);
    QTest::newRow("bene4 mono") << "Nova3D Bene4 Mono" << int(CwsGcode::PictureForm::PackedHighFirst);
    QTest::newRow("bene6") << "nova3d bene6" << int(CwsGcode::PictureForm::Grey);
    QTest::newRow("whale2 plus") << "NOVA3D WHALE2 plus" << int(CwsGcode::PictureForm::PackedLowFirst);
    QTest::newRow("other nova") << "Nova3D Elfin" << int(CwsGcode::PictureForm::Grey);
}

void TestCwsGcode::pictureForm()
{
    QFETCH(QString, type);
    QFETCH(int, form);
    QCOMPARE(int(CwsGcode::pictureFormFor(type)), form);
}

void TestCwsGcode::packedPicture_data()
{
    QTest::addColumn<int>("form");
    QTest::addColumn<uint>("topRight");
    // Samples 10, 20, 30 form one pixel. High first puts the first sample into blue, giving
    // qRgb(30, 20, 10); low first puts it into red.
    QTest::newRow("blue first") << int(CwsGcode::PictureForm::PackedHighFirst) << uint(qRgb(30, 20, 10));
    QTest::newRow("red first") << int(CwsGcode::PictureForm::PackedLowFirst) << uint(qRgb(10, 20, 30));
}

void TestCwsGcode::packedPicture()
{
    QFETCH(int, form);
    QFETCH(uint, topRight);
    // 7 columns: two pixels per row, the last sample is dropped.
    std::vector<uint16_t> samples(7 * 2, 0);
    samples[0] = 10;
    samples[1] = 20;
    samples[2] = 30;
    samples[6] = 99;
    const QImage image = CwsGcode::packedPicture(samples.data(), 7, 2, CwsGcode::PictureForm(form));
    QCOMPARE(image.size(), QSize(2, 2));
    // Turned by 180 degrees: the first pixel of row 0 lands bottom right.
    QCOMPARE(uint(image.pixel(1, 1)), topRight);
    // This corner comes from the last pixel of row 1, whose samples are all zero.
    QCOMPARE(uint(image.pixel(0, 0)), uint(qRgb(0, 0, 0)));
}

// No window system is needed, since QImage works without a GUI application. The moc file is
// included below because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestCwsGcode)
#include "tst_CwsGcode.moc"
