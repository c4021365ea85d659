/*
 * Checks which texts convert to float, double, int and unsigned 64-bit, and how the message for a
 * refused text is worded. The converters return an optional, so a refused text gives no value and
 * cannot be mistaken for a real 0.
 */
#include <QTest>

#include "core/NumberText.h"

// Numbers read from outside text: what counts as a number and what does not.
class TestNumberText : public QObject
{
    Q_OBJECT
private slots:
    void floats_data();
    void floats();
    void integers_data();
    void integers();
    void longValueIsShortenedInTheMessage();
};

void TestNumberText::floats_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("isNumber");
    QTest::addColumn<float>("value");
    QTest::newRow("plain") << "0.05" << true << 0.05f;
    QTest::newRow("blanks around") << " 2.5 " << true << 2.5f;
    QTest::newRow("exponent") << "1e3" << true << 1000.0f;
    QTest::newRow("zero") << "0" << true << 0.0f;
    QTest::newRow("empty") << "" << false << 0.0f;
    QTest::newRow("comma") << "0,05" << false << 0.0f;
    QTest::newRow("unit") << "2.5s" << false << 0.0f;
    // 1e50 is above the largest float, about 3.4e38, but fits a double, which is why floats()
    // leaves this row out of its double check.
    QTest::newRow("beyond float") << "1e50" << false << 0.0f;
    QTest::newRow("infinity") << "inf" << false << 0.0f;
    QTest::newRow("not a number") << "nan" << false << 0.0f;
}

void TestNumberText::floats()
{
    QFETCH(QString, text);
    QFETCH(bool, isNumber);
    QFETCH(float, value);
    const std::optional<float> single = NumberText::toFloat(text);
    QCOMPARE(single.has_value(), isNumber);
    // The value column is a mere filler for refused texts, and an empty optional must not be
    // dereferenced.
    if (isNumber)
        QCOMPARE(*single, value);
    // Only the range differs between the two widths.
    if (text != QLatin1String("1e50"))
        QCOMPARE(NumberText::toDouble(text).has_value(), isNumber);
}

void TestNumberText::integers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("isInt");
    QTest::addColumn<bool>("isUnsigned64");
    QTest::newRow("plain") << "42" << true << true;
    // The unsigned reader refuses a minus sign instead of wrapping -1 round to a huge number.
    QTest::newRow("negative") << "-1" << true << false;
    QTest::newRow("fraction") << "4.5" << false << false;
    // 4294967296 is 2^32: above the largest int, 2147483647, but well within 64 bits.
    QTest::newRow("beyond int") << "4294967296" << false << true;
    QTest::newRow("word") << "yes" << false << false;
    QTest::newRow("empty") << "" << false << false;
}

void TestNumberText::integers()
{
    QFETCH(QString, text);
    QFETCH(bool, isInt);
    QFETCH(bool, isUnsigned64);
    QCOMPARE(NumberText::toInt(text).has_value(), isInt);
    QCOMPARE(NumberText::toULongLong(text).has_value(), isUnsigned64);
}

void TestNumberText::longValueIsShortenedInTheMessage()
{
    QCOMPARE(NumberText::notANumber("x", "abc"), QString(R"("x" is not a number ("abc"))"));
    // Of the 100 letters the first 40 are kept, followed by three dots inside the quotes; the
    // short value above appears whole.
    const QString message = NumberText::notANumber("x", QString(100, 'a'));
    QCOMPARE(message, QString(R"("x" is not a number (")") + QString(40, 'a') + R"(..."))");
}

QTEST_APPLESS_MAIN(TestNumberText)
#include "tst_NumberText.moc"
