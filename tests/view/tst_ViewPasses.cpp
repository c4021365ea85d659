/*
 * Checks the calculations behind the view's drawing without drawing anything: pixel runs, plate
 * size, support filters, measure lines, plane normals and image names. In most tests a _data slot
 * fills a table and its partner runs once per row, fetching the columns by name. Printer and
 * camera values exist twice, live in the settings singletons and copied in RenderViewState, and
 * the plate and filter tests check that results follow the copy. Those singletons outlive a test,
 * so values such as the machine size are put back before the comparisons, because a failed
 * QCOMPARE returns at once.
 */
#include <QApplication>
#include <QTest>
#include <QThread>

#include <atomic>
#include <thread>

#include "core/Model.h"
#include "settings/ConfigSet.h"
#include "settings/CurrentMachinePara.h"
#include "settings/GlobalParaPort.h"
#include "view/MeasurePainter.h"
#include "app/GlobalPara.h"
#include "view/OpenGLItem.h"
#include "view/QmlOpenglTexture.h"
#include "view/WindowOpPara.h"
#include "view/render/LayerPasses.h"
#include "view/render/MeasureLines.h"
#include "view/render/PlatformPasses.h"
#include "view/render/RenderInputs.h"
#include "view/render/RenderViewState.h"
#include "view/render/SupportFilters.h"

// The geometry and rules of the view's passes that need no drawing.
class TestViewPasses : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs the private slots in the order declared here and pairs a slot with its table by
    // the _data ending, so renaming one of a pair means renaming both.
    void layerImageRowsBecomeRuns_data();
    void layerImageRowsBecomeRuns();
    void plateFollowsMachineAndOffsets_data();
    void plateFollowsMachineAndOffsets();
    void frameKeepsTheSynchronisedPrinter();
    void supportFiltersFollowTheCamera_data();
    void supportFiltersFollowTheCamera();
    void dashedGuideLine_data();
    void dashedGuideLine();
    void arrowHeadsDegenerateAlongY();
    void shortArrowGetsNarrowHeads();
    void planesParallelWithinTolerance_data();
    void planesParallelWithinTolerance();
    void cubeImagesFollowTheLanguage_data();
    void cubeImagesFollowTheLanguage();
};

void TestViewPasses::layerImageRowsBecomeRuns_data()
{
    // The name and type of a column must match the QFETCH in the test, or the row fails at run
    // time, not at compile time.
    QTest::addColumn<QVector<short>>("row");
    QTest::addColumn<QVector<int>>("runs");
    QTest::newRow("all zero") << QVector<short>{0, 0, 0, 0} << QVector<int>{};
    // Each run is three numbers: first index, index after the last, value. In 0 5 5 0 7 the fives
    // fill indices 1 and 2, giving 1, 3, 5, and the seven at index 4 gives 4, 5, 7. Zeros yield no
    // run.
    QTest::newRow("two runs") << QVector<short>{0, 5, 5, 0, 7} << QVector<int>{1, 3, 5, 4, 5, 7};
    QTest::newRow("whole row") << QVector<short>{9, 9, 9} << QVector<int>{0, 3, 9};
    // A change of value ends a run even without a zero between, and a negative value counts as
    // filled, so three different neighbours give three runs of length one.
    QTest::newRow("neighbours differ") << QVector<short>{1, 2, -1} << QVector<int>{0, 1, 1, 1, 2, 2, 2, 3, -1};
}

void TestViewPasses::layerImageRowsBecomeRuns()
{
    QFETCH(QVector<short>, row);
    QFETCH(QVector<int>, runs);
    QVector<int> found;
    // The runs are flattened into plain integers so that one QCOMPARE checks their number, order,
    // bounds and values together.
    for (const layerPasses::PixelRun& run : layerPasses::rowRuns(row.constData(), row.size()))
        found << run.from << run.to << run.value;
    QCOMPARE(found, runs);
}

void TestViewPasses::plateFollowsMachineAndOffsets_data()
{
    QTest::addColumn<bool>("offsets");
    QTest::addColumn<float>("left");
    QTest::addColumn<float>("right");
    // The plate is measured from its centre: a width of 120 gives 60 to each side, and a left
    // offset of 10 takes its share from the left alone, leaving 50.
    QTest::newRow("no offsets") << false << 60.0f << 60.0f;
    QTest::newRow("left offset 10") << true << 50.0f << 60.0f;
}

