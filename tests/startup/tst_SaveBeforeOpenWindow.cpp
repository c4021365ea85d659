#include <QFile>
#include <QFileInfo>
#include <QQuickWindow>
#include <QTest>

#include <memory>
#include <vector>

#include "common/ProgramUnderTest.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "io/MyFileDialog.h"
#include "scene/LoadedFileListModel.h"
#include "tools/ToolsProxy.h"
#include "ui/MyMessageDialog.h"

// File ▸ Open project over unsaved work, not merged, saved first: the other
// project opens only once the work is written. A save the user backs out of
// leaves the plate as it was, and work that was saved leaves the scene.
class TestSaveBeforeOpenWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void saveBeforeOpening_data();
    void saveBeforeOpening();

private:
    void openModel_(const QString& path);
    void answerLeadingQuestion_(const QString& text, const char* button);

    ProgramUnderTest program;
    QString otherProject;
};

namespace {

// What the user sees of the plate: the models, whether each shows, and the
// rows of the model list.
struct Plate
{
    std::vector<const Model*> models;
    std::vector<bool> visible;
    QStringList rows;

    bool operator==(const Plate& o) const { return models == o.models && visible == o.visible && rows == o.rows; }
};

Plate plateNow()
{
    Plate plate;
    for (const Model* m : ModelSet::getInstance()->models()) {
        if (m->_m_deleted)
            continue;
        plate.models.push_back(m);
        plate.visible.push_back(m->_m_visible);
    }
    for (const LoadedFileRow* row : LoadedFileListModel::getInstance()->listRows())
        plate.rows << row->fileName;
    return plate;
}

} // namespace

void TestSaveBeforeOpenWindow::initTestCase()
{
    QVERIFY(program.start({QStringLiteral(VOLMIRAX_FIXTURES "/sample.stl")}));
    QVERIFY(program.waitForModels(1));
    QVERIFY(program.waitProgressGone());
    // The project that is opened over the plate: the one model alone.
    otherProject = program.homePath(QStringLiteral("other.volmirax"));
    ProgramUnderTest::answerFileDialogWith(otherProject);
    program.chooseFromMenu(QStringLiteral("fileMenu"), QStringLiteral("saveProjectItem"));
    QTRY_VERIFY(QFileInfo(otherProject).size() > 0);
    QVERIFY(program.waitProgressGone());
}

void TestSaveBeforeOpenWindow::cleanupTestCase()
{
    program.shutdown();
}

// Every row starts from two models on the plate and unsaved work.
void TestSaveBeforeOpenWindow::init()
{
    QVERIFY(program.waitProgressGone());
    while (ProgramUnderTest::liveModels() < 2 || !ToolsProxy::getInstance()->isProjectModified()) {
        openModel_(QStringLiteral(VOLMIRAX_FIXTURES "/sample.stl"));
        if (QTest::currentTestFailed())
            return;
    }
}

void TestSaveBeforeOpenWindow::openModel_(const QString& path)
{
    const int before = ProgramUnderTest::liveModels();
    ProgramUnderTest::answerFileDialogWith(path);
    program.click(program.item("openButton"));
    QVERIFY(program.waitForModels(before + 1));
    QVERIFY(program.waitProgressGone());
    QTRY_COMPARE(LoadedFileListModel::getInstance()->rowCount(), before + 1);
}

// A question answered with the next one following at once: the box stays
// up, showing the next message.
void TestSaveBeforeOpenWindow::answerLeadingQuestion_(const QString& text, const char* button)
{
    MyMessageDialog* box = MyMessageDialog::getInstance();
    QTRY_VERIFY(box->getVisible() && box->getMessage() == text);
    auto* boxWindow = program.window()->findChild<QQuickWindow*>(QStringLiteral("messageBox"));
    QVERIFY(boxWindow && QTest::qWaitForWindowExposed(boxWindow, kPatientWaitMs));
    program.click(ProgramUnderTest::findInTree(boxWindow->contentItem(), button));
    QTRY_VERIFY(box->getMessage() != text);
}

