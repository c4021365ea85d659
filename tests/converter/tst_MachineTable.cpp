/*
 * Checks how the machine table finds a row by name or by index, and how a row is written to and
 * read from JSON text. Lookups are mostly checked by address, so an equal row stored elsewhere
 * would not pass. The tests that read text do so into a copied or fresh row, which leaves the
 * shared table as it was and lets the functions run in any order. A read gives back a pair, a code
 * of 0 or -1 and a message, and the tests check the row's members as well as that pair.
 */
#include <QtTest>

#include "driver/LumoraMachines.h"
#include "formats/calcPrintTime.h"

#include <nlohmann/json.hpp>

class tst_MachineTable : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs each function with the slot of the same name plus _data, and runs the function
    // once for each row that slot adds. Renaming one of a pair without the other breaks the link.
    void findsRowsByName_data();
    void findsRowsByName();
    void unknownNamesGiveTheDefaultRow_data();
    void unknownNamesGiveTheDefaultRow();
    void indexOutsideTheTableGivesTheDefaultRow();
    void firstRowWithASuffixComesFirst();
    void everyRowHasItsEstimator();
    void machineTextIsSortedWithDoubleWidenedFloats();
    void machineTextRoundTripsEveryMember();
    void machineTextLeavesAbsentAndMistypedMembers_data();
    void machineTextLeavesAbsentAndMistypedMembers();
    void badMachineTextChangesNothing_data();
    void badMachineTextChangesNothing();
};

void tst_MachineTable::findsRowsByName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("row");
    QTest::newRow("exact") << "Kestrano Lumora Galder" << 7;
    QTest::newRow("upper case") << "KESTRANO LUMORA GALDER" << 7;
    QTest::newRow("mixed case") << "kEsTrAnO lumora galder" << 7;
    // "Kestrano " with its space is nine characters; the name without them has to reach row 7 as
    // well.
    QTest::newRow("without firm word") << "Lumora Galder" << 7;
    QTest::newRow("first row") << "lumora tovern" << 0;
    QTest::newRow("last row") << "Kestrano Lumora Tessaly" << 15;
}

void tst_MachineTable::findsRowsByName()
{
    QFETCH(QString, name);
    QFETCH(int, row);
    const std::string key = name.toStdString();
    QVERIFY(LumoraMachineMap.find(key));
    // Comparing addresses proves that the name and the index lead to the same stored row, which
    // equal contents would not.
    QCOMPARE(&LumoraMachineMap.at(key), &LumoraMachineMap.at(row));
    QCOMPARE(&LumoraMachineMap[key], &LumoraMachineMap[row]);
}

void tst_MachineTable::unknownNamesGiveTheDefaultRow_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("custom") << "Lumora Custom";
    QTest::newRow("empty") << "";
    QTest::newRow("unknown") << "Some Other Printer";
    // Only the first nine characters go, wherever the firm word stands.
    QTest::newRow("firm word inside") << "Lumora Kestrano Galder";
}

void tst_MachineTable::unknownNamesGiveTheDefaultRow()
{
    QFETCH(QString, name);
    QVERIFY(!LumoraMachineMap.find(name.toStdString()));
    const MachineLcd& row = LumoraMachineMap.at(name.toStdString());
    // A failed lookup hands out the one default row that the map keeps, not a new row for each
    // call.
    QCOMPARE(&row, &LumoraMachineMap.defaultRow());
    QCOMPARE(QString::fromStdString(row.name), QString("Lumora Custom"));
    QCOMPARE(QString::fromStdString(row.key_image_format), QString("qf0Img"));
    QCOMPARE(row.max_file_version, 516u);
    // The default row has no estimator, so code that takes a row from an unchecked name must test
    // this pointer before calling it.
    QVERIFY(row.print_time_estimator == nullptr);
}