void TestViewPasses::plateFollowsMachineAndOffsets()
{
    QFETCH(bool, offsets);
    QFETCH(float, left);
    QFETCH(float, right);
    CurrentMachinePara* machine = CurrentMachinePara::getInstance();
    const double width = machine->machineWidth, depth = machine->machineDepth;
    machine->machineWidth = 120;
    machine->machineDepth = 68;
    machine->bBuildAreaOffsetEnable = offsets;
    machine->buildAreaOffsetLeft = 10;
    machine->buildAreaOffsetRight = 0;
    machine->buildAreaOffsetTop = 0;
    machine->buildAreaOffsetBottom = 0;
    // The plate is computed from the copied printer, so the copy has to follow the writes above;
    // without it the plate would still have the earlier size.
    RenderViewState::getInstance()->copyPrinter();
    const platformPasses::Plate plate = platformPasses::currentPlate();
    // Put back before the comparisons, since a failing one leaves the function and the next test
    // would start with this machine size.
    machine->machineWidth = width;
    machine->machineDepth = depth;
    machine->bBuildAreaOffsetEnable = false;
    QCOMPARE(plate.left, left);
    QCOMPARE(plate.right, right);
    // No offset acts on the depth in either row, so 68 is split evenly into 34 and 34.
    QCOMPARE(plate.top, 34.0f);
    QCOMPARE(plate.bottom, 34.0f);
    // The front marker's tip: x at (right - left) / 2, 6 beyond the front.
    QCOMPARE((plate.right - plate.left) / 2, offsets ? 5.0f : 0.0f);
}

// Another printer or profile rewrites the printer's parameters on the GUI
// thread while the render thread draws: a frame keeps drawing the plate it
// was synchronised with.
void TestViewPasses::frameKeepsTheSynchronisedPrinter()
{
    CurrentMachinePara* machine = CurrentMachinePara::getInstance();
    const double width = machine->machineWidth, depth = machine->machineDepth;
    machine->machineWidth = 120;
    machine->machineDepth = 68;
    machine->bBuildAreaOffsetEnable = false;
    RenderViewState::getInstance()->copyPrinter();
    std::atomic<bool> drawing{false};
    std::atomic<bool> stop{false};
    std::atomic<int> otherPlates{0};
    // Plays the render thread: it keeps asking for the machine cube and the plate, and counts the
    // answers that differ from the copied printer. A width of 120 means a cube reaching x = 60 and
    // a plate 120 wide.
    std::thread frames([&] {
        while (!stop) {
            QVector3D min, max;
            RenderInputs::machineCube(&min, &max);
            if (max.x() != 60.0f || platformPasses::currentPlate().width != 120.0f)
                ++otherPlates;
            // Set only after a full pass, so the GUI side knows that reading is under way.
            drawing = true;
        }
    });
    // Without this wait the 2000 changes could be over before the thread made its first pass, and
    // the test would prove nothing.
    while (!drawing)
        QThread::yieldCurrentThread();
    for (int round = 0; round < 2000; ++round) {
        // The live width alternates between 200 and 120. A pass that read it live during a 200
        // would find a cube reaching 100 and a plate 200 wide, and be counted.
        machine->machineWidth = round % 2 == 0 ? 200 : 120;
        QThread::yieldCurrentThread();
    }
    stop = true;
    // The thread uses locals of this function by reference, and destroying a std::thread that is
    // still joinable ends the program, so the join comes before the comparison that may return
    // early.
    frames.join();
    machine->machineWidth = width;
    machine->machineDepth = depth;
    QCOMPARE(otherPlates.load(), 0);
}

void TestViewPasses::supportFiltersFollowTheCamera_data()
{
    QTest::addColumn<float>("xRot");
    QTest::addColumn<bool>("fullSupport");
    QTest::addColumn<bool>("hideLower");
    QTest::addColumn<bool>("tipsOnly");
    QTest::addColumn<bool>("below");
    QTest::newRow("from above") << -60.0f << true << false << false << false;
    QTest::newRow("from below, tilted") << -120.0f << true << false << false << true;
    // An xRot of -175 is 5 degrees from -180, within the synchronised hiding angle of 10, so the
    // lower parts are hidden. The row above, at -120, is 60 degrees away: the camera is below, but
    // nothing is hidden.
    QTest::newRow("straight from below") << -175.0f << true << true << false << true;
    QTest::newRow("tips only in the model UI") << -60.0f << false << false << true << false;
}

