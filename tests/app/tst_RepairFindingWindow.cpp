/*
 * Drives the running program through one repair finding: a box STL with one side missing is
 * written, loaded and selected, then checked from the menu, and the finding is clicked in the
 * repair dialog. The result is read from the line lists of BadEdgeShow, which the test empties
 * under its mutex before the clicks, so that what is found there afterwards comes from them. The
 * clicks rely on the setup having made the box the current model.
 */
#include <QFile>
#include <QMutexLocker>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QTextStream>
#include <QVector3D>

#include "common/ProgramUnderTest.h"
#include "meshedit/ModelRepairOp.h"
#include "scene/BadEdgeShow.h"
#include "scene/LoadedFileListModel.h"
#include "view/WindowOpPara.h"

// A box without its lid: the check finds one open edge loop, and choosing
// it in the repair list draws those edges over the model.
class TestRepairFindingWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void choosingAFindingHighlightsIt();
    void cleanupTestCase();

private:
    static void writeOpenBox_(const QString& path);

    ProgramUnderTest program{ProgramUnderTest::kShownSoon | ProgramUnderTest::Opaque};
};

void TestRepairFindingWindow::writeOpenBox_(const QString& path)
{
    // Corners 0 to 3 lie at z = 0 and 4 to 7 at z = 20 in the same order, so corner i + 4 stands
    // above corner i.
    const float s = 20;
    const QVector3D c[8] = {{0, 0, 0}, {s, 0, 0}, {s, s, 0}, {0, s, 0}, {0, 0, s}, {s, 0, s}, {s, s, s}, {0, s, s}};
    // Outward-facing triangles of five sides; the top (4 5 6 7) is left open.
    const int faces[10][3] = {{0, 2, 1}, {0, 3, 2}, {0, 1, 5}, {0, 5, 4}, {1, 2, 6},
                              {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Text));
    QTextStream out(&file);
    out << "solid openbox\n";
    for (const auto& f : faces) {
        // The corner order decides the side the normal points to: for {0, 2, 1} the cross product
        // of (20, 20, 0) and (20, 0, 0) is (0, 0, -400), which becomes (0, 0, -1), out of the
        // floor.
        const QVector3D n = QVector3D::normal(c[f[0]], c[f[1]], c[f[2]]);
        out << "facet normal " << n.x() << ' ' << n.y() << ' ' << n.z() << "\n outer loop\n";
        for (int v : f)
            out << "  vertex " << c[v].x() << ' ' << c[v].y() << ' ' << c[v].z() << '\n';
        out << " endloop\nendfacet\n";
    }
    // On return the stream is destroyed before the file, as it was declared later, so its buffered
    // text reaches the file before that closes and the program loads it.
    out << "endsolid openbox\n";
}

void TestRepairFindingWindow::initTestCase()
{
    const QString box = program.homePath(QStringLiteral("openbox.stl"));
    writeOpenBox_(box);
    QVERIFY(program.start({box}));
    QVERIFY(program.waitForModels(1));
    QVERIFY(program.waitIdle());
    program.chooseFromMenu(QStringLiteral("editMenu"), QStringLiteral("selectAllItem"));
    // Without a current model the comparison at the start of the test could hold with null on both
    // sides, before any check has begun.
    QTRY_VERIFY(WindowOpPara::getInstance()->currentModel);
}

void TestRepairFindingWindow::cleanupTestCase()
{
    program.shutdown();
}

void TestRepairFindingWindow::choosingAFindingHighlightsIt()
{
    program.chooseFromMenu(QStringLiteral("meshMenu"), QStringLiteral("checkModelItem"));
    QTRY_COMPARE(ModelRepairOp::getInstance()->model, WindowOpPara::getInstance()->currentModel);
    QVERIFY(program.waitIdle());
    QQuickItem* dialog = program.item(QStringLiteral("repairDialog"));
    QVERIFY(dialog);
    QQuickItem* edges = nullptr;
    // Looks the branch up afresh on each try and leaves it in edges for the later click. A missing
    // or hidden branch gives an empty text, which keeps the wait going.
    auto branchText = [&] {
        edges = ProgramUnderTest::findInTree(dialog, QStringLiteral("repairBranch1"));
        return edges && edges->isVisible() ? edges->property("text").toString() : QString();
    };
    QTRY_VERIFY2(branchText().contains(QStringLiteral("Broken Edge(")) && !branchText().contains(QStringLiteral("(0)")),
                 qPrintable(branchText()));
    // The lists are emptied once no run is pending, so an unfinished run cannot be mistaken for
    // the effect of the clicks.
    QTRY_VERIFY(!ModelRepairOp::getInstance()->hasPendingRuns());
    BadEdgeShow* shown = BadEdgeShow::getInstance();
    {
        // The inner block releases the mutex before the clicks; highlighted() locks it again
        // later.
        QMutexLocker lock(&shown->mutex);
        shown->lineLists.clear();
    }
    program.click(edges);
    QQuickItem* loop = nullptr;
    QTRY_VERIFY((loop = ProgramUnderTest::findInTree(dialog, QStringLiteral("repairFinding1_0"))) && loop->isVisible()
                && loop->width() > 0);
    program.click(loop);
    // Edges of the lid's open rim only: end points in pairs, all at the top.
    auto highlighted = [&] {
        QMutexLocker lock(&shown->mutex);
        // An edge takes 6 floats, two end points of x, y and z, so any other multiple means a
        // broken pair.
        if (shown->lineLists.size() != 1 || shown->lineLists.first().isEmpty()
            || shown->lineLists.first().size() % 6 != 0)
            return false;
        const QVector<float>& points = shown->lineLists.first();
        // Index 2, 5, 8 and so on are the heights. They are compared with the first one instead of
        // with 20, so the test does not depend on the height the box is placed at; an upright edge
        // would differ by 20 and fail.
        for (int i = 2; i < points.size(); i += 3)
            if (qAbs(points[i] - points[2]) > 1e-4f)
                return false;
        return true;
    };
    QTRY_VERIFY(highlighted());
    QVERIFY(program.frames(3));
    program.shot(QStringLiteral("repair-finding.png"));
    program.click(program.item(QStringLiteral("repairDialogClose")));
    QTRY_VERIFY(!dialog->isVisible());
}

QTEST_MAIN(TestRepairFindingWindow)
#include "tst_RepairFindingWindow.moc"
