/*
 * Checks the print-time estimators from the bottom up: ramp and stepper-timer arithmetic first,
 * then whole jobs, then the estimator held by each row of LumoraMachineMap. Expected values are
 * worked out by hand, or come from WorkedPrintJob, which supplies both the job and its seconds for
 * a row. Estimators take a CalcTimePara and return whole seconds, so tests that compare two totals
 * allow a second of rounding. One piece of state outlives a test: the map behind
 * machine_frametime_map, which gains an entry when a name it lacks is estimated.
 */
#include <QTest>

#include <cmath>
#include <limits>

#include "driver/LumoraMachines.h"
#include "formats/Marlin_Time.h"
#include "formats/Planer_Funs.h"
#include "formats/calcPrintTime.h"
#include "converter/support/WorkedPrintJob.h"

namespace {

// Speeds of 3.5 match speed_half, so a 5 mm move takes one second to reach full speed over 1.75 mm
// and covers the other 3.25 mm at that speed.
CalcTimePara exampleLayers()
{
    CalcTimePara p;
    p.zup_height = 5;
    p.zup_speed = 3.5f;
    p.zdown_speed = 3.5f;
    p.exposure_time = 2;
    p.bott_time = 20;
    p.off_time = 1;
    p.bott_layers = 2;
    p.layer_count = 4;
    p.layer_thickness = 0.05f;
    return p;
}

// The two stage heights add up to zup_height (3 + 3 = 6), so staged and unstaged estimators move
// the plate equally far. Tests change single fields and compare the totals.
CalcTimePara typicalJob()
{
    CalcTimePara p;
    p.bott_layers = 6;
    p.bott_time = 30;
    p.layer_count = 200;
    p.exposure_time = 2;
    p.off_time = 0.5f;
    p.layer_thickness = 0.05f;
    p.zup_height = 6;
    p.zup_speed = 3;
    p.zdown_speed = 4;
    p.bott_0_height = p.normal_0_height = 3;
    p.bott_1_height = p.normal_1_height = 3;
    p.bott_0_up_speed = p.normal_0_up_speed = 1;
    p.bott_1_up_speed = p.normal_1_up_speed = 3;
    p.bott_0_down_speed = p.normal_0_down_speed = 3;
    p.bott_1_down_speed = p.normal_1_down_speed = 1;
    return p;
}

using Estimator = int64_t (*)(const CalcTimePara&);

}  // namespace

// QTest data columns hold their values in the meta-type system, so the function pointer type must
// be declared to it before addColumn and QFETCH can use it. The macro has to stand outside the
// namespace.
Q_DECLARE_METATYPE(Estimator)

class TestPrintTime : public QObject
{
    Q_OBJECT
private slots:
    void qfsWorkedExample();
    void qfsCountsFractionalBottomLayers();
    void rampPrimitives();
    void frameTimeLearnsUnknownNames();
    void namedPrintersAreTableRows();
    void quarterSplitRunIn();
    void calcTimerTable_data();
    void calcTimerTable();
    void stepperShortFirstSegmentCarriesOver();
    void stepperTimesArePlausible();
    void stepperFeedrateLimit();
    void stepperRefusesEndlessMoves();
    void unusableSpeedsGiveZero_data();
    void unusableSpeedsGiveZero();
    void estimatorsGiveSensibleTimes_data();
    void estimatorsGiveSensibleTimes();
};

void TestPrintTime::qfsWorkedExample()
{
    // One layer moves for 2 * (3.25 / 3.5 + 1) = 3.857 s and adds 0.3 s and the off time of 1 s.
    // Two bottom layers of 25.157 s and two normal ones of 7.157 s make 64.63 s, cut to 64.
    QCOMPARE(calcPrintTime_qfs(exampleLayers()), int64_t(64));
    CalcTimePara none = exampleLayers();
    none.layer_count = 0;
    QCOMPARE(calcPrintTime_qfs(none), int64_t(0));
}

void TestPrintTime::qfsCountsFractionalBottomLayers()
{
    CalcTimePara p = exampleLayers();
    // A fraction of a bottom layer counts as a whole one: 2.5 gives 3 bottom layers and leaves 7
    // of the 10 as normal, 125.57 s in all, cut to 125.
    p.bott_layers = 2.5f;
    p.layer_count = 10;
    // 3 bottom layers and 7 normal ones, each with the same motion.
    const double move = 2 * (3.25 / 3.5 + 1.0);
    const double expected = 3 * (20 + move + 0.3 + 1) + 7 * (2 + move + 0.3 + 1);
    QCOMPARE(calcPrintTime_qfs(p), int64_t(expected));
}