void TestViewPasses::supportFiltersFollowTheCamera()
{
    QFETCH(float, xRot);
    QFETCH(bool, fullSupport);
    QFETCH(bool, hideLower);
    QFETCH(bool, tipsOnly);
    QFETCH(bool, below);
    WindowOpPara* view = WindowOpPara::getInstance();
    view->isSupportMode = true;
    // The frame goes by the camera its synchronisation copied, not by where
    // an animation tick has turned it since.
    RenderViewState::getInstance()->pose.xRot = xRot;
    // Zero is in no row, so a filter built from the live angle would see the same camera in all
    // four rows and could not match them all.
    view->xRot = 0.0f;
    // So do the support switch and the hiding angle: their setters may have
    // changed them since (the synchronised angle is 10 degrees).
    RenderViewState::getInstance()->fullSupports = fullSupport;
    // The live switch is the opposite of the synchronised one, so reading the wrong one would swap
    // tipsOnly.
    view->bShowFullSupport = !fullSupport;
    QObject* settings = GlobalParaPort::instance();
    const QVariant angle = settings->property("supportHiddenAngle");
    // setProperty returns false for a name the object does not declare as a property. The result
    // is kept and checked only after the old angle is back.
    const bool angleSet = settings->setProperty("supportHiddenAngle", 180.0f);
    const SupportFilters filters = SupportFilters::forPicking();
    settings->setProperty("supportHiddenAngle", angle);
    view->isSupportMode = false;
    view->bShowFullSupport = true;
    RenderViewState::getInstance()->fullSupports = true;
    QVERIFY(angleSet);
    QCOMPARE(filters.hideLowerParts, hideLower);
    QCOMPARE(filters.tipsOnly, tipsOnly);
    QCOMPARE(filters.cameraBelow, below);
    // Kind 3 is dropped as soon as one of the two filters is on, whereas 1, 7 and 12 must pass in
    // every row.
    QCOMPARE(filters.passesHiding(3), !hideLower && !tipsOnly);
    QVERIFY(filters.passesHiding(1) && filters.passesHiding(7) && filters.passesHiding(12));
}

void TestViewPasses::dashedGuideLine_data()
{
    QTest::addColumn<float>("length");
    QTest::addColumn<QVector<float>>("dashes");
    // Points come in pairs, a dash of 0.2 followed by a gap of 0.2. At length 0.5 the second dash
    // is cut short at the end; at 0.7 it is complete and the last 0.1 falls into the gap; at 0.1
    // the only dash is cut.
    QTest::newRow("0.5 long") << 0.5f << QVector<float>{0, 0.2f, 0.4f, 0.5f};
    QTest::newRow("0.7 long") << 0.7f << QVector<float>{0, 0.2f, 0.4f, 0.6f};
    QTest::newRow("0.1 long") << 0.1f << QVector<float>{0, 0.1f};
}

void TestViewPasses::dashedGuideLine()
{
    QFETCH(float, length);
    QFETCH(QVector<float>, dashes);
    QVector<QVector3D> points;
    // The line runs along z from 3, so taking 3 off a point's z gives its distance from the start.
    // The small tolerance allows for float rounding in that sum.
    measureLines::appendDashedLine({1, 2, 3}, {1, 2, 3 + length}, points);
    // Checked first because the loop indexes dashes by the size of points.
    QCOMPARE(points.size(), dashes.size());
    for (int i = 0; i < points.size(); ++i)
        QVERIFY2(std::abs(points[i].z() - 3 - dashes[i]) < 1e-5f, qPrintable(QString::number(points[i].z())));
}

// The side vector of the heads is turned about y: along y it vanishes.
void TestViewPasses::arrowHeadsDegenerateAlongY()
{
    QVector<QVector3D> points;
    measureLines::appendArrowLine({0, 0, 0}, {0, 5, 0}, points);
    QCOMPARE(points.size(), 10);
    QCOMPARE(points[1], QVector3D(0, 0.3f, 0));
    QCOMPARE(points[3], QVector3D(0, 0.3f, 0));
}

