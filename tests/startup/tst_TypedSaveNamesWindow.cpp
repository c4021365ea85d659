#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <memory>

#include "common/ProgramUnderTest.h"
#include "common/TypedSaveDialog.h"
#include "io/MeshLoaderProxy.h"
#include "io/MyFileDialog.h"
#include "settings/CurrentMachinePara.h"
#include "settings/MachineListModel.h"
#include "ui/MyMessageDialog.h"
#include "view/WindowOpPara.h"

// Names as users type them where the program names files: a model on the
// command line that is not there gets a word when the window opens, and a
// slice file opened in the preview is saved again under the name typed into
// the save dialog (a dot after the name, blanks at its ends, dots inside, a
// suffix in capitals), and refused, with a message that
// says why, under another format's suffix.
class TestTypedSaveNamesWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void commandLineNameThatOpensNothingIsTold();
    void openedSliceFileSavedAsTyped_data();
    void openedSliceFileSavedAsTyped();

private:
    // The goo file of the plate, opened in the preview.
    void previewOpenedGoo_();

    ProgramUnderTest program;
    // What the box said when the window opened.
    QString startMessage;
    QString goo;
    int rowNumber = 0;
};

namespace {

// The files under the folder, by their paths in it.
QStringList filesIn(const QString& folder)
{
    QStringList files;
    for (QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();)
        files << QDir(folder).relativeFilePath(it.next());
    return files;
}

} // namespace

void TestTypedSaveNamesWindow::initTestCase()
{
    QVERIFY(program.start({QStringLiteral(VOLMIRAX_FIXTURES "/sample.stl"), program.homePath("gone part.stl")}));
    QVERIFY(program.waitForModels(1));
    QVERIFY(program.waitProgressGone());
    // Answered here, so that each row meets a window without it.
    MyMessageDialog* box = MyMessageDialog::getInstance();
    QTRY_VERIFY_WITH_TIMEOUT(box->getVisible(), kWindowWaitMs);
    program.shot(QStringLiteral("command-line-gone.png"));
    startMessage = box->getMessage();
    program.answerMessageBox(startMessage, QStringLiteral("messageYes"));
    QTRY_VERIFY(!box->getVisible());
}

void TestTypedSaveNamesWindow::cleanupTestCase()
{
    program.shutdown();
}

void TestTypedSaveNamesWindow::commandLineNameThatOpensNothingIsTold()
{
    QVERIFY2(startMessage.contains(program.homePath("gone part.stl")
                                   + " could not be opened. The file does not exist."),
             qPrintable(startMessage));
    QVERIFY2(!startMessage.contains("sample.stl"), qPrintable(startMessage));
    QVERIFY(ProgramUnderTest::hasLiveModelFrom(QStringLiteral("sample.stl")));
}

void TestTypedSaveNamesWindow::previewOpenedGoo_()
{
    WindowOpPara* view = WindowOpPara::getInstance();
    if (!goo.isEmpty() && view->uiMode == QLatin1String("preview")
        && MeshLoaderProxy::getInstance()->previewsOpenedFile())
        return;
    if (goo.isEmpty()) {
        const QString type = QStringLiteral("ELEGOO MARS 3");
        if (CurrentMachinePara::getInstance()->machineType != type) {
            MachineListModel::getInstance()->addNewMachine(type, type);
            QTRY_COMPARE(CurrentMachinePara::getInstance()->machineType, type);
            QVERIFY(program.waitIdle());
        }
        program.slice(kWindowWaitMs);
        QVERIFY(program.waitIdle(kWindowWaitMs));
        goo = program.homePath("plate.goo");
        ProgramUnderTest::answerFileDialogWith(goo, QStringLiteral("Elegoo slicer(*.goo)"));
        program.click(program.item("exportButton"));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(goo).size() > 0, kWindowWaitMs);
        QVERIFY(program.waitProgressGone(kWindowWaitMs));
        QVERIFY(program.waitIdle(kWindowWaitMs));
    }
    QVERIFY(program.backOnPlate());
    ProgramUnderTest::answerFileDialogWith(goo);
    program.click(program.item("openButton"));
    QTRY_COMPARE_WITH_TIMEOUT(view->uiMode, QStringLiteral("preview"), kWindowWaitMs);
    QVERIFY(program.waitIdle(kWindowWaitMs));
    QVERIFY(MeshLoaderProxy::getInstance()->previewsOpenedFile());
}

