/*
 * Checks the text side of zip image slice files on strings alone, with no archive and no folder.
 * Templates go through the placeholder search and the filling of a layer block; finished text goes
 * through the parser, or through the rewriting for a copy. The calls under test are static, so the
 * slots share no state and need no order. Where the parser asks whether a picture exists, a
 * callback answers in place of a folder.
 */
#include <QTest>

#include "formats/ZipImageGcode.h"

#include <QSet>

// The "run.gcode" text of zip image files: placeholders and number forms of
// the writer, the header and layer rules of the reader and the copy.
class TestZipImageGcode : public QObject
{
    Q_OBJECT
private slots:
    void numberForm_data();
    void numberForm();
    void imagePlaceholder_data();
    void imagePlaceholder();
    void layerValuesFillTheTemplate();
    void headerRules();
    void layerNamesResolveInsideTheFolder();
    void withoutStartLineIsInvalid();
    void copyRewritesMovesAndWaits();
};

void TestZipImageGcode::numberForm_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("0.05") << 0.05 << "0.05";
    QTest::newRow("2500") << 2500.0 << "2500";
    // Six significant digits with trailing zeros dropped, as %g prints: 12.3456789 rounds to
    // 12.3457. The next row has an exponent below -4, which switches to the scientific form.
    QTest::newRow("12.3456789") << 12.3456789 << "12.3457";
    QTest::newRow("1e-05") << 0.00001 << "1e-05";
}

void TestZipImageGcode::numberForm()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(ZipImageGcode::general(value), text);
}

void TestZipImageGcode::imagePlaceholder_data()
{
    QTest::addColumn<QString>("gcode");
    QTest::addColumn<QString>("placeholder");
    QTest::addColumn<QString>("firstName");
    QTest::newRow("none") << "M6054 {image}" << "{image}" << "1.png";
    QTest::newRow("width 4") << "M6054 {formatImage:4}" << "{formatImage:4}" << "0001.png";
    // A second colon makes the braces no width form. The search then falls back to {image} without
    // padding, even though that text does not occur in the template; the row without a closing
    // brace ends the same way.
    QTest::newRow("three parts") << "M6054 {formatImage:png:4}" << "{image}" << "1.png";
    QTest::newRow("no brace") << "M6054 {formatImage:4" << "{image}" << "1.png";
    // Braces with one colon are taken as the placeholder even if no number follows, so the text is
    // still found and replaced; only the padding is lost.
    QTest::newRow("not a number") << "M6054 {formatImage:x}" << "{formatImage:x}" << "1.png";
    // A negative width pads on the right instead of the left: 1 filled with zeros to three places
    // becomes 100.
    QTest::newRow("negative") << "M6054 {formatImage:-3}" << "{formatImage:-3}" << "100.png";
}

void TestZipImageGcode::imagePlaceholder()
{
    QFETCH(QString, gcode);
    QFETCH(QString, placeholder);
    QFETCH(QString, firstName);
    const ZipImageGcode::ImagePlaceholder p = ZipImageGcode::findImagePlaceholder(gcode);
    QCOMPARE(p.text, placeholder);
    // The index counts from 0 and the file name from 1, so index 0 at width 4 gives 0001.png.
    QCOMPARE(ZipImageGcode::pngName(0, p.width), firstName);
}

void TestZipImageGcode::layerValuesFillTheTemplate()
{
    const QString tmpl = QStringLiteral("M6054 {formatImage:4}\nG0 Z{rise_pos} F{rise_speed}\n"
                                        "G0 Z{fall_pos} F{fall_speed}\nG4 P{light_delay}\nM106 S{light_pwm}\n"
                                        "G4 P{exposure_time}\nM6054 {image}");
    // Only the placeholder found here is filled. The template also holds {image} in its last line,
    // and that one must come out untouched.
    const ZipImageGcode::ImagePlaceholder p = ZipImageGcode::findImagePlaceholder(tmpl);
    ZipImageGcode::LayerValues v;
    v.imageName = ZipImageGcode::pngName(0, p.width);
    v.position = 0.05;
    v.liftSpeed = 60;
    // The lift is relative: {rise_pos} is position plus lift, 0.05 + 5 = 5.05, while {fall_pos} is
    // the position itself.
    v.liftHeight = 5;
    v.fallSpeed = 150;
    v.lightOffMs = 500;
    v.exposureMs = 2500;
    // The light value is cut to a whole number, not rounded: 254.9 is written as S254.
    v.lightPwm = 254.9;
    QCOMPARE(ZipImageGcode::fillLayerGcode(tmpl, p, v),
             QStringLiteral("M6054 \"0001.png\"\nG0 Z5.05 F60\nG0 Z0.05 F150\nG4 P500\nM106 S254\nG4 P2500\n"
                            "M6054 {image}"));
    QCOMPARE(ZipImageGcode::layerBlock(3, 0.2, QStringLiteral("X")),
             QStringLiteral("\n;LAYER_START:3\n;currPos:0.2\nX\n;LAYER_END\n"));
}

void TestZipImageGcode::headerRules()
{
    // The drive letter gives the fileName line a second colon, which keeps it out of the header.
    // The old key bottomLayCount is stored as bottomLayerCount, the later of two layerHeight lines
    // wins, and reading of keys ends at the start line.
    const QString text = QStringLiteral(";fileName:C:\\parts\\a.stl\n;bottomLayCount:5\n;layerHeight:0.05\n"
                                        "no colon here\n;layerHeight:0.1\n;START_GCODE_BEGIN\n;later:1\n");
    const ZipImageGcode::Parsed p = ZipImageGcode::parse(text, [](const QString&) { return true; });
    QVERIFY(p.valid);
    QVERIFY(!p.header.contains(QStringLiteral("fileName")));
    QCOMPARE(p.header.value(QStringLiteral("bottomLayerCount")), QStringLiteral("5"));
    QCOMPARE(p.header.value(QStringLiteral("layerHeight")), QStringLiteral("0.1"));
    QVERIFY(!p.header.contains(QStringLiteral("later")));
}

