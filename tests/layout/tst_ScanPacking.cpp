#include <QTest>

#include <QTemporaryDir>

#include <deque>
#include <vector>

#include "app/GlobalPara.h"
#include "common/ScannedMeshes.h"
#include "layout/support/ModelScene.h"
#include "layout/support/ScanPackingScene.h"
#include "settings/ConfigSet.h"

Q_DECLARE_METATYPE(scanpacking::Scene)

namespace {

// A plate deeper than wide, as a printer set up by hand may have.
const scanpacking::Printer portraitPlate{"portrait", 68.04f, 120.96f};

} // namespace

// Every packing of the Layout menu run over scenes of eight scanned models
// on printers of the catalogue, with the layout's margins and spacing varied.
// Where a plain shelf packing of the models' boxes fits, so must the packer;
// what it does place must keep the spacing; what it parks it must own up to;
// the same scene packs the same way again, and one more model opened keeps
// the placed ones where they stand.
class TestScanPacking : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();
    void scansFindRoomOrAreReported_data();
    void scansFindRoomOrAreReported();
    void everyCataloguePlate_data();
    void everyCataloguePlate();
    void packingRepeatsAndUndoes_data();
    void packingRepeatsAndUndoes();
    void openingOneMoreKeepsThePlaced_data();
    void openingOneMoreKeepsThePlaced();
    void outlineGoesAroundTheUnselected_data();
    void outlineGoesAroundTheUnselected();
    void modelDeletedWhileQueuedIsLeftOut_data();
    void modelDeletedWhileQueuedIsLeftOut();

private:
    // Rows of scenes of transformed scans on each printer of the catalogue,
    // their sizes a share of the plate's depth.
    static void addCatalogueRows_(const QVector2D& shares, const std::vector<scanpacking::Packing>& packings = {
                                                              scanpacking::Packing::alongX, scanpacking::Packing::alongY,
                                                              scanpacking::Packing::centred, scanpacking::Packing::outline,
                                                              scanpacking::Packing::cluster});
    // Rows of scenes as a user varies them: a plate deeper than wide, the
    // spacing at nothing, tiny and large, a scan far larger than the plate,
    // mirrored scans, a hidden one.
    static void addVariedRows_();
    // Runs the row's scene down the road and fails with every problem found.
    void checkRow_(QStringList (*road)(const scanpacking::Scene&, scanpacking::ScanShelf&));

    scanpacking::ScanShelf scans_;
    QTemporaryDir configFolder_;
};

void TestScanPacking::initTestCase()
{
    for (const ScannedMeshes::Scan& scan : ScannedMeshes::scans())
        QVERIFY2(!ScannedMeshes::load(scan, 10).empty(), scan.name);
    GlobalPara::getInstance()->setBLayoutFixRotationAngle(false);
    GlobalPara::getInstance()->setLayoutStrategy(0);
    ConfigSet* store = ConfigSet::getInstance();
    QVERIFY(store->ensureConfigDir(configFolder_.filePath(QStringLiteral("Volmirax"))));
    store->init();
    QVERIFY(store->factoryMachineConfs.size() > 1);
}

void TestScanPacking::cleanup()
{
    modelscene::clear();
}

void TestScanPacking::cleanupTestCase()
{
    modelscene::clear();
}

void TestScanPacking::checkRow_(QStringList (*road)(const scanpacking::Scene&, scanpacking::ScanShelf&))
{
    QFETCH(scanpacking::Scene, scene);
    const QStringList problems = road(scene, scans_);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("; "))));
}