void TestPrintTime::rampPrimitives()
{
    // The first argument is an acceleration, and 8 is timed as if it were 4. The next check shows
    // the same from the formula: 0.1 mm from rest takes sqrt(0.2 / 4) = 0.224 s.
    QCOMPARE(move_time_cal2(8, 0.5f, 4.5f, 3, 1), move_time_cal2(4, 0.5f, 4.5f, 3, 1));
    QCOMPARE(move_time_cal2(8, 0, 0.1f, 3, 2), std::sqrt(2 * 0.1f / 4));
    // Shorter than the ramp: timed from the distance alone.
    QCOMPARE(move_time_cal(3.5f, 0.5f, 3.5f), std::sqrt(2 * 0.5f / 3.5f));
    QCOMPARE(move_time_cal_sym(2, 0.5f, 3), std::sqrt(0.5f / 2));
    // Long enough to reach full speed: 3.5 / 3.5 = 1 s of ramp covers 1.75 mm, and the remaining
    // 3.25 mm run at 3.5 mm/s.
    QCOMPARE(move_time_cal(3.5f, 5, 3.5f), 3.25f / 3.5f + 1);
    QCOMPARE(speed_half, 3.5f);
}

void TestPrintTime::frameTimeLearnsUnknownNames()
{
    CalcTimePara p = typicalJob();
    p.machine_name = "a printer no table holds";
    // This holds as long as nothing in the same process has estimated this name before, because
    // the estimator call below stores it in the shared map with a frame time of 0.
    QVERIFY(machine_frametime_map().count(p.machine_name) == 0);
    const int64_t unknown = calcPrintTime_frameTime(p);
    QCOMPARE(machine_frametime_map().at(p.machine_name), 0.0);
    // A frame time of 1350 ms is longer than the off time and so adds waiting.
    p.machine_name = "Kestrano Lumora Ranick";
    const int64_t slowFrames = calcPrintTime_frameTime(p);
    // Waiting grows from 0.5 s to 1.35 s per layer, so 200 layers take 170 s longer.
    QCOMPARE(slowFrames - unknown, int64_t(std::floor(200 * (1.35f - 0.5f))));
}

void TestPrintTime::namedPrintersAreTableRows()
{
    // Drops the first word of the row's name, the form that calcPrintTime_slowStartNamed knows. A
    // name without a space would come back whole, since npos + 1 is 0.
    auto shortName = [](int row) {
        const std::string name = LumoraMachineMap.at(row).name;
        return name.substr(name.find(' ') + 1);
    };
    CalcTimePara p = typicalJob();
    // An off time below 254 ms lets the printer's minimum wait decide. Over 2000 layers the 121 ms
    // between 254 and 375 ms grow to 242 s, far more than rounding could hide.
    p.off_time = 0.1f;
    p.layer_count = 2000;
    // Rows 3 and 4 wait at least 254 ms, row 9 also ramps at 2 mm/s^2; the
    // full names, like any other, wait 375 ms.
    p.machine_name = shortName(3);
    const int64_t quick = calcPrintTime_slowStartNamed(p);
    p.machine_name = shortName(4);
    QCOMPARE(calcPrintTime_slowStartNamed(p), quick);
    p.machine_name = LumoraMachineMap.at(3).name;
    QVERIFY(calcPrintTime_slowStartNamed(p) > quick);
    p.machine_name = shortName(9);
    QVERIFY(calcPrintTime_slowStartNamed(p) != quick);

    // Rows 10 and 14 have frame times of 700 and 1350 ms.
    p.machine_name = LumoraMachineMap.at(10).name;
    const int64_t row10 = calcPrintTime_frameTime(p);
    p.machine_name = LumoraMachineMap.at(14).name;
    const int64_t row14 = calcPrintTime_frameTime(p);
    // The frame times differ by 0.65 s, which makes 1300 s over 2000 layers. Both totals are whole
    // seconds, hence the tolerance of 1.
    QVERIFY(std::abs((row14 - row10) - 2000 * 0.65) <= 1.0);
}

