/*
 * Checks the reading of one G-code line into a command, number words, text and a checksum. parse
 * copies the line, adds a spare byte and hands over the copy, because the parser writes into its
 * input. The tests look at ok and at the fields separately, since a failed line keeps what was
 * read before the failure. Words that did not occur keep a marker value, so absent and zero
 * differ. xorOf supplies the checksum expected for the bytes before the star.
 */
#include "io/GcodeLine.h"

#include <QByteArray>
#include <QtTest>

#include <cstring>

namespace {

struct Parsed
{
    // Kept beside the line so that line.text, which points into these bytes, stays valid as long
    // as the result lives.
    QByteArray buffer;
    GcodeLine line;
    bool ok = false;
};

Parsed parse(const QByteArray& text)
{
    Parsed result;
    result.buffer = text;
    result.buffer.append('\0');  // room for the terminator the parser writes
    result.ok = parseGcodeLine(result.buffer.data(), text.size(), result.line);
    return result;
}

int xorOf(const QByteArray& bytes)
{
    // XOR over the bytes, blanks included, gives 0 to 255: for G1 it is 71 ^ 49 = 118.
    unsigned char sum = 0;
    for (char c : bytes)
        sum ^= static_cast<unsigned char>(c);
    return sum;
}

} // namespace

class tst_GcodeLine : public QObject
{
    Q_OBJECT

private slots:
    void unsetWordsKeepMarkers();
    void wordsAndSeparators_data();
    void wordsAndSeparators();
    void numberForms_data();
    void numberForms();
    void decimalPointIgnoresLocale();
    void commentsStopTheLine_data();
    void commentsStopTheLine();
    void secondCommandFailsButKeepsWords();
    void toolAfterCommand();
    void stringArgumentWithChecksum();
    void checksumMismatchStops();
    void quotedTextAndChecksumOfOriginalBytes();
    void byteOrderMarkAndHighBytes();
};

void tst_GcodeLine::unsetWordsKeepMarkers()
{
    const Parsed p = parse("G1 X10\n");
    QVERIFY(p.ok);
    QCOMPARE(p.line.command, 'G');
    QCOMPARE(p.line.code, 1);
    QCOMPARE(p.line.x, 10.0f);
    quint32 bits = 0;
    std::memcpy(&bits, &p.line.y, sizeof bits);
    QCOMPARE(bits, quint32(0x00800000));
    QCOMPARE(p.line.lineNumber, gcodeUnsetInt);
    QCOMPARE(p.line.tool, gcodeUnsetInt);
    QCOMPARE(p.line.iInt, gcodeUnsetInt);
    QVERIFY(!p.line.text);
}

void tst_GcodeLine::wordsAndSeparators_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<float>("x");
    QTest::addColumn<float>("y");
    QTest::addColumn<float>("f");

    const float unset = gcodeUnsetFloat;
    QTest::newRow("blank separated") << QByteArray("G1 X10 Y5") << true << 10.0f << 5.0f << unset;
    // F may follow the digits of the command directly. X may not: such a line fails with the
    // command kept.
    QTest::newRow("F joins without blank") << QByteArray("G1F3000") << true << unset << unset << 3000.0f;
    QTest::newRow("lower case") << QByteArray("g1 x2 y3 f4") << true << 2.0f << 3.0f << 4.0f;
    QTest::newRow("X joined to Y") << QByteArray("G1 X10Y5") << false << 10.0f << unset << unset;
    QTest::newRow("G1X10 keeps the G1") << QByteArray("G1X10") << false << unset << unset << unset;
    // A letter without digits stores 0 and not the marker, so only ok shows that the number was
    // absent.
    QTest::newRow("word without number") << QByteArray("G1 Xa") << false << 0.0f << unset << unset;
    QTest::newRow("word before command") << QByteArray("X5 G1") << true << 5.0f << unset << unset;
    QTest::newRow("unknown letter without command") << QByteArray("H5") << false << unset << unset << unset;
    // After a command an unknown letter is skipped with its number, whereas on its own it fails
    // the line.
    QTest::newRow("unknown letter dropped") << QByteArray("G1 H5 X2") << true << 2.0f << unset << unset;
    QTest::newRow("crlf") << QByteArray("G1 X1 Y2\r\n") << true << 1.0f << 2.0f << unset;
}