void TestZipImageGcode::layerNamesResolveInsideTheFolder()
{
    // Layer 0 asks for 7.png while only 0007.png exists: the parser has to find the zero-padded
    // name.
    const QSet<QString> files{QStringLiteral("0007.png"), QStringLiteral("2.png"), QStringLiteral("3.png")};
    const QString text = QStringLiteral(
        ";START_GCODE_BEGIN\nM6054 \"ignored.png\"\n"
        "\n;LAYER_START:0\n;currPos:0.05\nM6054 \"7.png\"\n;LAYER_END\n"
        "\n;LAYER_START:1\n;currPos:0.1\nM6054 '2.png:3.png'\n;LAYER_END\n"
        "\n;LAYER_START:2\nM6054 \"../../etc/passwd\"\n;LAYER_END\n"
        "\n;LAYER_START:3\n;currPos:a:b\nM6054 \"/abs/4.png\n;LAYER_END\n");
    const ZipImageGcode::Parsed p =
        ZipImageGcode::parse(text, [&files](const QString& name) { return files.contains(name); });
    // A layer whose picture cannot be resolved still counts, with empty names, so the indices of
    // the layers after it do not shift. The M6054 before the first layer adds nothing.
    QCOMPARE(p.layers.size(), 4);
    QCOMPARE(p.layers[0].names, QStringLiteral("0007.png"));
    QCOMPARE(p.layers[0].z, 0.05f);
    QCOMPARE(p.layers[1].names, QStringLiteral("2.png:3.png"));
    QCOMPARE(p.layers[1].z, 0.1f);
    QCOMPARE(p.layers[2].names, QString());
    // Layer 2 has no currPos line and keeps the height of the layer before it.
    QCOMPARE(p.layers[2].z, 0.1f);
    QCOMPARE(p.layers[3].names, QString());
}

void TestZipImageGcode::withoutStartLineIsInvalid()
{
    // Neither empty text nor header lines alone are enough; the start line decides whether the
    // text is valid, even when the callback accepts every name.
    QVERIFY(!ZipImageGcode::parse(QString(), [](const QString&) { return true; }).valid);
    QVERIFY(!ZipImageGcode::parse(QStringLiteral(";a:1\n;b:2\n"), [](const QString&) { return true; }).valid);
}

void TestZipImageGcode::copyRewritesMovesAndWaits()
{
    const QString text = QStringLiteral(";bottomLayCount:5\n;odd:a:b\n;normalExposureTime:9\n;START_GCODE_BEGIN\n"
                                        "G0 Z10 F1\n;START_GCODE_END\n"
                                        "\n;LAYER_START:0\n;currPos:0.2\nG0 Z5.2 F60\nG0 Z0.2 F150\nG4 P100\n"
                                        ";LAYER_END\n"
                                        "\n;LAYER_START:1\n;currPos:0.3\nG0 Z0.31 F60\nG4 P100\n;LAYER_END\n"
                                        "G4 P7\n");
    QHash<QString, QString> header{{QStringLiteral("bottomLayerCount"), QStringLiteral("5")}};
    ZipImageGcode::CopyValues v;
    v.normalExposureTime = 2.5;
    v.bottomLayerExposureTime = 30;
    v.normalLayerDropSpeed = 150;
    v.normalLayerLiftHeight = 6;
    v.normalLayerLiftSpeed = 70;
    v.estimatedPrintTime = 1234;
    // The new height is currPos plus the 0.05 passed here: 0.2 becomes 0.25, and its lift 0.25 + 6
    // = 6.25. In layer 1 the move to 0.31 is just 0.01 above currPos, so it is treated as the drop
    // and becomes 0.35 at the drop speed. Waits change from P to S, in seconds.
    const QString out = ZipImageGcode::rewriteForCopy(text, header, 0.05f, v);
    const QStringList lines = out.split(QLatin1Char('\n'));
    const int start = lines.indexOf(QStringLiteral(";START_GCODE_BEGIN"));
    QVERIFY(start > 0);
    QSet<QString> headerLines;
    for (int i = 0; i < start; ++i)
        headerLines.insert(lines[i]);
    // The header is compared as a set, so its order is left open; equal sizes show that no line
    // was written twice.
    QCOMPARE(headerLines.size(), start);
    QVERIFY(headerLines.contains(QStringLiteral(";normalExposureTime:2.5")));
    QVERIFY(headerLines.contains(QStringLiteral(";bottomLayExposureTime:30")));
    QVERIFY(headerLines.contains(QStringLiteral(";bottomLayCount:5")));
    QVERIFY(headerLines.contains(QStringLiteral(";estimatedPrintTime:1234")));
    // A header line with two colons does not survive the copy.
    QVERIFY(!out.contains(QStringLiteral("odd")));
    const QString body = lines.mid(start).join(QLatin1Char('\n'));
    QCOMPARE(body, QStringLiteral(";START_GCODE_BEGIN\nG0 Z10 F1\n;START_GCODE_END\n"
                                  "\n;LAYER_START:0\n;currPos:0.2\nG0 Z6.25 F70\nG0 Z0.25 F150\nG4 S30\n"
                                  ";LAYER_END\n"
                                  "\n;LAYER_START:1\n;currPos:0.3\nG0 Z0.35 F150\nG4 S2.5\n;LAYER_END\n"
                                  "G4 P7\n"));
}

QTEST_GUILESS_MAIN(TestZipImageGcode)
#include "tst_ZipImageGcode.moc"
