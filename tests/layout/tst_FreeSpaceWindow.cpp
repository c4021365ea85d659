#include <QFile>
#include <QMutexLocker>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRectF>
#include <QTest>

#include "common/ProgramUnderTest.h"
#include "common/ScannedMeshes.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "io/MyFileDialog.h"
#include "layout/LayoutClearance.h"
#include "layout/LayoutTarget.h"
#include "settings/CurrentMachinePara.h"
#include "common/BinaryStl.h"
#include "view/WindowOpPara.h"

#include <algorithm>
#include <vector>

// Where models land as a user brings them onto the plate: an opened or a
// pasted model takes free space beside those already there, also one that
// is too tall for the printer, and packing every model into one cluster
// leaves all of them on the plate, none over another.
class TestFreeSpaceWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void newModelTakesFreeSpace_data();
    void newModelTakesFreeSpace();
    void packingKeepsEveryScanOnThePlate();
    void openedScansGoBesideThePlacedOnes();
    void pastingTwiceKeepsEveryCopyApart();
    void aModelWithNoRoomLeftIsReported_data();
    void aModelWithNoRoomLeftIsReported();

private:
    void open_(const QStringList& paths);
    void selectByClick_(Model* model);
    void pasteCurrent_();
    // A new project with nothing on the plate.
    void clearPlate_();
    // A closed box of the given size, written once into the home folder.
    QString boxFile_(const QVector3D& size);
    // The progress line's text.
    QString note_();
    // Every model apart from the others, and on the plate.
    void verifyApartOnThePlate_(const QString& shotName);
    static std::vector<Model*> models_();

    ProgramUnderTest program;
};

