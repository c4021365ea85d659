/*
 * Compares TextNumberScanner with QByteArray::toFloat(), both in the value and in the number of
 * characters taken. byConversion() and byScanner() reduce a token to the same Reading, so a fixed
 * list of edge cases and a long run of random tokens can share one check. The remaining cases read
 * several numbers from one line, to see how the cursor moves over blanks, stops at the line's end
 * and stays put at a word.
 */
#include "io/TextNumberScanner.h"

#include <QByteArray>
#include <QRandomGenerator>
#include <QtTest>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace {

// What reading the number always gave: the C-locale conversion of the
// whole token, 0 with the cursor left where it was when it fails.
struct Reading
{
    // The float's bit pattern, so that -0 and 0 count as different and the match must be exact,
    // with no rounding allowance.
    uint32_t bits;
    int consumed;
};

Reading byConversion(const QByteArray& token)
{
    bool ok = false;
    const float value = token.toFloat(&ok);
    uint32_t bits = 0;
    // What toFloat() returned is dropped when it reports failure, so a failed token has all bits 0
    // and nothing consumed.
    const float result = ok ? value : 0.0f;
    std::memcpy(&bits, &result, sizeof bits);
    return {bits, ok ? token.size() : 0};
}

Reading byScanner(const QByteArray& token)
{
    // The newline ends the token as it would in a file. It must not be consumed: for "1.5" the
    // count is 3, and skipping the line end would make it 4. The array has to outlive the scanner,
    // as position() is measured from its start.
    const QByteArray line = token + '\n';
    TextNumberScanner scanner(line.constData());
    const float value = scanner.readFloat();
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return {bits, int(scanner.position() - line.constData())};
}

// Digits with a point and an exponent at random places, as exporters and
// hand-written files lay numbers out, and some that are no numbers.
QByteArray randomToken(QRandomGenerator& random)
{
    static const char alphabet[] = "0123456789";
    QByteArray token;
    const int sign = random.bounded(6);
    if (sign == 0)
        token += '-';
    else if (sign == 1)
        token += '+';
    // The inner draw picks the range first: half the tokens have 1 to 9 digits, the others 1 to
    // 24, more than a float or a double can hold exactly.
    const int digits = 1 + random.bounded(random.bounded(2) ? 9 : 24);
    // With three digits the point falls in -1 to 3: 0 puts it in front, as ".123" or "0.123", and
    // 3 puts it behind, as "123.", which the loop does not reach and the line after it adds.
    const int point = random.bounded(digits + 2) - 1; // -1: no point
    for (int i = 0; i < digits; ++i) {
        if (i == point)
            token += i == 0 && random.bounded(2) ? "0." : ".";
        token += alphabet[random.bounded(10)];
    }
    if (point == digits)
        token += '.';
    if (random.bounded(3) == 0) {
        token += random.bounded(2) ? 'e' : 'E';
        const int expSign = random.bounded(3);
        if (expSign == 1)
            token += '-';
        else if (expSign == 2)
            token += '+';
        // Three exponents in four lie below 30; the fourth may go up to 399, far outside the range
        // of a float and of a double.
        token += QByteArray::number(random.bounded(random.bounded(4) ? 30 : 400));
    }
    return token;
}

} // namespace

class tst_TextNumberScanner : public QObject
{
    Q_OBJECT
private slots:
    void readsAsTheConversion_data();
    void readsAsTheConversion();
    void randomNumbersReadAsTheConversion();
    void blanksAfterANumberAreSkipped();
    void coordinates_data();
    void coordinates();
};