void TestViewPasses::shortArrowGetsNarrowHeads()
{
    QVector<QVector3D> longArrow, shortArrow;
    measureLines::appendArrowLine({0, 0, 0}, {5, 0, 0}, longArrow);
    measureLines::appendArrowLine({0, 0, 0}, {0.2f, 0, 0}, shortArrow);
    // Points 1 and 3 are the two sides of the first head, so their distance is its width: 0.6 on
    // the arrow of length 5, but only 0.2 on the one of length 0.2.
    const float wide = (longArrow[1] - longArrow[3]).length();
    const float narrow = (shortArrow[1] - shortArrow[3]).length();
    QVERIFY(std::abs(wide - 0.6f) < 1e-4f);
    QVERIFY(std::abs(narrow - 0.2f) < 1e-4f);
}

void TestViewPasses::planesParallelWithinTolerance_data()
{
    QTest::addColumn<QVector3D>("a");
    QTest::addColumn<QVector3D>("b");
    QTest::addColumn<bool>("parallel");
    QTest::newRow("equal") << QVector3D(0, 0, 1) << QVector3D(0, 0, 1) << true;
    QTest::newRow("opposite") << QVector3D(0, 0, 1) << QVector3D(0, 0, -1) << true;
    // Normals computed from float vertices differ in the last digits.
    QTest::newRow("rounding apart") << QVector3D(0, 0, 1) << QVector3D(1e-6f, -2e-6f, 1) << true;
    // The x values are the tangents of 0.3 and 1 degree against z = 1, so the tolerance must lie
    // between those angles. These vectors are slightly longer than 1.
    QTest::newRow("0.3 degree apart") << QVector3D(0, 0, 1) << QVector3D(0.005236f, 0, 1) << true;
    QTest::newRow("1 degree apart") << QVector3D(0, 0, 1) << QVector3D(0.017455f, 0, 1) << false;
    QTest::newRow("at right angles") << QVector3D(0, 0, 1) << QVector3D(1, 0, 0) << false;
    // A null vector has no direction and must give false, not pass as parallel to everything.
    QTest::newRow("no normal") << QVector3D() << QVector3D(0, 0, 1) << false;
}

void TestViewPasses::planesParallelWithinTolerance()
{
    QFETCH(QVector3D, a);
    QFETCH(QVector3D, b);
    QFETCH(bool, parallel);
    QCOMPARE(MeasurePainter::normalsParallel(a, b), parallel);
}

void TestViewPasses::cubeImagesFollowTheLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("cubeSuffix");
    QTest::addColumn<QString>("topImage");
    // English has a suffix for the cube but none for the image paths.
    QTest::newRow("English") << "en" << "_en" << "qrc:/imagesPro/top.png";
    QTest::newRow("simplified Chinese") << "zh_CN" << "_cn" << "qrc:/imagesPro/top_cn.png";
    QTest::newRow("traditional Chinese") << "zh_TW" << "_trcn" << "qrc:/imagesPro/top_trcn.png";
    // The cube compares exactly, the image paths after lower-casing.
    QTest::newRow("lower-case zh_cn") << "zh_cn" << "_en" << "qrc:/imagesPro/top_cn.png";
}

void TestViewPasses::cubeImagesFollowTheLanguage()
{
    QFETCH(QString, language);
    QFETCH(QString, cubeSuffix);
    QFETCH(QString, topImage);
    GlobalPara::getInstance()->storeLanguageName(language);
    QCOMPARE(OpenGLItem::languageSuffix(), cubeSuffix);
    QmlOpenglTexture* images = QmlOpenglTexture::getInstance();
    // The image paths are stored members, so they are rebuilt here after the language changed and
    // before they are read.
    images->retranslateSlot();
    QCOMPARE(images->topImage, topImage);
    // Hovering one face changes that face's path alone, and an empty name takes the mark away
    // again.
    images->setWhichHover(QStringLiteral("front"));
    QVERIFY(images->frontImage.endsWith(QStringLiteral("_hover.png")));
    QVERIFY(!images->topImage.endsWith(QStringLiteral("_hover.png")));
    images->setWhichHover(QString());
    QVERIFY(!images->frontImage.endsWith(QStringLiteral("_hover.png")));
}

// Q_OBJECT is used in a .cpp file here, so the generated moc code has to be included below the
// class.
QTEST_MAIN(TestViewPasses)
#include "tst_ViewPasses.moc"
