#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include "app/CrashDialog.h"
#include "common/ProgramUnderTest.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "io/MyFileDialog.h"
#include "jobs/JobSequence.h"
#include "scene/CurrentModelPara.h"
#include "settings/ConfigSet.h"
#include "settings/CurrentMachinePara.h"
#include "slicer/SlicerJob.h"
#include "startup/ProgramStart.h"
#include "tools/ToolsProxy.h"
#include "ui/MyMessageDialog.h"
#include "view/WindowOpPara.h"


// The whole program as a user meets it: started with a model on its command
// line, the model is shown on the plate, the plate is sliced with the slice
// button, the layers are paged through with the slider of the preview, and
// the slice file is exported. Screenshots of the window are checked for what
// they must show.
class TestProgramWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void modelIsShownOnThePlate();
    void placementPanelsMoveAndTurnTheModel();
    void sliceButtonShowsTheLayers();
    void layerSliderPagesThroughTheLayers();
    void exportWritesTheSliceFile();
    void closingTheCrashDialogKeepsTheProgram_data();
    void closingTheCrashDialogKeepsTheProgram();
    // Last: it ends the program.
    void quitDuringASliceStopsIt();

private:
    Model* model_() const;

    ProgramUnderTest program{ProgramUnderTest::NoCheck};
};

namespace {
// The scene's clear colour (the global "windowBGColor").
QColor sceneBackground()
{
    return QColor(ConfigSet::getInstance()->getGlobalConfParaS(QStringLiteral("windowBGColor"), QStringLiteral("#5a5a5a")));
}

bool differs(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) > 24;
}
} // namespace

void TestProgramWindow::initTestCase()
{
    QVERIFY(program.start({VOLMIRAX_FIXTURES "/sample.stl"}));
}

Model* TestProgramWindow::model_() const
{
    for (Model* model : ModelSet::getInstance()->models())
        if (!model->_m_deleted)
            return model;
    return nullptr;
}

// The model of the command line lands on the plate and is drawn inside the
// plate's outline.
void TestProgramWindow::modelIsShownOnThePlate()
{
    QTRY_VERIFY(model_());
    QVERIFY(program.waitIdle());
    QVERIFY(program.frames(3));
    const QImage image = program.shot(QStringLiteral("program-loaded.png"));
    Model* model = model_();
    const QVector3D centre(model->_m_position.x(), model->_m_position.y(), model->_m_position.z() + model->_m_lift);
    const QPoint modelPixel = program.project(centre) * image.devicePixelRatio();
    QVERIFY(image.rect().contains(modelPixel));
    QVERIFY2(differs(image.pixelColor(modelPixel), sceneBackground()), "no model under its projected centre");

    const CurrentMachinePara* machine = CurrentMachinePara::getInstance();
    const float w = float(machine->machineWidth) / 2, d = float(machine->machineDepth) / 2;
    QPolygon plate;
    for (const QVector3D& corner : {QVector3D(-w, -d, 0), QVector3D(w, -d, 0), QVector3D(w, d, 0), QVector3D(-w, d, 0)})
        plate << program.project(corner) * image.devicePixelRatio();
    QVERIFY2(plate.containsPoint(modelPixel, Qt::OddEvenFill), "the model is not over the plate");
    // The model's own footprint lies on the plate too.
    const QVector3D lo = centre + model->_m_boxMin, hi = centre + model->_m_boxMax;
    for (const QVector3D& corner : {QVector3D(lo.x(), lo.y(), lo.z()), QVector3D(hi.x(), lo.y(), lo.z()),
                                    QVector3D(hi.x(), hi.y(), lo.z()), QVector3D(lo.x(), hi.y(), lo.z())})
        QVERIFY(plate.containsPoint(program.project(corner) * image.devicePixelRatio(), Qt::OddEvenFill));
}

// The Move and Rotate buttons open their panels; a value typed there moves
// or turns the selected model.
void TestProgramWindow::placementPanelsMoveAndTurnTheModel()
{
    Model* model = model_();
    program.click(program.item("moveButton"));
    QQuickItem* moveX = program.item("moveX");
    QVERIFY(moveX);
    QTRY_VERIFY(moveX->isVisible());
    program.typeInto(moveX->findChild<QQuickItem*>(QStringLiteral("input")), QStringLiteral("5"));
    QTRY_COMPARE(qRound(model->_m_position.x() * 100), 500);
    QVERIFY(program.frames(2));
    program.shot(QStringLiteral("program-moved.png"));

    program.click(program.item("rotateButton"));
    QQuickItem* rotateZ = program.item("rotateZ");
    QVERIFY(rotateZ);
    QTRY_VERIFY(rotateZ->isVisible());
    program.typeInto(rotateZ->findChild<QQuickItem*>(QStringLiteral("input")), QStringLiteral("90"));
    QTRY_COMPARE(qRound(CurrentModelPara::getInstance()->property("rotateZ").toDouble()), 90);
    // Back to where it was, for the slicing that follows.
    ToolsProxy::getInstance()->undoOperation();
    ToolsProxy::getInstance()->undoOperation();
    QTRY_COMPARE(qRound(model->_m_position.x() * 100), 0);
    program.click(program.item("rotateButton"));
}

