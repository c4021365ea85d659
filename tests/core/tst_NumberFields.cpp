/*
 * Checks that reading named fields goes on after a text that is no number, giving 0 for it, and
 * that the message keeps to the first such field.
 */
#include <QTest>

#include "core/NumberFields.h"
#include "core/NumberText.h"

// The first field of an outside text that is no number is the one named.
class TestNumberFields : public QObject
{
    Q_OBJECT
private slots:
    void firstBadFieldIsNamed();
};

void TestNumberFields::firstBadFieldIsNamed()
{
    NumberFields fields;
    QCOMPARE(fields.read<float>("height", "0.05", NumberText::toFloat), 0.05f);
    QVERIFY(fields.allNumbers());
    QCOMPARE(fields.firstBad(), QString());
    QCOMPARE(fields.read<int>("count", "3 layers", NumberText::toInt), 0);
    // A second bad field must not replace "count" in the message, and "depth" still reads as 7
    // after both.
    QCOMPARE(fields.read<float>("width", "wide", NumberText::toFloat), 0.0f);
    QCOMPARE(fields.read<int>("depth", "7", NumberText::toInt), 7);
    QVERIFY(!fields.allNumbers());
    QCOMPARE(fields.firstBad(), QString(R"("count" is not a number ("3 layers"))"));
}

QTEST_APPLESS_MAIN(TestNumberFields)
#include "tst_NumberFields.moc"
