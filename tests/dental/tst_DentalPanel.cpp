#include <QImage>
#include <QGuiApplication>
#include <QStyleHints>
#include <QMutexLocker>
#include <QQuickItem>
#include <QTest>

#include "app/GlobalPara.h"
#include "common/MeshCorners.h"
#include "common/ProgramUnderTest.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "core/ViewStatePort.h"
#include "core/DebugLineList.h"
#include "dental/DentalPanelModel.h"
#include "dental/support/ArchModels.h"
#include "view/WindowOpPara.h"
#include "settings/CurrentMachinePara.h"

#include <functional>

// The dental tools as a user meets them in the running program: opened
// from the Layout menu, the panel closes a model at its bottom, adds a
// bridge label with the typed text, arranges the plate and shows the teeth
// line of an arch the user opened.
class TestDentalPanel : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void panelFillsLabelsAndArranges();
    void teethLineOfALoadedArch();
    void cleanupTestCase();

private:
    // Clicks until done() holds: a click that lands while the view hands
    // focus back to itself after a finished job can be lost.
    bool clickUntil_(QQuickItem* item, const std::function<bool()>& done);
    static int whitePixels_(const QImage& shot);

    ProgramUnderTest program;
};

namespace {

// Read under the model's lock: the window's jobs may be rewriting the mesh.
int liveTriangles(Model* model)
{
    return int(cornersInMeshOrder(model).size() / 3);
}

// The edit jobs append their undo backups under the model's lock.
int backupCount(Model* model, QVector<SimpleVertexBackup*> Model::*backups)
{
    QMutexLocker lock(&model->_m_mutex);
    return (model->*backups).size();
}

} // namespace

void TestDentalPanel::initTestCase()
{
    QVERIFY(program.start({VOLMIRAX_FIXTURES "/sample.stl"}, QSize(1400, 900)));
    QVERIFY(program.waitForModels(1));
    QVERIFY(program.waitIdle());
}

void TestDentalPanel::cleanupTestCase()
{
    program.shutdown();
}

bool TestDentalPanel::clickUntil_(QQuickItem* item, const std::function<bool()>& done)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50);
        program.click(item);
        // A click the window took starts a job, whose result is there once
        // the program is idle again, however long the job takes; a click
        // that got lost leaves it idle and is given again.
        if (QTest::qWaitFor(done, 1000) || (program.waitIdle() && done()))
            return true;
    }
    return done();
}

void TestDentalPanel::panelFillsLabelsAndArranges()
{
    Model* model = ModelSet::getInstance()->models().front();
    program.chooseFromMenu("layoutMenuButton", "layoutDentalTools");
    QTRY_VERIFY(DentalPanelModel::getInstance()->panelVisible());

    // Closed at its flat bottom: a new cap, one fill to undo.
    // Both steps skip a model they changed already, so a repeated click is
    // harmless.
    QVERIFY(clickUntil_(program.item("dentalStuffFull"), [model] { return backupCount(model, &Model::_m_stuffFullBackups) == 1; }));
    QVERIFY(program.waitIdle());

    // A typed label goes onto the model and into the settings.
    const int before = liveTriangles(model);
    QQuickItem* text = program.item("dentalLabelText");
    QVERIFY(clickUntil_(text, [text] { return text->hasActiveFocus(); }));
    program.retype(QStringLiteral("B12"));
    QVERIFY(clickUntil_(program.item("dentalAddLabel"), [model] { return backupCount(model, &Model::_m_bridgeLabelBackups) == 1; }));
    QVERIFY(program.waitIdle());
    QVERIFY(liveTriangles(model) > before);
    QCOMPARE(GlobalPara::getInstance()->getTeethLabel(), QStringLiteral("B12"));

    // Arranged: the model, far off, comes back onto the plate.
    {
        QMutexLocker frame(&ViewStatePort::renderMutex());
        QMutexLocker lock(&model->_m_mutex);
        model->_m_position.setX(500);
    }
    const CurrentMachinePara* machine = CurrentMachinePara::getInstance();
    QVERIFY(clickUntil_(program.item("dentalArrange"), [&] {
        QMutexLocker lock(&model->_m_mutex);
        return std::abs(model->_m_position.x()) < machine->machineWidth / 2;
    }));
    QVERIFY(program.waitIdle());
    program.shot(QStringLiteral("dental-panel.png"));

    program.click(program.item("dentalClose"));
    QTRY_VERIFY(!DentalPanelModel::getInstance()->panelVisible());
}

// Pixels of pure white, in which the teeth line is drawn.
int TestDentalPanel::whitePixels_(const QImage& shot)
{
    const QImage rgb = shot.convertToFormat(QImage::Format_RGB32);
    int count = 0;
    for (int y = 0; y < rgb.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x)
            count += qRed(row[x]) > 250 && qGreen(row[x]) > 250 && qBlue(row[x]) > 250;
    }
    return count;
}

void TestDentalPanel::teethLineOfALoadedArch()
{
    const QString path = program.homePath(QStringLiteral("arch.stl"));
    QVERIFY(archmodels::writeToothedArchStl(path, 25, 10));
    ProgramUnderTest::answerFileDialogWith(path);
    program.click(program.item("openButton"));
    QVERIFY(program.waitForModels(2));
    QVERIFY(program.waitIdle());
    Model* arch = ModelSet::getInstance()->models().back();
    QTRY_COMPARE(WindowOpPara::getInstance()->currentModel, arch);

    program.chooseFromMenu("layoutMenuButton", "layoutDentalTools");
    QTRY_VERIFY(DentalPanelModel::getInstance()->panelVisible());
    QVERIFY(program.frames(2));
    const int whiteBefore = whitePixels_(program.shot(QStringLiteral("dental-before-teeth-line.png")));
    QVERIFY(clickUntil_(program.item("dentalTeethLine"), [] { return DentalPanelModel::getInstance()->teethLines() >= 0; }));
    QVERIFY(program.waitIdle());
    QCOMPARE(DentalPanelModel::getInstance()->teethLines(), 1);
    QTRY_COMPARE(program.item("dentalTeethLineResult")->property("text").toString(), QStringLiteral("Lines shown: 1"));

    // One closed line, round the arch where it stands on the plate.
    const QVector<DebugLineList::Strip> lines = DebugLineList::getInstance()->strips();
    QCOMPARE(lines.size(), 1);
    const QVector3D position = arch->_m_position;
    for (const QVector3D& p : lines[0].points) {
        QVERIFY(p.x() > position.x() + arch->_m_boxMin.x() - 0.5f && p.x() < position.x() + arch->_m_boxMax.x() + 0.5f);
        QVERIFY(p.y() > position.y() + arch->_m_boxMin.y() - 0.5f && p.y() < position.y() + arch->_m_boxMax.y() + 0.5f);
    }
    // The view draws the line in white over the arch.
    QVERIFY(program.frames(2));
    const int whiteAfter = whitePixels_(program.shot(QStringLiteral("dental-teeth-line.png")));
    QVERIFY2(whiteAfter - whiteBefore > 100, qPrintable(QStringLiteral("%1 -> %2").arg(whiteBefore).arg(whiteAfter)));
    program.click(program.item("dentalClose"));
    QTRY_VERIFY(!DentalPanelModel::getInstance()->panelVisible());
}

QTEST_MAIN(TestDentalPanel)
#include "tst_DentalPanel.moc"
