/*
 * Checks how a pattern file, text or picture, becomes one list of runs per printer row, each run
 * being {first pixel, last pixel, grey}, and how unusable files are refused. Qt Test calls each
 * private slot once for every row laid out by the slot of the same name with _data appended. The
 * tests write their own files into one temporary directory, load them and compare rows() with the
 * expected runs.
 */
#include "slicer/LayerPattern.h"

#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

using Run = LayerPattern::Run;
using Runs = std::vector<Run>;
Q_DECLARE_METATYPE(Runs)

class tst_LayerPattern : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir dir;
    QString write(const QString& name, const QByteArray& text);

private slots:
    void textRows_data();
    void textRows();
    void pictureRows_data();
    void pictureRows();
    void refusedFiles_data();
    void refusedFiles();
    void imageOfThePattern();
};

QString tst_LayerPattern::write(const QString& name, const QByteArray& text)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    // WriteOnly truncates, so a name can be reused from one data row to the next. The file is
    // closed when f goes out of scope, before the caller can load the returned path.
    f.open(QIODevice::WriteOnly);
    f.write(text);
    return path;
}

void tst_LayerPattern::textRows_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<Runs>("runs");
    QTest::newRow("items with a stray word") << QByteArray("200/10,abc,100/5")
                                             << Runs{{0, 9, 200}, {10, 14, 100}, {15, 19, 0}};
    // 30 pixels are asked for but the printer has 20, so the run ends at pixel 19.
    QTest::newRow("one item wider than the printer") << QByteArray("255/30") << Runs{{0, 19, 255}};
    // 0x10 is 16 and octal 012 is 10, which gives pixels 0 to 9 the grey 16; the line break after
    // the comma does not disturb the next item.
    QTest::newRow("hexadecimal and octal numbers") << QByteArray("0x10/012,\n7/10\n") << Runs{{0, 9, 16}, {10, 19, 7}};
    QTest::newRow("a run without length is no run") << QByteArray("9/0,9/-3,40/4") << Runs{{0, 3, 40}, {4, 19, 0}};
    QTest::newRow("empty file") << QByteArray() << Runs{{0, 19, 0}};
}

void tst_LayerPattern::textRows()
{
    QFETCH(QByteArray, text);
    QFETCH(Runs, runs);
    LayerPattern pattern;
    QVERIFY(pattern.load(write("pattern.txt", text), 20, 4));
    QVERIFY(pattern.isSet());
    QCOMPARE(int(pattern.rows().size()), 4);
    for (const Runs& row : pattern.rows())
        QCOMPARE(row, runs);
}

void tst_LayerPattern::pictureRows_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<int>("pictureWidth");
    QTest::addColumn<Runs>("firstRow");
    // Columns past 19 are dropped here, while the narrower picture of the next row has its missing
    // columns 10 to 19 filled with a dark run.
    QTest::newRow("png wider than the printer") << QStringLiteral("png") << 30 << Runs{{0, 4, 255}, {5, 19, 76}};
    QTest::newRow("bmp narrower than the printer") << QStringLiteral("bmp") << 10 << Runs{{0, 4, 255}, {5, 9, 76}, {10, 19, 0}};
}

void tst_LayerPattern::pictureRows()
{
    QFETCH(QString, suffix);
    QFETCH(int, pictureWidth);
    QFETCH(Runs, firstRow);
    // Five white pixels, then green of grey (16 x 152) / 32 = 76, on both rows.
    QImage picture(pictureWidth, 2, QImage::Format_RGB32);
    picture.fill(qRgb(0, 0, 0));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < pictureWidth; ++x)
            picture.setPixel(x, y, x < 5 ? qRgb(255, 255, 255) : qRgb(0, 152, 0));
    const QString path = dir.filePath("pattern." + suffix);
    QVERIFY(picture.save(path));
    LayerPattern pattern;
    QVERIFY(pattern.load(path, 20, 3));
    QCOMPARE(int(pattern.rows().size()), 3);
    QCOMPARE(pattern.rows()[0], firstRow);
    QCOMPARE(pattern.rows()[1], firstRow);
    // Rows below the picture are dark.
    QCOMPARE(pattern.rows()[2], (Runs{{0, 19, 0}}));
}

void tst_LayerPattern::refusedFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("width");
    QTest::newRow("other suffix") << QStringLiteral("pattern.jpg") << 20;
    QTest::newRow("suffix is case-sensitive") << QStringLiteral("pattern.PNG") << 20;
    QTest::newRow("missing text") << QStringLiteral("missing.txt") << 20;
    QTest::newRow("not a picture") << QStringLiteral("broken.png") << 20;
    QTest::newRow("picture beyond any printer") << QStringLiteral("huge.png") << 20;
    QTest::newRow("printer beyond any printer") << QStringLiteral("fine.txt") << LayerPattern::maxResolution + 1;
}

void tst_LayerPattern::refusedFiles()
{
    QFETCH(QString, name);
    QFETCH(int, width);
    // Both files hold well-formed pattern text, so the suffix is what gets them refused.
    write("pattern.jpg", "255/3");
    write("pattern.PNG", "255/3");
    write("broken.png", "not a picture");
    write("fine.txt", "255/3");
    // One pixel over the limit in width; a single row keeps the picture small.
    QImage huge(LayerPattern::maxResolution + 1, 1, QImage::Format_Grayscale8);
    huge.fill(0);
    huge.save(dir.filePath("huge.png"));
    LayerPattern pattern;
    // A good pattern is loaded first, so the checks below also prove that a refused load drops
    // what was there before.
    QVERIFY(pattern.load(write("ok.txt", "1/1"), 20, 2));
    QVERIFY(!pattern.load(dir.filePath(name), width, 2));
    QVERIFY(!pattern.isSet());
    QVERIFY(pattern.rows().empty());
}

void tst_LayerPattern::imageOfThePattern()
{
    LayerPattern pattern;
    QVERIFY(pattern.load(write("p.txt", "200/2,100/1"), 4, 2));
    std::vector<int16_t> image;
    pattern.fillImage(image);
    // Row by row, four pixels each: two of 200, one of 100, and 0 for the last, which no item
    // covers.
    QCOMPARE(image, (std::vector<int16_t>{200, 200, 100, 0, 200, 200, 100, 0}));
}

QTEST_MAIN(tst_LayerPattern)
#include "tst_LayerPattern.moc"