void TestTypedSaveNamesWindow::openedSliceFileSavedAsTyped_data()
{
    QTest::addColumn<QString>("typed");
    // Where it is written in the row's folder; empty when refused.
    QTest::addColumn<QString>("written");
    // What the box says when it is refused.
    QTest::addColumn<QString>("told");
    QTest::newRow("a dot after the name") << QString::fromUtf8("Kiesel 石 .") << QString::fromUtf8("Kiesel 石.goo")
                                          << QString();
    QTest::newRow("blanks at the ends") << "  padded.goo  " << "padded.goo" << QString();
    QTest::newRow("dots inside") << "plate v1.2" << "plate v1.2.goo" << QString();
    QTest::newRow("suffix in capitals") << "LOUD.GOO" << "LOUD.GOO" << QString();
    QTest::newRow("another format's suffix")
        << "plate.zip" << QString() << "The opened file plate.goo cannot be saved as a .zip file. It can be saved as:";
    QTest::newRow("another format's suffix in capitals")
        << "PLATE.ZIP" << QString() << "The opened file plate.goo cannot be saved as a .zip file.";
}

void TestTypedSaveNamesWindow::openedSliceFileSavedAsTyped()
{
    QFETCH(QString, typed);
    QFETCH(QString, written);
    QFETCH(QString, told);
    previewOpenedGoo_();
    if (QTest::currentTestFailed())
        return;
    const QString folder = program.homePath(QStringLiteral("typed-%1").arg(++rowNumber));
    QVERIFY(QDir().mkpath(folder));
    WindowOpPara::getInstance()->setLastFileFolder(folder + "/proposed");

    auto save = std::make_shared<TypedSave>();
    save->name = typed;
    MyFileDialog::getInstance()->dialogRunner = [save](const MyFileDialog::Request& request) {
        return typeIntoSaveDialog(request, save.get());
    };
    program.click(program.item("exportButton"));
    QVERIFY(save->filterFound);
    QVERIFY2(!save->stayedOpen, qPrintable(typed));
    MyMessageDialog* box = MyMessageDialog::getInstance();
    if (!told.isEmpty()) {
        QTRY_VERIFY_WITH_TIMEOUT(box->getVisible(), kWindowWaitMs);
        QVERIFY2(box->getMessage().contains(told), qPrintable(box->getMessage()));
        QVERIFY2(!box->getMessage().contains("printer"), qPrintable(box->getMessage()));
        program.shot(QStringLiteral("typed-save-refused-%1.png").arg(rowNumber));
        program.answerMessageBox(box->getMessage(), QStringLiteral("messageYes"));
        QTRY_VERIFY(!box->getVisible());
    } else {
        // Whatever name it is written under.
        QTRY_VERIFY_WITH_TIMEOUT(!filesIn(folder).isEmpty(), kWindowWaitMs);
    }
    QVERIFY(program.waitProgressGone(kWindowWaitMs));
    QVERIFY(program.waitIdle(kWindowWaitMs));
    QVERIFY2(!box->getVisible(), qPrintable(box->getMessage()));
    QCOMPARE(filesIn(folder), written.isEmpty() ? QStringList() : QStringList{written});
    if (!written.isEmpty())
        QCOMPARE(QFileInfo(QDir(folder).filePath(written)).size(), QFileInfo(goo).size());
}

QTEST_MAIN(TestTypedSaveNamesWindow)
#include "tst_TypedSaveNamesWindow.moc"
