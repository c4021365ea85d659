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
#include "supportmode/support/StlFile.h"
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

private:
    void open_(const QStringList& paths);
    void selectByClick_(Model* model);
    void pasteCurrent_();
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

void TestFreeSpaceWindow::newModelTakesFreeSpace()
{
    QFETCH(QString, road);
    QFETCH(QVector3D, size);
    const QString name = QStringLiteral("box-%1x%2x%3.stl").arg(size.x()).arg(size.y()).arg(size.z());
    const QString path = program.homePath(name);
    if (!QFile::exists(path))
        QVERIFY(writeBinaryStl(path, boxTriangles(size)));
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

QTEST_MAIN(TestFreeSpaceWindow)
#include "tst_FreeSpaceWindow.moc"
