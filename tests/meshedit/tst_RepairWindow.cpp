#include <QDeadlineTimer>
#include <QFile>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QTextStream>
#include <QVector3D>

#include <algorithm>
#include <cmath>

#include "common/ProgramUnderTest.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "meshedit/support/EditScene.h"
#include "scene/BadEdgeShow.h"
#include "scene/LoadedFileListModel.h"
#include "ui/RepairInfoModel.h"
#include "view/WindowOpPara.h"

// The hole repair as a user reaches it: Tools ▸ Repair ▸ Close All Holes
// on the selected models (and a word when none is), and the model check's
// panel, whose findings take the camera to themselves and whose button
// closes the holes it found.
class TestRepairWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void closeAllHolesWantsASelection();
    void closeAllHolesClosesEveryHole_data();
    void closeAllHolesClosesEveryHole();
    void checkPanelShowsAndClosesItsHoles();

private:
    Model* openModel_(const QString& path);
    void chooseCommand_(const QString& group, const QString& itemId);
    QString holedCubePath_() const { return program.homePath(QStringLiteral("holed-cube.stl")); }

    ProgramUnderTest program{ProgramUnderTest::kShownSoon | ProgramUnderTest::Opaque};
};

namespace {

const char* const kScanWithHole = "/usr/share/assimp/models/STL/sphereWithHole.stl";
// A scan whose surface is torn open in 55 places.
const char* const kScanWithManyHoles = "/usr/share/assimp/models/STL/Wuson.stl";

// A 20 mm cube without its front and back faces: two holes on opposite sides.
void writeHoledCube(const QString& path)
{
    const MeshGenerators::TriangleList all = MeshGenerators::cube(QVector3D(0, 0, 0), 20);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QTextStream out(&file);
    out << "solid holed\n";
    for (size_t t = 0; t < all.size() / 3; ++t) {
        // Triangles 4 and 5 are the front face, 8 and 9 the back one.
        if (t == 4 || t == 5 || t == 8 || t == 9)
            continue;
        out << "facet normal 0 0 0\nouter loop\n";
        for (size_t k = 0; k < 3; ++k) {
            const QVector3D& p = all[3 * t + k];
            out << "vertex " << p.x() << ' ' << p.y() << ' ' << p.z() << '\n';
        }
        out << "endloop\nendfacet\n";
    }
    out << "endsolid holed\n";
}

} // namespace

void TestRepairWindow::initTestCase()
{
    writeHoledCube(holedCubePath_());
    QVERIFY(program.start());
}

void TestRepairWindow::cleanupTestCase()
{
    program.shutdown();
}

// Each road starts on an empty plate.
void TestRepairWindow::init()
{
    QVERIFY(program.waitProgressGone());
    LoadedFileListModel::getInstance()->deleteAllModels();
    QTRY_COMPARE(ModelSet::getInstance()->count(), 0);
}

Model* TestRepairWindow::openModel_(const QString& path)
{
    ProgramUnderTest::answerFileDialogWith(path);
    program.click(program.item("openButton"));
    if (!program.waitForModels(1) || !program.waitProgressGone())
        return nullptr;
    // The model drops onto the plate first, and is selected when it lands;
    // on a busy machine the drop's frames come slowly.
    QDeadlineTimer landing(kPatientWaitMs);
    while (WindowOpPara::getInstance()->motionOffset.z() != 0.0f && !landing.hasExpired())
        program.frames(1);
    if (WindowOpPara::getInstance()->motionOffset.z() != 0.0f || !program.frames(2))
        return nullptr;
    return ModelSet::getInstance()->models().front();
}

void TestRepairWindow::chooseCommand_(const QString& group, const QString& itemId)
{
    program.chooseFromMenu(QStringLiteral("commandsMenu"), QStringLiteral("commands_%1Entry").arg(group));
    QQuickItem* entry = program.item(QStringLiteral("command_") + itemId);
    QVERIFY2(entry, qPrintable(itemId));
    QTRY_VERIFY(entry->isVisible() && entry->width() > 0 && entry->opacity() == 1.0);
    program.click(entry);
}

void TestRepairWindow::closeAllHolesWantsASelection()
{
    Model* model = openModel_(holedCubePath_());
    QVERIFY(model);
    LoadedFileListModel* list = LoadedFileListModel::getInstance();
    if (list->getSelectedModelNumber() > 0)
        program.click(program.item("modelListInvert"));
    QTRY_COMPARE(list->getSelectedModelNumber(), 0);
    QVERIFY(program.frames(2));
    QCOMPARE(list->getSelectedModelNumber(), 0);
    chooseCommand_(QStringLiteral("Repair"), QStringLiteral("CloseAllHoles"));
    QQuickItem* prompt = program.item("promptModelDialog");
    QVERIFY(prompt);
    QTRY_VERIFY(prompt->isVisible());
    QVERIFY(program.frames(2));
    program.shot(QStringLiteral("close-holes-no-selection.png"));
    program.click(program.item("promptModelOk"));
    QTRY_VERIFY(!prompt->isVisible());
    QVERIFY(program.waitProgressGone());
    QVERIFY(!editscene::closed(model));
}