void tst_TextNumberScanner::readsAsTheConversion_data()
{
    QTest::addColumn<QByteArray>("token");
    // No expected values stand here, since toFloat() supplies them. Among the tokens are 16777217
    // and 9007199254740993, one above 2^24 and 2^53, which a float and a double cannot hold
    // exactly, and cut-off forms such as "1e+" that must be refused as a whole.
    const char* const tokens[] = {
        "0", "-0", "0.0", "-0.0", "00", "007", "00.50", "1", "-1", "+1", "1.5", "0.1", "0.3", "-2.75",
        "1e5", "1E5", "1e+5", "1e-5", "1.25e-3", "1e22", "1e23", "1e-22", "1e-23", "9007199254740993",
        "9007199254740992", "12345678901234567890", "0.000000000000000000000001", "3.4028235e38", "3.4028236e38",
        "1e39", "-1e39", "1e-45", "1e-46", "1.4e-45", "1e-400", "1e400", "0e400", "5.", ".5", "-.5", "1.e3",
        "1e", "1e+", "e5", "-", "+", ".", "", "1.2.3", "1x", "0x10", "nan", "-nan", "inf", "-inf", "+inf",
        "1,5", "1e00005", "110.000000", "-0.000001", "4.2e0001", "1234567.875", "16777217", "0.1000000015"};
    for (const char* token : tokens)
        QTest::newRow(*token ? token : "(empty)") << QByteArray(token);
}

void tst_TextNumberScanner::readsAsTheConversion()
{
    QFETCH(QByteArray, token);
    const Reading want = byConversion(token);
    const Reading got = byScanner(token);
    QCOMPARE(got.bits, want.bits);
    QCOMPARE(got.consumed, want.consumed);
}

void tst_TextNumberScanner::randomNumbersReadAsTheConversion()
{
    // The fixed seed gives the same tokens in each run, so a failure can be repeated.
    QRandomGenerator random(20261217);
    for (int i = 0; i < 200000; ++i) {
        const QByteArray token = randomToken(random);
        const Reading want = byConversion(token);
        const Reading got = byScanner(token);
        // Compared by hand so that the message can name the token, with the bits as eight hex
        // digits: 1.0 shows as 3f800000.
        if (got.bits != want.bits || got.consumed != want.consumed)
            QFAIL(qPrintable(QStringLiteral("%1: %2 instead of %3")
                                 .arg(QString::fromLatin1(token))
                                 .arg(got.bits, 8, 16, QLatin1Char('0'))
                                 .arg(want.bits, 8, 16, QLatin1Char('0'))));
    }
}

void tst_TextNumberScanner::blanksAfterANumberAreSkipped()
{
    TextNumberScanner scanner("1.5 \t-2e1  3\r\n");
    QCOMPARE(scanner.readFloat(), 1.5f);
    QCOMPARE(scanner.readFloat(), -20.0f);
    QCOMPARE(scanner.readFloat(), 3.0f);
    // Spaces and tabs are passed over, but the carriage return already belongs to the line's end
    // and stops the cursor.
    QCOMPARE(*scanner.position(), '\r');
}

void tst_TextNumberScanner::coordinates_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<float>("first");
    QTest::addColumn<float>("second");
    const float nan = std::numeric_limits<float>::quiet_NaN();
    QTest::newRow("numbers") << QByteArray("1.5 -2\n") << 1.5f << -2.0f;
    // A missing number reads as 0, unlike a token that is present but malformed.
    QTest::newRow("line ends early") << QByteArray("1.5\r\n") << 1.5f << 0.0f;
    // The second read is NaN too: the cursor stays at the word, so the 2 behind it is not reached.
    QTest::newRow("word") << QByteArray("one 2\n") << nan << nan;
    // "2,5" is judged as one token, so it does not pass as 2 with a rest.
    QTest::newRow("comma") << QByteArray("1 2,5\n") << 1.0f << nan;
}

// A token that is no number reads as NaN, so that whoever reads the vertex
// can tell it from a real 0.
void tst_TextNumberScanner::coordinates()
{
    QFETCH(QByteArray, line);
    QFETCH(float, first);
    QFETCH(float, second);
    TextNumberScanner scanner(line.constData());
    const float x = scanner.readCoordinate();
    const float y = scanner.readCoordinate();
    // NaN does not equal itself under ==, so the kind of result is compared first and the value
    // just where a number is wanted.
    QCOMPARE(std::isnan(x), std::isnan(first));
    QCOMPARE(std::isnan(y), std::isnan(second));
    if (!std::isnan(first))
        QCOMPARE(x, first);
    if (!std::isnan(second))
        QCOMPARE(y, second);
}

QTEST_APPLESS_MAIN(tst_TextNumberScanner)
#include "tst_TextNumberScanner.moc"
