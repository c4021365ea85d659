/*
 * Checks where floating windows are placed inside a given area and which places are written to the
 * settings. Each test starts from a fresh store and a new manager with an area of 1000 by 800 and
 * placement switched on. Windows are registered with a wished place, then dropped or resized, and
 * the outcome is read both from the manager and from the store. A key of the form floatWindow_name
 * holds a dragged place as "x,y", and floatWindowSize holds the area.
 */
#include "app/FloatWindowManage.h"
#include "settings/ConfigSet.h"
#include "../settings/support/SettingsFixture.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

class tst_FloatWindowManage : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void placementOffStoresNothing();
    void areaFromTheSettings_data();
    void areaFromTheSettings();
    void savedPlaceWins_data();
    void savedPlaceWins();
    void snapsToNearEdges_data();
    void snapsToNearEdges();
    void droppedOntoAnotherMovesToTheNearestFreeSide();
    void blockedOnEverySideStaysWhereDropped();
    void hiddenWindowLeavesItsPlaceFree();
    void resizeKeepsWindowsDocked_data();
    void resizeKeepsWindowsDocked();
    void placesNeverDraggedAreNotKept();
    void resizeRenewsTheTick();
    void sizesAreNotRecommended();

private:
    std::unique_ptr<FloatWindowManage> managerOf_(const QString& area);
    static QString saved_(const QString& key);

    SettingsFixture fixture;
    std::unique_ptr<FloatWindowManage> windows;
};

void tst_FloatWindowManage::init()
{
    fixture.freshStore();
    windows = managerOf_("1000,800");
    windows->setEnableFloatWindowManage(true);
}

// The area is stored before the manager is made, because a new manager takes its area from that
// setting.
std::unique_ptr<FloatWindowManage> tst_FloatWindowManage::managerOf_(const QString& area)
{
    ConfigSet::getInstance()->setGlobalConfParaS("floatWindowSize", area);
    return std::make_unique<FloatWindowManage>();
}

QString tst_FloatWindowManage::saved_(const QString& key)
{
    return ConfigSet::getInstance()->getGlobalConfParaS(key);
}

void tst_FloatWindowManage::placementOffStoresNothing()
{
    // The spy starts after init has switched placement on, so it counts just the two calls below.
    // The second changes nothing and is announced all the same.
    QSignalSpy switched(windows.get(), &FloatWindowManage::enableFloatWindowManage_Notify);
    windows->setEnableFloatWindowManage(false);
    windows->setEnableFloatWindowManage(false);
    QCOMPARE(switched.count(), 2);
    QVERIFY(!windows->registerFLoatWindow("panel", 300, 200, 100, 100));
    QCOMPARE(windows->getRecommendX("panel"), 0);
    QVERIFY(!windows->tryToMoveFloatWindow("panel", 300, 200));
    QCOMPARE(saved_("floatWindow_panel"), QString());
}

void tst_FloatWindowManage::areaFromTheSettings_data()
{
    QTest::addColumn<QString>("saved");
    QTest::addColumn<QSize>("area"); // empty: the screen's
    QTest::addColumn<QString>("warning");
    QTest::newRow("two numbers") << "1000,800" << QSize(1000, 800) << "";
    QTest::newRow("a part that is no number") << "x,600" << QSize()
                                              << R"(settings value not used: "floatWindowSize" is not a number ("x,600"))";
}