void tst_GcodeLine::wordsAndSeparators()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, ok);
    QFETCH(float, x);
    QFETCH(float, y);
    QFETCH(float, f);
    const Parsed p = parse(text);
    QCOMPARE(p.ok, ok);
    QCOMPARE(p.line.x, x);
    QCOMPARE(p.line.y, y);
    QCOMPARE(p.line.f, f);
}

void tst_GcodeLine::numberForms_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("lineNumber");
    QTest::addColumn<float>("z");

    QTest::newRow("decimal") << QByteArray("N12 G1 Z1.5") << 12 << 1.5f;
    // Line numbers take the C prefixes: 0x1F is 31, and 017 is 1 * 8 + 7 = 15.
    QTest::newRow("hex line number") << QByteArray("N0x1F G1 Z-2") << 31 << -2.0f;
    QTest::newRow("octal line number") << QByteArray("N017 G1 Z+.25") << 15 << 0.25f;
    QTest::newRow("exponent") << QByteArray("N-3 G1 Z2.5e-1") << -3 << 0.25f;
    QTest::newRow("trailing point") << QByteArray("N1 G1 Z7.") << 1 << 7.0f;
}

void tst_GcodeLine::numberForms()
{
    QFETCH(QByteArray, text);
    QFETCH(int, lineNumber);
    QFETCH(float, z);
    const Parsed p = parse(text);
    QVERIFY(p.ok);
    QCOMPARE(p.line.lineNumber, lineNumber);
    QCOMPARE(p.line.z, z);
}

void tst_GcodeLine::decimalPointIgnoresLocale()
{
    // Copied at once, since a later setlocale call may overwrite the string returned here.
    const QByteArray previous = setlocale(LC_NUMERIC, nullptr);
    // Under a decimal comma, strtof would stop at the point and read 1.25 as 1. If neither locale
    // is installed, the current one stays and the test runs under that.
    if (!setlocale(LC_NUMERIC, "de_DE.UTF-8"))
        setlocale(LC_NUMERIC, "fr_FR.UTF-8");
    const Parsed p = parse("G1 X1.25 I2.75");
    // Restored before the checks, because a failing QVERIFY returns at once and would leave the
    // locale to the tests that follow.
    setlocale(LC_NUMERIC, previous.constData());
    QVERIFY(p.ok);
    QCOMPARE(p.line.x, 1.25f);
    QCOMPARE(p.line.i, 2.75f);
    QCOMPARE(p.line.iInt, 2);
}

void tst_GcodeLine::commentsStopTheLine_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("semicolon") << QByteArray("G1 X1 ; Y2 move");
    QTest::newRow("parenthesis") << QByteArray("G1 X1 (Y2 comment)");
    QTest::newRow("hash") << QByteArray("G1 X1 #Y2");
}

void tst_GcodeLine::commentsStopTheLine()
{
    QFETCH(QByteArray, text);
    const Parsed p = parse(text);
    QVERIFY(p.ok);
    QCOMPARE(p.line.x, 1.0f);
    QCOMPARE(p.line.y, gcodeUnsetFloat);
}

void tst_GcodeLine::secondCommandFailsButKeepsWords()
{
    const Parsed p = parse("G1 X1 G1 X2");
    QVERIFY(!p.ok);
    QCOMPARE(p.line.x, 1.0f);

    const Parsed m = parse("M104S200");
    QVERIFY(!m.ok);
    QCOMPARE(m.line.command, 'M');
    QCOMPARE(m.line.code, 104);
    QCOMPARE(m.line.s, gcodeUnsetFloat);

    const Parsed bare = parse("G X1");
    QVERIFY(!bare.ok);
    QCOMPARE(bare.line.code, 0);
}