void TestPrintTime::quarterSplitRunIn()
{
    CalcTimePara p = typicalJob();
    p.bott_layers = 6;
    const int64_t six = calcPrintTime_quarterSplit(p);
    p.bott_layers = 30;
    const int64_t thirty = calcPrintTime_quarterSplit(p);
    // Run-in: (40 - toff) * 16 + 24 * (20 - toff) against (40 - toff) * 40; the
    // layers themselves shift 24 layers from normal to bottom exposure.
    const double runInSix = 39.5 * 16 + 24 * 19.5;
    const double runInThirty = 39.5 * 40;
    const double layersShift = 24 * (30.0 - 2.0);
    // The run-in grows from 1100 s to 1580 s and the layers by 24 * 28 = 672 s, so the expected
    // difference is 1152 s.
    QVERIFY(std::abs((thirty - six) - (runInThirty - runInSix + layersShift)) <= 1.0);
}

void TestPrintTime::calcTimerTable_data()
{
    QTest::addColumn<uint>("rate");
    QTest::addColumn<int>("loops");
    QTest::addColumn<int>("period");
    // The periods follow 2000000 / rate - 1, with the rate divided by the loop count. A rate of 10
    // would give 199999, too large for 16 bits; 62499 is the period of a rate of 32.
    QTest::newRow("slowest") << 10u << 1 << 62499;
    QTest::newRow("one step") << 10000u << 1 << 199;
    QTest::newRow("two steps") << 10001u << 2 << 399;
    QTest::newRow("four steps") << 40000u << 4 << 199;
    // The mask applies after the shift: 80000 >> 3 is 10000, which keeps 1808 and gives a period
    // of 1105. For the next row 85000 >> 4 is 5312, which keeps 1216 and gives 1643.
    QTest::newRow("eight steps") << 80000u << 8 << 2000000 / ((80000 >> 3) & 0x1FFF) - 1;
    QTest::newRow("sixteen steps") << 85000u << 16 << 2000000 / ((85000 >> 4) & 0xFFF) - 1;
    // The formula gives this period for a rate of 90000: 90000 >> 4 is 5625, masked to 1529, and
    // 2000000 / 1529 - 1 is 1307.
    QTest::newRow("fastest") << 200000u << 16 << 1307;
}

void TestPrintTime::calcTimerTable()
{
    QFETCH(uint, rate);
    QFETCH(int, loops);
    QFETCH(int, period);
    uint8_t stepLoops = 0;
    QCOMPARE(int(calc_timer_tmp(rate, &stepLoops)), period);
    QCOMPARE(int(stepLoops), loops);
}

void TestPrintTime::stepperShortFirstSegmentCarriesOver()
{
    // 3 steps of the first segment are not queued; they join the second.
    QCOMPARE(Step_up_time(3.0f / 1600, 2, 1, 2), Step_up_time(0, 2, 1 + 3.0f / 1600, 2));
    // At 1600 steps per mm, 0.01 mm is 16 steps. That is enough for a segment of its own, so the
    // time differs from one joined move.
    QVERIFY(Step_up_time(0.01f, 2, 1, 2) != Step_up_time(0, 2, 1.01f, 2));
}

void TestPrintTime::stepperTimesArePlausible()
{
    // 1.5 mm at 0.75/4 mm/s and 4.5 mm at 3/4 mm/s: 2400 steps of 6665
    // ticks and 7200 steps of 1665 ticks, a tick being 22/168 us.
    const float cruise = float((2400.0 * 6665 + 7200.0 * 1665) * 22 / 168 / 1e6);
    // The tick counts come from the timer formula: 0.75 / 4 mm/s is 300 steps/s, hence 2000000 /
    // 300 - 1 = 6665. Cruising alone takes about 3.66 s. Ramps can add to that but not shorten it,
    // and 10 percent is the room they get.
    const float up = Step_up_time(1.5f, 0.75f, 4.5f, 3);
    QVERIFY2(up > cruise && up < 1.1f * cruise, QByteArray::number(up));
    // The same two segments in the opposite order, so the same bounds apply.
    const float down = Step_down_time(4.5f, 3, 1.5f, 0.75f);
    QVERIFY2(down > cruise && down < 1.1f * cruise, QByteArray::number(down));
}

void TestPrintTime::stepperFeedrateLimit()
{
    // Above 5 mm/s after the divisor of 4 the speed is capped.
    const float capped = Step_up_time(2, 20, 4, 20);
    QCOMPARE(Step_up_time(2, 40, 4, 40), capped);
    QCOMPARE(Step_up_time(2, 80, 4, 80), capped);
    QVERIFY(Step_up_time(2, 10, 4, 10) > capped);
}