namespace {

using ScannedMeshes::TriangleList;

QRectF outlineOnPlate(Model* model)
{
    QMutexLocker lock(&model->_m_mutex);
    const QVector3D lo = model->_m_position + model->_m_boxMin, hi = model->_m_position + model->_m_boxMax;
    return QRectF(QPointF(lo.x(), lo.y()), QPointF(hi.x(), hi.y()));
}

QRectF plateRect()
{
    const CurrentMachinePara* machine = CurrentMachinePara::getInstance();
    return QRectF(-machine->machineWidth / 2, -machine->machineDepth / 2, machine->machineWidth,
                  machine->machineDepth)
        .adjusted(-1e-3, -1e-3, 1e-3, 1e-3);
}

TriangleList boxTriangles(const QVector3D& size)
{
    const QVector3D c[8] = {{0, 0, 0},
                            {size.x(), 0, 0},
                            {size.x(), size.y(), 0},
                            {0, size.y(), 0},
                            {0, 0, size.z()},
                            {size.x(), 0, size.z()},
                            {size.x(), size.y(), size.z()},
                            {0, size.y(), size.z()}};
    const int faces[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                              {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
    TriangleList t;
    for (const auto& f : faces)
        for (int k : f)
            t.push_back(c[k]);
    return t;
}

} // namespace

void TestFreeSpaceWindow::initTestCase()
{
    QVERIFY(program.start({QStringLiteral(VOLMIRAX_FIXTURES "/sample.stl")}));
    QVERIFY(program.waitForModels(1));
    QVERIFY(program.waitProgressGone());
}

void TestFreeSpaceWindow::cleanupTestCase()
{
    program.shutdown();
}

std::vector<Model*> TestFreeSpaceWindow::models_()
{
    std::vector<Model*> live;
    for (Model* model : ModelSet::getInstance()->models())
        if (!model->_m_deleted)
            live.push_back(model);
    return live;
}

void TestFreeSpaceWindow::open_(const QStringList& paths)
{
    const int before = int(models_().size());
    MyFileDialog::getInstance()->dialogRunner = [paths](const MyFileDialog::Request&) {
        return MyFileDialog::Answer{paths, QString()};
    };
    program.click(program.item("openButton"));
    QVERIFY(program.waitForModels(before + paths.size(), 60000));
    QVERIFY(program.waitProgressGone());
}

void TestFreeSpaceWindow::selectByClick_(Model* model)
{
    WindowOpPara* view = WindowOpPara::getInstance();
    const QPoint at = program.hoverUntil(
        [&] {
            // Low on the model, where a tall one is in view too.
            QMutexLocker lock(&model->_m_mutex);
            const QVector3D centre = model->_m_position;
            return program.project(QVector3D(centre.x(), centre.y(), std::min(centre.z(), 5.0f)));
        },
        [&] { return view->isHoverModel; });
    QVERIFY(at.x() >= 0);
    QTest::mouseClick(program.window(), Qt::LeftButton, Qt::NoModifier, at);
    QTRY_COMPARE(view->currentModel, model);
}

// Ctrl+V on the plate, as the context menu's "Copy and paste" says.
void TestFreeSpaceWindow::pasteCurrent_()
{
    const int before = int(models_().size());
    QVERIFY(WindowOpPara::getInstance()->currentModel);
    QTest::keyClick(program.window(), Qt::Key_V, Qt::ControlModifier);
    QVERIFY(program.waitForModels(before + 1));
    QVERIFY(program.waitProgressGone());
}

// Every model's outline on the plate, and no two models closer than
// touching, measured on their triangles.
void TestFreeSpaceWindow::verifyApartOnThePlate_(const QString& shotName)
{
    QVERIFY(program.waitIdle());
    QVERIFY(program.frames(2));
    program.shot(shotName);
    const std::vector<Model*> models = models_();
    std::vector<LayoutPart> parts;
    std::vector<LayoutPlacement> placements;
    for (Model* model : models) {
        LayoutPart part = LayoutTarget(model).part();
        LayoutPlacement placement;
        placement.status = LayoutPlacement::Placed;
        placement.position = part.position;
        parts.push_back(part);
        placements.push_back(placement);
        QVERIFY2(plateRect().contains(outlineOnPlate(model)),
                 qPrintable(QStringLiteral("%1 leaves the plate").arg(model->_m_name)));
    }
    const LayoutClearance clearance(parts, placements);
    for (int a = 0; a < int(models.size()); ++a)
        for (int b = a + 1; b < int(models.size()); ++b)
            QVERIFY2(!clearance.closerThan(a, b, 0.05),
                     qPrintable(QStringLiteral("models %1 and %2 overlap").arg(a).arg(b)));
}

void TestFreeSpaceWindow::newModelTakesFreeSpace_data()
{
    QTest::addColumn<QString>("road");
    QTest::addColumn<QVector3D>("size");
    // Too tall for the Default printer (150 mm), well inside its plate.
    const QVector3D tall(30, 30, 180);
    QTest::newRow("opened cube") << "open" << QVector3D(10, 10, 10);
    QTest::newRow("pasted cube") << "paste" << QVector3D(10, 10, 10);
    QTest::newRow("opened tall box") << "open" << tall;
    QTest::newRow("pasted tall box") << "paste" << tall;
}

void TestFreeSpaceWindow::clearPlate_()
{
    program.chooseFromMenu(QStringLiteral("fileMenu"), QStringLiteral("newProjectItem"));
    program.answerMessageBox(QStringLiteral("Whether to save the current project?"), QStringLiteral("messageNo"));
    QTRY_VERIFY(models_().empty());
}

QString TestFreeSpaceWindow::boxFile_(const QVector3D& size)
{
    const QString name = QStringLiteral("box-%1x%2x%3.stl").arg(size.x()).arg(size.y()).arg(size.z());
    const QString path = program.homePath(name);
    if (!QFile::exists(path) && !writeBinaryStl(path, boxTriangles(size)))
        return QString();
    return path;
}

QString TestFreeSpaceWindow::note_()
{
    QQuickItem* line = program.item(QStringLiteral("progressText"));
    return line ? line->property("text").toString() : QString();
}

void TestFreeSpaceWindow::newModelTakesFreeSpace()
{
    QFETCH(QString, road);
    QFETCH(QVector3D, size);
    const QString name = QStringLiteral("box-%1x%2x%3.stl").arg(size.x()).arg(size.y()).arg(size.z());
    const QString path = boxFile_(size);
    QVERIFY(!path.isEmpty());
    if (road == QLatin1String("open")) {
        open_({path});
    } else {
        // The model to copy is the last one opened of that size.
        Model* source = nullptr;
        for (Model* model : models_())
            if (model->_m_name.endsWith(name))
                source = model;
        QVERIFY2(source, qPrintable(name));
        selectByClick_(source);
        pasteCurrent_();
    }
    verifyApartOnThePlate_(QStringLiteral("free-space-%1.png").arg(QTest::currentDataTag()).replace(' ', '-'));
}

void TestFreeSpaceWindow::packingKeepsEveryScanOnThePlate()
{
    // Eight scans, each 30 mm at its largest: with the shipped layout
    // margins and spacing they fit the Default printer's plate together.
    QStringList paths;
    std::vector<ScannedMeshes::Scan> scans = ScannedMeshes::scans();
    scans.push_back(scans.front());
    for (size_t i = 0; i < scans.size(); ++i) {
        const TriangleList t = ScannedMeshes::load(scans[i], 30.0f);
        QVERIFY2(!t.empty(), scans[i].name);
        paths << program.homePath(QStringLiteral("scan%1.stl").arg(i));
        QVERIFY(writeBinaryStl(paths.back(), t));
    }
    // A plate of the scans only.
    program.chooseFromMenu(QStringLiteral("fileMenu"), QStringLiteral("newProjectItem"));
    program.answerMessageBox(QStringLiteral("Whether to save the current project?"), QStringLiteral("messageNo"));
    QTRY_VERIFY(models_().empty());
    open_(paths);
    QQuickItem* line = program.item(QStringLiteral("progressText"));
    QVERIFY(line);
    const QString beforePacking = line->property("text").toString();
    program.chooseFromMenu(QStringLiteral("layoutMenuButton"), QStringLiteral("layoutPackAll"));
    QVERIFY(program.waitProgressGone());
    verifyApartOnThePlate_(QStringLiteral("packed-scans.png"));
    // The opening's layout may have parked some beside the plate and said
    // so; they are all on it now, and the line no longer says otherwise.
    QVERIFY2(!line->property("text").toString().contains(QStringLiteral("did not fit")),
             qPrintable(beforePacking + QStringLiteral(" / ") + line->property("text").toString()));
}

void TestFreeSpaceWindow::openedScansGoBesideThePlacedOnes()
{
    // One scan placed, then a second and a third opened one by one, each
    // of a size that leaves room for the others.
    clearPlate_();
    const std::vector<ScannedMeshes::Scan> scans = ScannedMeshes::scans();
    for (int i = 0; i < 3; ++i) {
        const TriangleList t = ScannedMeshes::load(scans[size_t(i + 2) % scans.size()], 25.0f + 5.0f * float(i));
        QVERIFY2(!t.empty(), scans[size_t(i + 2) % scans.size()].name);
        const QString path = program.homePath(QStringLiteral("opened-scan%1.stl").arg(i));
        QVERIFY(writeBinaryStl(path, t));
        open_({path});
        verifyApartOnThePlate_(QStringLiteral("opened-scan-%1.png").arg(i + 1));
        QVERIFY2(!note_().contains(QStringLiteral("did not fit")), qPrintable(note_()));
    }
}

void TestFreeSpaceWindow::pastingTwiceKeepsEveryCopyApart()
{
    // Ctrl+V twice in a row on one model: the second copy keeps clear of
    // the first and of the original.
    clearPlate_();
    const QString path = boxFile_(QVector3D(20, 15, 10));
    QVERIFY(!path.isEmpty());
    open_({path});
    Model* source = models_().front();
    selectByClick_(source);
    pasteCurrent_();
    verifyApartOnThePlate_(QStringLiteral("pasted-once.png"));
    if (WindowOpPara::getInstance()->currentModel != source)
        selectByClick_(source);
    pasteCurrent_();
    verifyApartOnThePlate_(QStringLiteral("pasted-twice.png"));
    QCOMPARE(int(models_().size()), 3);
    QVERIFY2(!note_().contains(QStringLiteral("too large")), qPrintable(note_()));
}

void TestFreeSpaceWindow::aModelWithNoRoomLeftIsReported_data()
{
    QTest::addColumn<QString>("road");
    // How many boxes fill the plate, of what share of its width and depth.
    QTest::addColumn<int>("boxes");
    QTest::addColumn<QVector2D>("share");
    QTest::newRow("one large box, pasted") << "paste" << 1 << QVector2D(0.6f, 0.6f);
    QTest::newRow("one large box, another opened") << "open" << 1 << QVector2D(0.6f, 0.6f);
    QTest::newRow("four boxes, one pasted") << "paste" << 4 << QVector2D(0.42f, 0.42f);
    QTest::newRow("four boxes, another opened") << "open" << 4 << QVector2D(0.42f, 0.42f);
}

void TestFreeSpaceWindow::aModelWithNoRoomLeftIsReported()
{
    // Boxes that fill the plate, then one more opened or pasted: it cannot
    // stand on the plate beside them. It must not stand over any of them,
    // and the user is told that it did not fit; it is not too large for
    // the plate.
    QFETCH(QString, road);
    QFETCH(int, boxes);
    QFETCH(QVector2D, share);
    clearPlate_();
    const CurrentMachinePara* machine = CurrentMachinePara::getInstance();
    const QVector3D size(float(machine->machineWidth) * share.x(), float(machine->machineDepth) * share.y(), 10);
    const QString path = boxFile_(size);
    QVERIFY(!path.isEmpty());
    QStringList paths;
    for (int i = 0; i < boxes; ++i)
        paths << path;
    open_(paths);
    verifyApartOnThePlate_(QStringLiteral("filled-%1.png").arg(QTest::currentDataTag()).replace(' ', '-'));
    if (road == QLatin1String("open")) {
        open_({path});
    } else {
        selectByClick_(models_().front());
        pasteCurrent_();
    }
    QVERIFY(program.waitIdle());
    QVERIFY(program.frames(2));
    program.shot(QStringLiteral("no-room-%1.png").arg(QTest::currentDataTag()).replace(' ', '-'));
    const std::vector<Model*> models = models_();
    QCOMPARE(int(models.size()), boxes + 1);
    int onThePlate = 0;
    for (size_t a = 0; a < models.size(); ++a) {
        onThePlate += plateRect().contains(outlineOnPlate(models[a])) ? 1 : 0;
        for (size_t b = a + 1; b < models.size(); ++b)
            QVERIFY2(!outlineOnPlate(models[a]).intersects(outlineOnPlate(models[b])),
                     qPrintable(QStringLiteral("models %1 and %2 overlap").arg(a).arg(b)));
    }
    QCOMPARE(onThePlate, boxes);
    QVERIFY2(note_().contains(QStringLiteral("1 model(s) did not fit")), qPrintable(note_()));
    QVERIFY2(!note_().contains(QStringLiteral("too large")), qPrintable(note_()));
}

QTEST_MAIN(TestFreeSpaceWindow)
#include "tst_FreeSpaceWindow.moc"