void tst_MachineTable::indexOutsideTheTableGivesTheDefaultRow()
{
    QCOMPARE(LumoraMachineMap.size(), 16);
    // Valid indexes run from 0 to 15, so -1 and 16 are the nearest misses on either side.
    QCOMPARE(&LumoraMachineMap.at(-1), &LumoraMachineMap.defaultRow());
    QCOMPARE(&LumoraMachineMap.at(16), &LumoraMachineMap.defaultRow());
    QCOMPARE(QString::fromStdString(LumoraMachineMap.at(0).name), QString("Kestrano Lumora Tovern"));
    QCOMPARE(LumoraMachineMap.at(0).res_x, 1440);
    QCOMPARE(LumoraMachineMap.at(13).max_file_version, 517u);
    // A map without rows still has its default row to give. The name is turned into a QString
    // within the same expression, while the temporary map still exists.
    QCOMPARE(MachineLcdMap().size(), 0);
    QCOMPARE(QString::fromStdString(MachineLcdMap().at("x").name), QString("Lumora Custom"));
}

void tst_MachineTable::firstRowWithASuffixComesFirst()
{
    int found = -1;
    // The scan stops at the first match, so a later row with the same suffix cannot replace it;
    // found stays -1 if there is none.
    for (int i = 0; i < LumoraMachineMap.size() && found < 0; ++i) {
        if (LumoraMachineMap.at(i).key_suffix == "qfmb")
            found = i;
    }
    QCOMPARE(found, 10);
    QCOMPARE(QString::fromStdString(LumoraMachineMap.at(found).name), QString("Kestrano Lumora Ivrel"));
}

void tst_MachineTable::everyRowHasItsEstimator()
{
    // Listed in table order, so inserting or moving a row means changing this list, and the fixed
    // indexes in the other tests, along with it.
    const PrintTimeEstimator expected[16] = {
        calcPrintTime_qfs,          calcPrintTime_qfs,          calcPrintTime_qfs,
        calcPrintTime_slowStartNamed, calcPrintTime_slowStartNamed, calcPrintTime_slowStartNamed,
        calcPrintTime_halfSpeedTail, calcPrintTime_halfSpeedTailClosed, calcPrintTime_slowStartNamed,
        calcPrintTime_slowStartNamed, calcPrintTime_frameTime,    calcPrintTime_slowStart,
        calcPrintTime_quarterSplit, calcPrintTime_symStages,    calcPrintTime_frameTime,
        calcPrintTime_stepperSim};
    for (int i = 0; i < 16; ++i)
        QVERIFY2(LumoraMachineMap.at(i).print_time_estimator == expected[i], qPrintable(QString::number(i)));
    // A copy of a row keeps its estimator, and a machine text cannot change it.
    MachineLcd copy = LumoraMachineMap.at(6);
    // Row 0 uses calcPrintTime_qfs, so an estimator taken over along with the text would show up
    // in the next check.
    QCOMPARE(copy.fromJsonString(LumoraMachineMap.at(0).toJsonString()).first, 0);
    QVERIFY(copy.print_time_estimator == calcPrintTime_halfSpeedTail);
}

void tst_MachineTable::machineTextIsSortedWithDoubleWidenedFloats()
{
    // The text is compared whole, so key order, indentation and number format all count. Floats
    // are written as doubles: 132.9f appears as 132.89999389648438, while 80 keeps a trailing .0.
    const std::string text = LumoraMachineMap.at("Kestrano Lumora Bramwel").toJsonString();
    const std::string expected = R"({
    "key_image_format": "qf0Img",
    "key_suffix": "qfma",
    "max_file_version": 516,
    "max_samples": 16,
    "name": "Kestrano Lumora Bramwel",
    "prev_back_color": [
        0.0078125,
        0.28125,
        0.390625
    ],
    "prev_image_size": [
        224,
        168
    ],
    "prev_model_color": [
        0.8046875,
        0.8046875,
        0.8046875
    ],
    "prev_supports_color": [
        0.07421875,
        0.92578125,
        0.9296875
    ],
    "print_xsize": 132.89999389648438,
    "print_ysize": 80.0,
    "print_zsize": 165.0,
    "property": 7,
    "res_x": 3840,
    "res_y": 2400,
    "xy_pixel": 35.0
})";
    QCOMPARE(QString::fromStdString(text), QString::fromStdString(expected));
}