void TestSaveBeforeOpenWindow::saveBeforeOpening_data()
{
    QTest::addColumn<QString>("saveAs");
    QTest::addColumn<QString>("replace");
    QTest::newRow("save dialog cancelled") << "" << "";
    QTest::newRow("taken name, not replaced") << "taken.volmirax" << "messageNo";
    QTest::newRow("saved under a new name") << "saved.volmirax" << "";
}

void TestSaveBeforeOpenWindow::saveBeforeOpening()
{
    QFETCH(QString, saveAs);
    QFETCH(QString, replace);
    const QString savePath = saveAs.isEmpty() ? QString() : program.homePath(saveAs);
    const QByteArray taken("not a project");
    if (!replace.isEmpty()) {
        QFile file(savePath);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(taken), qint64(taken.size()));
    } else if (!savePath.isEmpty()) {
        QFile::remove(savePath);
    }
    const Plate before = plateNow();
    QCOMPARE(int(before.models.size()), ModelSet::getInstance()->count());

    auto askedWhatToOpen = std::make_shared<bool>(false);
    const QString toOpen = otherProject;
    MyFileDialog::getInstance()->dialogRunner = [savePath, toOpen,
                                                 askedWhatToOpen](const MyFileDialog::Request& request) {
        if (request.form == MyFileDialog::Form::SaveFile)
            return MyFileDialog::Answer{savePath.isEmpty() ? QStringList() : QStringList{savePath}, QString()};
        *askedWhatToOpen = true;
        return MyFileDialog::Answer{{toOpen}, QString()};
    };
    program.chooseFromMenu(QStringLiteral("fileMenu"), QStringLiteral("openProjectItem"));
    answerLeadingQuestion_(QStringLiteral("Merge The Imported File With The Current Project File?"), "messageNo");
    QVERIFY(!QTest::currentTestFailed());
    if (replace.isEmpty()) {
        program.answerMessageBox(QStringLiteral("Save The Current Project File?"), "messageYes");
    } else {
        answerLeadingQuestion_(QStringLiteral("Save The Current Project File?"), "messageYes");
        QVERIFY(!QTest::currentTestFailed());
        MyMessageDialog* box = MyMessageDialog::getInstance();
        QTRY_VERIFY(box->getVisible() && box->getMessage().contains(QStringLiteral("already exists")));
        program.answerMessageBox(box->getMessage(), replace);
    }

    if (saveAs.isEmpty() || !replace.isEmpty()) {
        // Nothing was saved: nothing opens, the plate stays, still unsaved.
        QVERIFY(program.frames(3));
        QVERIFY(program.waitProgressGone());
        QVERIFY(!*askedWhatToOpen);
        QVERIFY(plateNow() == before);
        QVERIFY(!ModelSet::getInstance()->hasHiddenModels());
        QVERIFY(ToolsProxy::getInstance()->isProjectModified());
        if (!replace.isEmpty()) {
            QFile file(savePath);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), taken);
        }
        program.shot(QStringLiteral("save-before-open-%1.png").arg(saveAs.isEmpty() ? "cancelled" : "not-replaced"));
        return;
    }

    // Saved: the other project takes the plate, and the work set aside for
    // the save leaves the scene rather than lingering hidden in it.
    QTRY_VERIFY(QFileInfo(savePath).size() > 0);
    QTRY_VERIFY(*askedWhatToOpen);
    // The scene's own list, not only the plate: the set-aside work must be
    // freed, not merely marked deleted.
    QTRY_COMPARE_WITH_TIMEOUT(ModelSet::getInstance()->count(), 1, kWindowWaitMs);
    QVERIFY(program.waitProgressGone());
    QTRY_COMPARE(LoadedFileListModel::getInstance()->rowCount(), 1);
    const Model* opened = ModelSet::getInstance()->modelAt(0);
    QVERIFY(opened && !opened->_m_deleted && opened->_m_visible);
    QVERIFY(!ModelSet::getInstance()->hasHiddenModels());
    QVERIFY(program.frames(3));
    program.shot(QStringLiteral("save-before-open-saved.png"));
}

QTEST_MAIN(TestSaveBeforeOpenWindow)
#include "tst_SaveBeforeOpenWindow.moc"