void tst_FloatWindowManage::areaFromTheSettings()
{
    QFETCH(QString, saved);
    QFETCH(QSize, area);
    QFETCH(QString, warning);
    // The expected warning is named before the manager is made, since it is written while the
    // setting is read. The test fails if the warning does not come.
    if (!warning.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
    const auto manager = managerOf_(saved);
    // QSize() counts as empty, so the row with the unusable text expects the free area of the
    // primary screen.
    const QSize expected = area.isEmpty() ? QGuiApplication::primaryScreen()->availableGeometry().size() : area;
    QCOMPARE(QSize(manager->areaWidth(), manager->areaHeight()), expected);
}

void tst_FloatWindowManage::savedPlaceWins_data()
{
    QTest::addColumn<QString>("saved");
    QTest::addColumn<QPoint>("place");
    // A saved place counts when it has exactly two parts and both are numbers; otherwise the
    // wished 300,200 is taken.
    QTest::newRow("two parts") << "120,80" << QPoint(120, 80);
    QTest::newRow("one part") << "120" << QPoint(300, 200);
    QTest::newRow("three parts") << "120,80,5" << QPoint(300, 200);
    QTest::newRow("a part that is no number") << "120,low" << QPoint(300, 200);
}

void tst_FloatWindowManage::savedPlaceWins()
{
    QFETCH(QString, saved);
    QFETCH(QPoint, place);
    ConfigSet::getInstance()->setGlobalConfParaS("floatWindow_panel", saved);
    QVERIFY(windows->registerFLoatWindow("panel", 300, 200, 100, 100));
    QCOMPARE(QPoint(windows->getRecommendX("panel"), windows->getRecommendY("panel")), place);
}

void tst_FloatWindowManage::snapsToNearEdges_data()
{
    QTest::addColumn<QPoint>("drop");
    QTest::addColumn<QPoint>("place");
    QTest::newRow("left") << QPoint(30, 200) << QPoint(0, 200);
    // A distance of 49 from an edge still snaps.
    QTest::newRow("top") << QPoint(300, 49) << QPoint(300, 0);
    // Docked right means x = 1000 - 100 + 1 = 901: with QRect's inclusive right edge the last
    // column is 901 + 100 - 1 = 1000. The bottom works alike: 800 - 100 + 1 = 701.
    QTest::newRow("right") << QPoint(860, 200) << QPoint(901, 200);
    QTest::newRow("bottom corner") << QPoint(860, 660) << QPoint(901, 701);
    QTest::newRow("far from every edge") << QPoint(300, 200) << QPoint(300, 200);
}

void tst_FloatWindowManage::snapsToNearEdges()
{
    QFETCH(QPoint, drop);
    QFETCH(QPoint, place);
    // Inside and alone: registering keeps the wished place, unsnapped.
    QVERIFY(windows->registerFLoatWindow("panel", 30, 200, 100, 100));
    QCOMPARE(windows->getRecommendX("panel"), 30);
    QVERIFY(windows->tryToMoveFloatWindow("panel", drop.x(), drop.y()));
    QCOMPARE(windows->windowRect("panel"), QRect(place, QSize(100, 100)));
    // What is stored is the snapped place, not the point of the drop.
    QCOMPARE(saved_("floatWindow_panel"), QString("%1,%2").arg(place.x()).arg(place.y()));
}

void tst_FloatWindowManage::droppedOntoAnotherMovesToTheNearestFreeSide()
{
    windows->registerFLoatWindow("a", 300, 300, 100, 100);
    windows->registerFLoatWindow("b", 600, 500, 100, 100);
    // Dropped at 350, b overlaps a, which covers 300 to 399. Stepping right to 400 costs 50, up or
    // down 100, left to 200 costs 150, so it goes right.
    QVERIFY(windows->tryToMoveFloatWindow("b", 350, 300));
    QCOMPARE(windows->windowRect("b"), QRect(400, 300, 100, 100));
    QCOMPARE(saved_("floatWindow_b"), QString("400,300"));

    // Registering onto another window resolves the overlap at once.
    windows->registerFLoatWindow("c", 300, 330, 100, 100);
    // From 330, going below a to 400 costs 70, less than the 100 to either side or the 130 to go
    // above.
    QCOMPARE(windows->windowRect("c"), QRect(300, 400, 100, 100));
}

void tst_FloatWindowManage::blockedOnEverySideStaysWhereDropped()
{
    // The four neighbours touch a without overlapping it, so registering leaves them in place.
    // They cover the four places next to a that a 100 by 100 window dropped at 300,300 could step
    // to.
    windows->registerFLoatWindow("a", 300, 300, 100, 100);
    windows->registerFLoatWindow("below", 300, 400, 200, 100);
    windows->registerFLoatWindow("above", 300, 200, 200, 100);
    windows->registerFLoatWindow("left", 100, 300, 200, 200);
    windows->registerFLoatWindow("right", 400, 300, 100, 100);
    windows->registerFLoatWindow("moved", 700, 600, 100, 100);
    // False tells that no free side was found. The drop still counts: the window stays on top of a
    // and the place is stored.
    QVERIFY(!windows->tryToMoveFloatWindow("moved", 300, 300));
    QCOMPARE(windows->windowRect("moved"), QRect(300, 300, 100, 100));
    QCOMPARE(saved_("floatWindow_moved"), QString("300,300"));
}

void tst_FloatWindowManage::hiddenWindowLeavesItsPlaceFree()
{
    windows->registerFLoatWindow("hidden", 300, 300, 100, 100);
    // Dragged, so that 200,200 is stored and outlives the forgetting below.
    QVERIFY(windows->tryToMoveFloatWindow("hidden", 200, 200));
    windows->forgetFloatWindow("hidden");
    windows->registerFLoatWindow("moved", 600, 500, 100, 100);
    QVERIFY(windows->tryToMoveFloatWindow("moved", 220, 230));
    QCOMPARE(windows->windowRect("moved"), QRect(220, 230, 100, 100));

    // Shown again, it is where the user left it, and steps off the one there now.
    windows->registerFLoatWindow("hidden", 500, 500, 100, 100);
    // The stored 200,200 beats the wished 500,500 but overlaps the window at 220,230. Going above
    // it, to 230 - 100 = 130, costs 70; left costs 80, right 120 and below 130.
    QCOMPARE(windows->windowRect("hidden"), QRect(200, 130, 100, 100));
}

void tst_FloatWindowManage::resizeKeepsWindowsDocked_data()
{
    QTest::addColumn<QRect>("before");
    QTest::addColumn<QSize>("area");
    QTest::addColumn<QPoint>("after");
    // A docked window keeps its edge: 1200 - 100 + 1 = 1101, and for the bottom 900 - 100 + 1 =
    // 801.
    QTest::newRow("docked right follows a wider view") << QRect(901, 200, 100, 100) << QSize(1200, 900)
                                                       << QPoint(1101, 200);
    QTest::newRow("docked bottom follows a taller view") << QRect(200, 701, 100, 100) << QSize(1200, 900)
                                                         << QPoint(200, 801);
    QTest::newRow("in the middle stays") << QRect(300, 300, 100, 100) << QSize(1200, 900) << QPoint(300, 300);
    // At 600 the window would lie outside a width of 500, so it moves to 500 - 100 + 1 = 401. Its
    // y of 100 still fits and stays.
    QTest::newRow("beyond a narrower view is pulled in") << QRect(600, 100, 100, 100) << QSize(500, 400)
                                                         << QPoint(401, 100);
}

void tst_FloatWindowManage::resizeKeepsWindowsDocked()
{
    QFETCH(QRect, before);
    QFETCH(QSize, area);
    QFETCH(QPoint, after);
    windows->registerFLoatWindow("panel", 300, 300, before.width(), before.height());
    QVERIFY(windows->tryToMoveFloatWindow("panel", before.x(), before.y()));
    // The starting place must survive the drop unchanged, or the check after the resize would
    // prove nothing.
    QCOMPARE(windows->windowRect("panel"), before);
    windows->resize(area.width(), area.height());
    QCOMPARE(windows->windowRect("panel").topLeft(), after);
    // This window was dragged before, so its stored place follows the resize; compare
    // placesNeverDraggedAreNotKept.
    QCOMPARE(saved_("floatWindow_panel"), QString("%1,%2").arg(after.x()).arg(after.y()));
    QCOMPARE(saved_("floatWindowSize"), QString("%1,%2").arg(area.width()).arg(area.height()));
}

// Moved by the manager alone (off another window, with the view), a window
// opens in the next run where its view then wishes it.
void tst_FloatWindowManage::placesNeverDraggedAreNotKept()
{
    windows->registerFLoatWindow("other", 300, 300, 100, 100);
    windows->registerFLoatWindow("panel", 330, 330, 100, 100);
    // Right and below both cost 70 here; below is taken.
    QCOMPARE(windows->windowRect("panel"), QRect(330, 400, 100, 100));
    windows->resize(1200, 900);
    QCOMPARE(saved_("floatWindow_panel"), QString());
    QCOMPARE(saved_("floatWindow_other"), QString());

    const auto nextRun = managerOf_("1200,900");
    nextRun->setEnableFloatWindowManage(true);
    nextRun->registerFLoatWindow("panel", 600, 500, 100, 100);
    QCOMPARE(nextRun->windowRect("panel"), QRect(600, 500, 100, 100));
}

void tst_FloatWindowManage::resizeRenewsTheTick()
{
    QSignalSpy ticks(windows.get(), &FloatWindowManage::objectName_Notify);
    // A width or height that is not positive is refused: no signal, and the area stays as it was.
    windows->resize(0, 500);
    windows->resize(800, -1);
    QCOMPARE(ticks.count(), 0);
    QCOMPARE(windows->areaWidth(), 1000);
    windows->resize(800, 600);
    const int first = windows->objectName().toInt();
    // The same size again still counts as a resize and raises the number in objectName by one.
    windows->resize(800, 600);
    QCOMPARE(ticks.count(), 2);
    QCOMPARE(windows->objectName(), QString::number(first + 1));
    // Reading by property name, as QML does, must reach the same text as the method.
    QCOMPARE(windows->property("objectName").toString(), windows->objectName());
}

void tst_FloatWindowManage::sizesAreNotRecommended()
{
    windows->registerFLoatWindow("panel", 300, 300, 100, 100);
    QCOMPARE(windows->getRecommendWidth("panel"), 0);
    // Zero is the answer for a known window as well as for an unknown name.
    QCOMPARE(windows->getRecommendHeight("unknown"), 0);
}

QTEST_MAIN(tst_FloatWindowManage)
#include "tst_FloatWindowManage.moc"
