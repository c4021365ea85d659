#include <QCoreApplication>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QUrl>

#include <algorithm>

#include "common/ProgramUnderTest.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "scene/LoadedFileListModel.h"
#include "ui/MyMessageDialog.h"
#include "view/WindowOpPara.h"

// Several files dragged onto the view at once, of mixed kinds, as a user
// drops a folder's selection: every model among them joins the plate, in
// whatever format and letter case, a file that is not there or of no kind
// the program reads is told about without costing the others, and a slice
// file opens its preview and ends the drop.
class TestDroppedFilesWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void droppedFilesOfMixedKinds_data();
    void droppedFilesOfMixedKinds();

private:
    void drop_(const QStringList& names);

    ProgramUnderTest program;
};

namespace {

const char* const kScanObj = "/usr/share/assimp/models/OBJ/WusonOBJ.obj";

} // namespace

void TestDroppedFilesWindow::initTestCase()
{
    if (!QFile::exists(QString::fromLatin1(kScanObj)))
        QSKIP("the assimp test models are not installed");
    QVERIFY(program.home().isValid());
    const QString sample = QStringLiteral(VOLMIRAX_FIXTURES "/sample.stl");
    for (const char* name : {"first.stl", "second.stl", "third.stl", "after-slice.stl", "UPPER.STL"})
        QVERIFY(QFile::copy(sample, program.homePath(QString::fromLatin1(name))));
    QVERIFY(QFile::copy(QString::fromLatin1(kScanObj), program.homePath(QStringLiteral("wuson.obj"))));
    for (const char* name : {"notes.txt", "printer.cfg"}) {
        QFile other(program.homePath(QString::fromLatin1(name)));
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.write("not a model\n");
    }
    QVERIFY(program.start({sample}));
    QVERIFY(program.waitForModels(1));
    QVERIFY(program.waitProgressGone());

    // A slice file of the plate to drop among the models.
    const QString sliceFile = program.homePath(QStringLiteral("plate.zip"));
    QVERIFY(program.writeSliceFileOfPlate(sliceFile));
    QVERIFY(QFile::copy(sliceFile, program.homePath(QStringLiteral("PLATE.ZIP"))));
}

void TestDroppedFilesWindow::cleanupTestCase()
{
    program.shutdown();
}

// Enters, moves over and drops on the middle of the view, as a drag from
// the file manager does.
void TestDroppedFilesWindow::drop_(const QStringList& names)
{
    QStringList paths;
    for (const QString& name : names)
        paths << program.homePath(name);
    QVERIFY2(program.dropFiles(paths), "the view did not take the drag");
}

void TestDroppedFilesWindow::droppedFilesOfMixedKinds_data()
{
    QTest::addColumn<QStringList>("dropped");
    QTest::addColumn<QStringList>("joining");
    // What the message box says, empty for none.
    QTest::addColumn<QString>("told");
    QTest::addColumn<bool>("preview");
    QTest::newRow("a scan and a model of two formats")
        << QStringList{"wuson.obj", "first.stl"} << QStringList{"wuson.obj", "first.stl"} << QString() << false;
    QTest::newRow("upper-case suffix") << QStringList{"UPPER.STL"} << QStringList{"UPPER.STL"} << QString() << false;
    QTest::newRow("a file of no model kind between models")
        << QStringList{"second.stl", "notes.txt", "third.stl"} << QStringList{"second.stl", "third.stl"}
        << QStringLiteral("txt") << false;
    QTest::newRow("a file that is gone before a model")
        << QStringList{"gone.stl", "first.stl"} << QStringList{"first.stl"} << QStringLiteral("gone.stl") << false;
    QTest::newRow("a slice file between models")
        << QStringList{"second.stl", "plate.zip", "after-slice.stl"} << QStringList{"second.stl"} << QString()
        << true;
    QTest::newRow("an upper-case slice file between models")
        << QStringList{"third.stl", "PLATE.ZIP", "after-slice.stl"} << QStringList{"third.stl"} << QString()
        << true;
    QTest::newRow("printer settings between models, not taken")
        << QStringList{"first.stl", "printer.cfg", "second.stl"} << QStringList{"first.stl", "second.stl"}
        << QStringLiteral("printer.cfg") << false;
}

void TestDroppedFilesWindow::droppedFilesOfMixedKinds()
{
    QFETCH(QStringList, dropped);
    QFETCH(QStringList, joining);
    QFETCH(QString, told);
    QFETCH(bool, preview);
    QVERIFY(program.backOnPlate());
    const int before = ProgramUnderTest::liveModels();
    drop_(dropped);
    QVERIFY(!QTest::currentTestFailed());
    QVERIFY(program.waitForModels(before + joining.size(), kPatientWaitMs));
    QVERIFY(program.waitIdle(kPatientWaitMs));
    MyMessageDialog* box = MyMessageDialog::getInstance();
    if (!told.isEmpty()) {
        QTRY_VERIFY(box->getVisible());
        QVERIFY2(box->getMessage().contains(told), qPrintable(box->getMessage()));
        // An error's only button, or the No of a question.
        const bool question = box->getMessage().endsWith('?');
        program.answerMessageBox(box->getMessage(), question ? QStringLiteral("messageNo") : QStringLiteral("messageYes"));
    }
    if (preview)
        QTRY_COMPARE(WindowOpPara::getInstance()->uiMode, QStringLiteral("preview"));
    QVERIFY(program.waitIdle(kPatientWaitMs));
    QVERIFY(program.frames(3));
    program.shot(QStringLiteral("dropped-%1.png").arg(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-')));

    QVERIFY2(!box->getVisible(), qPrintable(box->getMessage()));
    for (const QString& name : joining)
        QVERIFY2(ProgramUnderTest::hasLiveModelFrom(name), qPrintable(name + QStringLiteral(" is not on the plate")));
    QCOMPARE(ProgramUnderTest::liveModels(), before + joining.size());
    QTRY_COMPARE(LoadedFileListModel::getInstance()->rowCount(), before + joining.size());
    // The drop ends at a slice file: what follows it is not opened.
    if (preview) {
        const int sliceFileAt = std::max(dropped.indexOf(QStringLiteral("plate.zip")), dropped.indexOf(QStringLiteral("PLATE.ZIP")));
        for (const QString& name : dropped.mid(sliceFileAt + 1))
            QVERIFY2(!ProgramUnderTest::hasLiveModelFrom(name), qPrintable(name + QStringLiteral(" was opened")));
    }
    QCOMPARE(WindowOpPara::getInstance()->uiMode == QLatin1String("preview"), preview);
}

QTEST_MAIN(TestDroppedFilesWindow)
#include "tst_DroppedFilesWindow.moc"