void TestScanPacking::scansFindRoomOrAreReported_data()
{
    using namespace scanpacking;
    QTest::addColumn<Scene>("scene");
    struct SceneSettings
    {
        Printer printer;
        QVector4D margins;
        float spacing;
        QVector2D sizes;
        bool turned, laidOver;
    };
    const SceneSettings scenes[] = {
        {defaultPrinter, {2, 2, 2, 2}, 3, {20, 27}, false, false},
        {defaultPrinter, {0, 0, 0, 0}, 2, {22, 30}, true, false},
        {defaultPrinter, {5, 5, 5, 5}, 3, {30, 60}, false, false},
        {saturn, {2, 2, 2, 2}, 3, {30, 60}, false, false},
        {saturn, {2, 2, 2, 2}, 3, {30, 60}, true, true},
        {saturn, {15, 15, 10, 10}, 27, {30, 45}, false, false},
        {saturn, {15, 15, 10, 10}, 27, {30, 45}, true, false},
        {saturn, {15, 15, 10, 10}, 10, {30, 60}, true, false},
        {squarish, {10, 10, 15, 15}, 10, {30, 40}, true, true},
        {squarish, {15, 15, 10, 10}, 27, {25, 30}, false, false},
        // Each of these left models beside the plate, or over each other,
        // while there was room.
        {defaultPrinter, {10, 10, 15, 15}, 27, {13, 20}, false, false},
        {defaultPrinter, {0, 0, 0, 0}, 10, {11, 18}, false, false},
        {defaultPrinter, {0, 0, 0, 0}, 10, {11, 18}, true, true},
        {defaultPrinter, {15, 15, 10, 10}, 10, {8, 13}, false, false},
        {mars3, {0, 0, 0, 0}, 10, {19, 29}, false, false},
        {saturn, {15, 15, 10, 10}, 27, {17, 27}, false, false},
        {squarish, {2, 2, 2, 2}, 10, {20, 32}, false, false},
        {squarish, {10, 10, 15, 15}, 10, {17, 26}, true, false},
    };
    for (Packing p : {Packing::alongX, Packing::alongY, Packing::centred, Packing::outline, Packing::cluster})
        for (const SceneSettings& s : scenes) {
            const Scene scene{p, s.printer, s.margins, s.spacing, s.sizes, s.turned, s.laidOver};
            QTest::newRow(qPrintable(nameOf(scene))) << scene;
        }
    // Each of these, from the sweep benchmark (bench_ScanPackingSweep),
    // parked models whose boxes a shelf packing held: the packer's grid saw
    // no room between the models it had placed.
    const Scene parkedWithRoom[] = {
        {Packing::alongX, squarish, {0, 0, 0, 0}, 3, {30, 60}, false, false},
        {Packing::alongX, mars3, {0, 0, 0, 0}, 10, {20, 32}, false, false},
        {Packing::alongY, mars3, {0, 0, 0, 0}, 3, {30, 45}, true, false},
        {Packing::alongY, mars3, {0, 0, 0, 0}, 10, {20, 32}, true, false},
        {Packing::centred, squarish, {0, 0, 0, 0}, 3, {30, 60}, false, false},
        {Packing::cluster, squarish, {0, 0, 0, 0}, 3, {30, 60}, false, false},
        {Packing::cluster, squarish, {2, 2, 2, 2}, 3, {30, 60}, false, false},
        {Packing::cluster, squarish, {2, 2, 2, 2}, 10, {20, 32}, true, false},
        {Packing::cluster, mars3, {2, 2, 2, 2}, 3, {30, 45}, false, false},
        {Packing::cluster, mars3, {2, 2, 2, 2}, 3, {30, 45}, true, false},
        {Packing::cluster, mars3, {15, 15, 10, 10}, 3, {20, 32}, true, false},
    };
    for (const Scene& scene : parkedWithRoom)
        QTest::newRow(qPrintable(nameOf(scene))) << scene;
    addVariedRows_();
}

void TestScanPacking::addVariedRows_()
{
    using namespace scanpacking;
    static const Printer mage{"Mage", 228.0f, 128.0f};
    struct Variation
    {
        Printer printer;
        float spacing;
        QVector2D sizes;
        bool oversized, mirrored, lastHidden;
    };
    const Variation variations[] = {
        {portraitPlate, 3, {12, 25}, false, false, false},
        {portraitPlate, 3, {25, 50}, false, true, false},
        {defaultPrinter, 0, {20, 27}, false, false, false},
        {defaultPrinter, 0.1f, {20, 27}, false, true, false},
        {saturn, 0.5f, {30, 45}, false, true, false},
        {saturn, 40, {30, 45}, false, false, false},
        {mars3, 3, {19, 29}, true, false, false},
        {mage, 5, {10, 15}, true, true, true},
        {squarish, 3, {25, 30}, false, false, true},
    };
    for (Packing p : {Packing::alongX, Packing::alongY, Packing::centred, Packing::outline, Packing::cluster})
        for (const Variation& v : variations) {
            Scene scene{p, v.printer, {2, 2, 2, 2}, v.spacing, v.sizes, true, false, true};
            scene.oversized = v.oversized;
            scene.mirrored = v.mirrored;
            scene.lastHidden = v.lastHidden;
            QTest::newRow(qPrintable(nameOf(scene))) << scene;
        }
}