void tst_MachineTable::machineTextRoundTripsEveryMember()
{
    MachineLcd source = LumoraMachineMap.at(12);
    source.name = "Prüfdrucker ✓";
    // 300 does not fit in one byte, so a member narrowed on the way would come back different.
    source.prev_image_size[0] = 300;
    // 0.1f has no exact binary form. Widening it to double and narrowing it back must still give
    // the same float.
    source.prev_supports_color[2] = 0.1f;
    MachineLcd target;
    auto result = target.fromJsonString(source.toJsonString());
    QCOMPARE(result.first, 0);
    QCOMPARE(QString::fromStdString(result.second), QString("success"));
    // Comparing the two texts covers every written member at once, including any added to the text
    // later.
    QCOMPARE(target.toJsonString(), source.toJsonString());
    QCOMPARE(target.xy_pixel, source.xy_pixel);
    QCOMPARE(target.prev_supports_color[2], 0.1f);
    // Non-ASCII text is written as it is.
    QVERIFY(source.toJsonString().find("Prüfdrucker ✓") != std::string::npos);
    QVERIFY(target.print_time_estimator == nullptr);
}

void tst_MachineTable::machineTextLeavesAbsentAndMistypedMembers_data()
{
    QTest::addColumn<QString>("text");
    // Each text also sets res_x to 7, which shows that the odd member was passed over and did not
    // end the read.
    QTest::newRow("colour as number") << R"({"prev_back_color": 5, "res_x": 7})";
    QTest::newRow("size as object") << R"({"prev_image_size": {"w": 1}, "res_x": 7})";
    QTest::newRow("unknown member") << R"({"colour": [1, 2, 3], "res_x": 7})";
}

void tst_MachineTable::machineTextLeavesAbsentAndMistypedMembers()
{
    QFETCH(QString, text);
    MachineLcd row = LumoraMachineMap.at(0);
    auto result = row.fromJsonString(text.toStdString());
    QCOMPARE(result.first, 0);
    QCOMPARE(row.res_x, 7);
    // Row 0's own values must survive wherever the text gave nothing usable.
    QCOMPARE(row.res_y, 2560);
    QCOMPARE(row.prev_back_color[0], 0.0078125f);
    QCOMPARE(row.prev_image_size[0], 224);
}

void tst_MachineTable::badMachineTextChangesNothing_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("code");
    QTest::newRow("empty") << "" << -1;
    QTest::newRow("open brace") << "{" << -1;
    QTest::newRow("comment") << R"({"res_x": 1} // note)" << -1;
    // Valid JSON with no members to take counts as success, even when it is not an object.
    QTest::newRow("array") << "[]" << 0;
    QTest::newRow("empty object") << "{}" << 0;
    QTest::newRow("number") << "42" << 0;
    // A mistyped member stops the read; the earlier members are undone too.
    QTest::newRow("name as number") << R"({"res_x": 1, "name": 5})" << -1;
    // An array that is too short is an error, unlike a plain number in place of a colour, which is
    // skipped.
    QTest::newRow("short colour") << R"({"res_x": 1, "prev_model_color": [1, 2]})" << -1;
}

void tst_MachineTable::badMachineTextChangesNothing()
{
    QFETCH(QString, text);
    QFETCH(int, code);
    MachineLcd row = LumoraMachineMap.at(0);
    // The text taken before the read serves as a snapshot of all written members, so a partly
    // applied read is caught: res_x must not stay at 1.
    const std::string before = row.toJsonString();
    auto result = row.fromJsonString(text.toStdString());
    QCOMPARE(result.first, code);
    QCOMPARE(row.toJsonString(), before);
    if (code == 0) {
        QCOMPARE(QString::fromStdString(result.second), QString("success"));
    } else {
        // The parser's description followed by "id" and its identifier.
        QVERIFY(QRegularExpression("^\\[json\\.exception\\..*id\\d+$").match(QString::fromStdString(result.second)).hasMatch());
    }
}

// No application object is created. The .moc include has to follow, because the Q_OBJECT class is
// declared in a source file.
QTEST_APPLESS_MAIN(tst_MachineTable)
#include "tst_MachineTable.moc"