// The slice button slices the plate; the preview then shows a layer.
void TestProgramWindow::sliceButtonShowsTheLayers()
{
    program.slice();
    QVERIFY(program.frames(3));
    QQuickItem* preview = program.item("layerPreview");
    QVERIFY(preview);
    QTRY_VERIFY(preview->isVisible());
    const QImage image = program.shot(QStringLiteral("program-preview.png"));
    const QRectF area = preview->mapRectToScene(QRectF(0, 0, preview->width(), preview->height()));
    const QRect pixels = QRectF(area.topLeft() * image.devicePixelRatio(), area.size() * image.devicePixelRatio())
                             .toRect() & image.rect();
    int lit = 0;
    for (int y = pixels.top(); y <= pixels.bottom(); y += 2)
        for (int x = pixels.left(); x <= pixels.right(); x += 2)
            lit += qGray(image.pixel(x, y)) > 200 ? 1 : 0;
    QVERIFY2(lit > 20, qPrintable(QStringLiteral("%1 lit pixels in the preview").arg(lit)));
}

// Dragging the slider down shows a lower layer.
void TestProgramWindow::layerSliderPagesThroughTheLayers()
{
    QQuickItem* slider = program.item("layerSlider");
    QVERIFY(slider);
    const int topLayer = WindowOpPara::getInstance()->layerPlanes.previewLayer;
    const QPointF top = slider->mapToScene(QPointF(slider->width() / 2, 4));
    const QPointF middle = slider->mapToScene(QPointF(slider->width() / 2, slider->height() / 2));
    QTest::mousePress(program.window(), Qt::LeftButton, Qt::NoModifier, top.toPoint());
    QTest::mouseMove(program.window(), middle.toPoint());
    QTest::mouseRelease(program.window(), Qt::LeftButton, Qt::NoModifier, middle.toPoint());
    QTRY_VERIFY(WindowOpPara::getInstance()->layerPlanes.previewLayer >= 0);
    QTRY_VERIFY(WindowOpPara::getInstance()->layerPlanes.previewLayer < topLayer || topLayer < 0);
}

// The export button asks for a file and writes the slice file there.
void TestProgramWindow::exportWritesTheSliceFile()
{
    const QString path = program.homePath("plate.zip");
    MyFileDialog::Request asked;
    MyFileDialog::getInstance()->dialogRunner = [path, &asked](const MyFileDialog::Request& request) {
        asked = request;
        return MyFileDialog::Answer{{path}, QString()};
    };
    program.click(program.item("exportButton"));
    QTRY_VERIFY(QFile::exists(path));
    // The dialog offers the printer's slice files and proposes a name made
    // from the model's.
    QVERIFY2(asked.filter.contains(QStringLiteral("(*.zip)")), qPrintable(asked.filter));
    const QString proposed = QFileInfo(asked.start).fileName();
    QVERIFY2(proposed.length() > 2 && !proposed.startsWith(QStringLiteral("_.")), qPrintable(proposed));
    QVERIFY(program.waitIdle());
    QProcess list;
    list.start(QStringLiteral("unzip"), {QStringLiteral("-l"), path});
    QVERIFY(list.waitForFinished(kWindowWaitMs));
    QCOMPARE(list.exitCode(), 0);
    const QString listing = QString::fromLocal8Bit(list.readAllStandardOutput());
    const int layers = SlicerJob::getInstance()->layerCount();
    QVERIFY(layers > 0);
    QCOMPARE(listing.count(QStringLiteral(".png")), layers);
}

// Closing the crash dialog, by its button or by the window's own close,
// hides it and leaves the program running, a fatal condition too: the user
// may still save the work in hand.
void TestProgramWindow::closingTheCrashDialogKeepsTheProgram_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("byButton");
    QTest::newRow("a note, by the button") << 0 << true;
    QTest::newRow("fatal, by the button") << 1 << true;
    QTest::newRow("fatal, by the window") << 1 << false;
}

void TestProgramWindow::closingTheCrashDialogKeepsTheProgram()
{
    QFETCH(int, kind);
    QFETCH(bool, byButton);
    auto* dialog = program.window()->findChild<QQuickWindow*>(QStringLiteral("crashDialog"));
    QVERIFY(dialog);
    QSignalSpy quit(program.programStart()->engine(), &QQmlEngine::quit);
    CrashDialog::getInstance()->show(QStringLiteral("a condition to note"), kind);
    QTRY_VERIFY(dialog->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(dialog, kPatientWaitMs));
    QQuickItem* close = ProgramUnderTest::findInTree(dialog->contentItem(), QStringLiteral("crashDialogClose"));
    QVERIFY(close);
    QTRY_VERIFY(close->isVisible() && close->width() > 0);
    program.shot(QStringLiteral("crash-dialog.png"), dialog);
    if (byButton)
        program.click(close);
    else
        dialog->close();
    QTRY_VERIFY(!dialog->isVisible());
    QVERIFY(!CrashDialog::getInstance()->getCrashVisible());
    QVERIFY(program.frames(2));
    QCOMPARE(quit.count(), 0);
    QVERIFY(program.window()->isVisible());
}

// Closing the window while a slice runs asks first, and without a save
// stops the slice and ends the run.
void TestProgramWindow::quitDuringASliceStopsIt()
{
    WindowOpPara* view = WindowOpPara::getInstance();
    view->setUiMode(QStringLiteral("model"));
    QVERIFY(program.frames(1));
    program.click(program.item("sliceButton"));
    QSignalSpy closed(view, &WindowOpPara::requestClose);
    program.window()->close();
    MyMessageDialog* box = MyMessageDialog::getInstance();
    QTRY_VERIFY(box->getVisible());
    // The plate's model is unsaved work: "Don't save" ends the run.
    QCOMPARE(box->getMessage(), QStringLiteral("Whether to save the current project?"));
    box->reject();
    QVERIFY(closed.wait(kWindowWaitMs));
    program.shutdown();
    QVERIFY(JobSequence::getInstance()->isIdle());
}

QTEST_MAIN(TestProgramWindow)
#include "tst_ProgramWindow.moc"
