#include "slicer/TracedPointTable.h"

#include <QtTest>

class tst_TracedPointTable : public QObject
{
    Q_OBJECT
private slots:
    void lastPointSetOnAGridPointIsFound();
    void smallFillAfterALargeOneSeesNothingOfIt();
};

void tst_TracedPointTable::lastPointSetOnAGridPointIsFound()
{
    TracedPointTable table;
    QVERIFY(!table.find({0, 0}));
    table.startFill(3);
    table.set({5, -7}, {1, 2});
    table.set({-5, 7}, {3, 4});
    table.set({5, -7}, {5, 6});
    QVERIFY(table.find({5, -7}));
    QCOMPARE(*table.find({5, -7}), QVector2D(5, 6));
    QCOMPARE(*table.find({-5, 7}), QVector2D(3, 4));
    QVERIFY(!table.find({7, -5}));
    QVERIFY(!table.find({0, 0}));
}

// The table keeps its slots from fill to fill; a small fill spreads over a
// part of them, where a large fill before it left its points.
void tst_TracedPointTable::smallFillAfterALargeOneSeesNothingOfIt()
{
    TracedPointTable table;
    constexpr int large = 5000;
    table.startFill(large);
    for (int i = 0; i < large; ++i)
        table.set({i, 3 * i}, {float(i), 0});
    for (int i = 0; i < large; i += 97)
        QCOMPARE(*table.find({i, 3 * i}), QVector2D(float(i), 0));
    table.startFill(4);
    table.set({1, 3}, {-1, -1});
    QCOMPARE(*table.find({1, 3}), QVector2D(-1, -1));
    for (int i = 0; i < large; ++i)
        if (i != 1)
            QVERIFY2(!table.find({i, 3 * i}), qPrintable(QString::number(i)));
    // And a large fill again after the small one.
    table.startFill(large);
    QVERIFY(!table.find({1, 3}));
    for (int i = 0; i < large; ++i)
        table.set({-i, i}, {float(i), 1});
    for (int i = 0; i < large; i += 89)
        QCOMPARE(*table.find({-i, i}), QVector2D(float(i), 1));
}

QTEST_APPLESS_MAIN(tst_TracedPointTable)
#include "tst_TracedPointTable.moc"