void TestPrintTime::stepperRefusesEndlessMoves()
{
    // NaN is the refusal value of the step functions, and it needs isnan because NaN equals
    // nothing, itself included. 1e7 mm would be 1.6e10 steps, more than 32 bits can count. The
    // estimator turns the refusal into 0 seconds.
    QVERIFY(std::isnan(Step_up_time(1e7f, 2, 1, 2)));
    QVERIFY(std::isnan(Step_up_time(std::numeric_limits<float>::infinity(), 2, 1, 2)));
    CalcTimePara p = typicalJob();
    p.zup_height = 1e9f;
    QCOMPARE(calcPrintTime_stepperSim(p), int64_t(0));
}

void TestPrintTime::unusableSpeedsGiveZero_data()
{
    QTest::addColumn<Estimator>("estimator");
    QTest::addColumn<int>("multiState");
    QTest::addColumn<float>("speed");
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    QTest::newRow("qfs zero") << Estimator(&calcPrintTime_qfs) << 0 << 0.0f;
    QTest::newRow("qfs nan") << Estimator(&calcPrintTime_qfs) << 0 << nan;
    QTest::newRow("halfSpeedTail negative") << Estimator(&calcPrintTime_halfSpeedTail) << 0 << -1.0f;
    QTest::newRow("closed inf") << Estimator(&calcPrintTime_halfSpeedTailClosed) << 0 << inf;
    QTest::newRow("slowStart zero") << Estimator(&calcPrintTime_slowStart) << 0 << 0.0f;
    QTest::newRow("slowStartNamed zero") << Estimator(&calcPrintTime_slowStartNamed) << 0 << 0.0f;
    QTest::newRow("frameTime staged zero") << Estimator(&calcPrintTime_frameTime) << 1 << 0.0f;
    QTest::newRow("quarterSplit staged nan") << Estimator(&calcPrintTime_quarterSplit) << 1 << nan;
    QTest::newRow("symStages zero") << Estimator(&calcPrintTime_symStages) << 0 << 0.0f;
    QTest::newRow("symStages staged zero") << Estimator(&calcPrintTime_symStages) << 1 << 0.0f;
    QTest::newRow("stepperSim zero") << Estimator(&calcPrintTime_stepperSim) << 0 << 0.0f;
    QTest::newRow("stepperSim staged inf") << Estimator(&calcPrintTime_stepperSim) << 1 << inf;
}

void TestPrintTime::unusableSpeedsGiveZero()
{
    QFETCH(Estimator, estimator);
    QFETCH(int, multiState);
    QFETCH(float, speed);
    CalcTimePara p = typicalJob();
    p.multi_state_used = multiState;
    // The bad speed goes into one unstaged and one staged field, so the same body serves rows with
    // multiState 0 and 1. The other speeds stay valid.
    p.zup_speed = speed;
    p.normal_1_down_speed = speed;
    QCOMPARE(estimator(p), int64_t(0));
}

void TestPrintTime::estimatorsGiveSensibleTimes_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("staged");
    for (int row = 0; row < LumoraMachineMap.size(); ++row) {
        const QByteArray name = QByteArray::fromStdString(LumoraMachineMap.at(row).name);
        QTest::newRow(name) << row << false;
        // Rows whose estimator ignores the stages would give the same time twice, so they get no
        // staged case.
        if (WorkedPrintJob::stagesMatter(row))
            QTest::newRow(name + " staged") << row << true;
    }
}

void TestPrintTime::estimatorsGiveSensibleTimes()
{
    QFETCH(int, row);
    QFETCH(bool, staged);
    const MachineLcd& printer = LumoraMachineMap.at(row);
    // Calling an empty std::function would throw, so a row without an estimator has to fail here
    // first.
    QVERIFY(printer.print_time_estimator);
    // The writers pass the row's full name.
    CalcTimePara p = WorkedPrintJob::parameters(staged);
    p.machine_name = printer.name;
    QCOMPARE(printer.print_time_estimator(p), WorkedPrintJob::seconds(row, staged));
}

// Runs the tests without an application object. The moc output is included below because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_APPLESS_MAIN(TestPrintTime)
#include "tst_PrintTime.moc"