void tst_GcodeLine::toolAfterCommand()
{
    const Parsed alone = parse("T2");
    QCOMPARE(alone.line.command, 'T');
    QCOMPARE(alone.line.code, 2);

    const Parsed after = parse("M6 T1 T2 S5");
    // A second T ends the line without failing it, unlike a second G.
    QVERIFY(after.ok);
    QCOMPARE(after.line.command, 'M');
    QCOMPARE(after.line.tool, 1);
    QCOMPARE(after.line.s, gcodeUnsetFloat);  // the second T stopped the line
}

void tst_GcodeLine::stringArgumentWithChecksum()
{
    // The three blanks at the end are trimmed from the text but still count in the checksum.
    const QByteArray body = "M117 Printing part 3   ";
    const QByteArray text = body + "*" + QByteArray::number(xorOf(body)) + "\n";
    const Parsed p = parse(text);
    QVERIFY(p.ok);
    QCOMPARE(p.line.code, 117);
    QCOMPARE(QByteArray(p.line.text), QByteArray("Printing part 3"));
    QCOMPARE(p.line.textLength, 15);
    QCOMPARE(p.line.checksum, xorOf(body));
    QVERIFY(!p.line.checksumMismatch);

    const QByteArray joined = "M23 file.gco";
    const Parsed q = parse(joined + "*" + QByteArray::number(xorOf(joined)));
    QCOMPARE(QByteArray(q.line.text), QByteArray("file.gco"));
    QVERIFY(!q.line.checksumMismatch);

    const Parsed empty = parse("M117\n");
    // M117 without words yields an empty string, not null, so it differs from a command that takes
    // no text.
    QVERIFY(empty.line.text);
    QCOMPARE(empty.line.textLength, 0);
}

void tst_GcodeLine::checksumMismatchStops()
{
    const QByteArray body = "N5 G1 X3";
    const Parsed good = parse(body + "*" + QByteArray::number(xorOf(body)) + " Y4");
    QVERIFY(!good.line.checksumMismatch);
    QCOMPARE(good.line.y, 4.0f);

    // Flipping the lowest bit guarantees a wrong sum. X before the star survives and Y after it is
    // not read, while the correct sum above lets Y through.
    const Parsed bad = parse(body + "*" + QByteArray::number(xorOf(body) ^ 1) + " Y4");
    QVERIFY(bad.line.checksumMismatch);
    QCOMPARE(bad.line.x, 3.0f);
    QCOMPARE(bad.line.y, gcodeUnsetFloat);
}

void tst_GcodeLine::quotedTextAndChecksumOfOriginalBytes()
{
    const QByteArray body = "M32 \"a b\" S1 ";
    // The text is terminated inside the buffer, so the sum must cover the bytes as they came, with
    // both quotes and the last blank.
    const Parsed p = parse(body + "*" + QByteArray::number(xorOf(body)));
    QVERIFY(p.ok);
    QCOMPARE(QByteArray(p.line.text), QByteArray("a b"));
    QCOMPARE(p.line.s, 1.0f);
    QVERIFY(!p.line.checksumMismatch);

    QVERIFY(!parse("M32 \"open").ok);
}

void tst_GcodeLine::byteOrderMarkAndHighBytes()
{
    const Parsed bom = parse("\xEF\xBB\xBFG1 X4");
    QVERIFY(bom.ok);
    QCOMPARE(bom.line.code, 1);
    QCOMPARE(bom.line.x, 4.0f);

    // Bytes above 127 fail the line here, though X was stored by then. The mark at the start of a
    // line is skipped instead.
    const Parsed high = parse("G1 X4 \xC3\xA9");
    QVERIFY(!high.ok);
    QCOMPARE(high.line.x, 4.0f);
}

QTEST_APPLESS_MAIN(tst_GcodeLine)
#include "tst_GcodeLine.moc"