void TestScanPacking::scansFindRoomOrAreReported()
{
    checkRow_(scanpacking::packAndCheck);
}

void TestScanPacking::addCatalogueRows_(const QVector2D& shares, const std::vector<scanpacking::Packing>& packings)
{
    using namespace scanpacking;
    // The printers' names live as long as the rows.
    static std::deque<QByteArray> names;
    for (Configuration* printer : ConfigSet::getInstance()->factoryMachineConfs) {
        const QString type = printer->values.value(QStringLiteral("machineType"));
        // The base the definitions inherit from is no printer of its own.
        if (type.startsWith('@'))
            continue;
        names.push_back(type.toUtf8());
        const Printer plate{names.back().constData(), printer->values.value(QStringLiteral("machineWidth")).toFloat(),
                            printer->values.value(QStringLiteral("machineDepth")).toFloat()};
        if (!(plate.width > 0) || !(plate.depth > 0))
            QFAIL(qPrintable(type + QStringLiteral(" has no plate")));
        for (Packing p : packings) {
            const Scene scene{p, plate, {2, 2, 2, 2}, 3, shares * plate.depth, true, false, true};
            QTest::newRow(qPrintable(nameOf(scene) + QStringLiteral(", transformed"))) << scene;
        }
    }
}

void TestScanPacking::everyCataloguePlate_data()
{
    QTest::addColumn<scanpacking::Scene>("scene");
    // All fit; then too many for the plate, which must be owned up to.
    addCatalogueRows_({0.2f, 0.45f});
    addCatalogueRows_({0.45f, 0.85f});
}

void TestScanPacking::everyCataloguePlate()
{
    checkRow_(scanpacking::packAndCheck);
}

void TestScanPacking::packingRepeatsAndUndoes_data()
{
    QTest::addColumn<scanpacking::Scene>("scene");
    addCatalogueRows_({0.15f, 0.3f});
    addCatalogueRows_({0.45f, 0.85f});
}

void TestScanPacking::packingRepeatsAndUndoes()
{
    checkRow_(scanpacking::packTwiceAndUndo);
}

void TestScanPacking::openingOneMoreKeepsThePlaced_data()
{
    // Room left for one more; then a plate already full.
    packingRepeatsAndUndoes_data();
    // A plate deeper than wide, where what does not fit waits to its left.
    using namespace scanpacking;
    for (Packing p : {Packing::alongX, Packing::alongY, Packing::centred, Packing::outline, Packing::cluster})
        for (const QVector2D& sizes : {QVector2D(10, 20), QVector2D(25, 50)}) {
            const Scene scene{p, portraitPlate, {2, 2, 2, 2}, 3, sizes, true, false, true};
            QTest::newRow(qPrintable(nameOf(scene))) << scene;
        }
}

void TestScanPacking::openingOneMoreKeepsThePlaced()
{
    checkRow_(scanpacking::packThenOpenOneMore);
}

void TestScanPacking::outlineGoesAroundTheUnselected_data()
{
    QTest::addColumn<scanpacking::Scene>("scene");
    // Only this packing leaves unselected models where they stand.
    addCatalogueRows_({0.15f, 0.3f}, {scanpacking::Packing::outline});
    addCatalogueRows_({0.3f, 0.5f}, {scanpacking::Packing::outline});
}

void TestScanPacking::outlineGoesAroundTheUnselected()
{
    checkRow_(scanpacking::repackAroundTheUnselected);
}

void TestScanPacking::modelDeletedWhileQueuedIsLeftOut_data()
{
    everyCataloguePlate_data();
}

void TestScanPacking::modelDeletedWhileQueuedIsLeftOut()
{
    checkRow_(scanpacking::packWhileOneIsDeleted);
}

QTEST_MAIN(TestScanPacking)
#include "tst_ScanPacking.moc"