void TestRepairWindow::closeAllHolesClosesEveryHole_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("said");
    QTest::newRow("cube with two holes") << QString() << "2 hole(s) closed.";
    QTest::newRow("scanned sphere with a hole") << QString::fromLatin1(kScanWithHole) << "hole(s) closed.";
    QTest::newRow("scan with many holes") << QString::fromLatin1(kScanWithManyHoles) << "52 hole(s) closed.";
}

// The holes close, the progress line says how many, and Undo opens them again.
void TestRepairWindow::closeAllHolesClosesEveryHole()
{
    QFETCH(QString, file);
    QFETCH(QString, said);
    Model* model = openModel_(file.isEmpty() ? holedCubePath_() : file);
    QVERIFY(model);
    QVERIFY(!editscene::closed(model));
    program.chooseFromMenu(QStringLiteral("editMenu"), QStringLiteral("selectAllItem"));
    QTRY_VERIFY(LoadedFileListModel::getInstance()->getSelectedModelNumber() == 1);
    chooseCommand_(QStringLiteral("Repair"), QStringLiteral("CloseAllHoles"));
    WindowOpPara* view = WindowOpPara::getInstance();
    QTRY_VERIFY2(view->getProgressText().endsWith(said), qPrintable(view->getProgressText()));
    QVERIFY(program.waitProgressGone());
    QVERIFY(editscene::closed(model));
    QVERIFY(program.frames(2));
    program.shot(QStringLiteral("close-holes-%1.png").arg(QTest::currentDataTag()).replace(' ', '-'));
    program.chooseFromMenu(QStringLiteral("editMenu"), QStringLiteral("undoItem"));
    QTRY_VERIFY(!editscene::closed(model));
}

// A click on a hole of the check's list frames it in the middle of the view
// and draws its border; the panel's button closes both holes, and the list,
// checked again, has none left.
void TestRepairWindow::checkPanelShowsAndClosesItsHoles()
{
    Model* model = openModel_(holedCubePath_());
    QVERIFY(model);
    program.chooseFromMenu(QStringLiteral("meshMenu"), QStringLiteral("checkModelItem"));
    QQuickItem* panel = program.item("repairDialog");
    QVERIFY(panel);
    QTRY_VERIFY(panel->isVisible());
    RepairInfoModel* findings = RepairInfoModel::getInstance();
    QTRY_COMPARE(findings->holeCount(), 2);
    QVERIFY(program.waitProgressGone());
    program.click(program.item("repairBranch2"));
    for (int hole = 0; hole < 2; ++hole) {
        QQuickItem* finding = nullptr;
        QTRY_VERIFY((finding = program.item(QStringLiteral("repairFinding2_%1").arg(hole))) && finding->isVisible());
        program.click(finding);
        QVERIFY(program.waitViewAtRest());
        BadEdgeShow* edges = BadEdgeShow::getInstance();
        {
            QMutexLocker lock(&edges->mutex);
            QCOMPARE(edges->lineLists.size(), 1);
            // Four border edges of one missing face, two points of three floats each.
            QCOMPARE(edges->lineLists.front().size(), 4 * 2 * 3);
        }
        // The hole is a face of the cube: its centre is that face's centre.
        QVector3D centre;
        {
            QMutexLocker lock(&edges->mutex);
            const QVector<float>& line = edges->lineLists.front();
            for (int i = 0; i < line.size(); i += 3)
                centre += QVector3D(line[i], line[i + 1], line[i + 2]);
            centre /= float(line.size() / 3);
        }
        QMatrix4x4 placement;
        model->getModelMatrix(placement);
        const QPoint shown = program.project(placement.map(centre));
        const QPoint middle(program.window()->width() / 2, program.window()->height() / 2);
        QVERIFY2((shown - middle).manhattanLength() < 20,
                 qPrintable(QStringLiteral("hole %1 at (%2, %3)").arg(hole).arg(shown.x()).arg(shown.y())));
        QVERIFY(program.frames(2));
        program.shot(QStringLiteral("check-hole-%1.png").arg(hole));
    }
    QQuickItem* close = program.item("repairCloseHoles");
    QVERIFY(close);
    QVERIFY(close->isVisible());
    program.click(close);
    QTRY_COMPARE(findings->holeCount(), 0);
    QVERIFY(program.waitProgressGone());
    QVERIFY(editscene::closed(model));
    QTRY_VERIFY(!close->isVisible());
    QVERIFY(program.frames(2));
    program.shot(QStringLiteral("check-holes-closed.png"));
}

QTEST_MAIN(TestRepairWindow)
#include "tst_RepairWindow.moc"
