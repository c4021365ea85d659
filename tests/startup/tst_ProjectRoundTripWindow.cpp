/*
 * Drives the running program through its File menu and compares what lies on disk and on the plate
 * at each stage. One test function tells a single story in order: save the sample, add a scan,
 * save over the same name with a no and then a yes, empty the plate and open the file again. The
 * helpers answer dialogs and wait for loading, while plate() turns the live models into sorted,
 * rounded records that can be compared with ==. The steps build on one another through the shared
 * program, so their order matters.
 */
#include <QFile>
#include <QFileInfo>
#include <QQuickItem>
#include <QTest>

#include <algorithm>
#include <tuple>
#include <vector>

#include "common/ProgramUnderTest.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "scene/LoadedFileListModel.h"
#include "tools/ToolsProxy.h"
#include "ui/MyMessageDialog.h"

// A project saved under a name that is already taken, as a user does it with
// File ▸ Save project: a no leaves the file there as it was, a yes replaces
// it, and the project opened again from it holds the plate that was saved,
// a scan among its models.
class TestProjectRoundTripWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void savedOverATakenNameOpensAsSaved();

private:
    void saveProjectAs_(const QString& path);
    void answerReplaceQuestion_(const QString& button);
    void openModel_(const QString& path);

    ProgramUnderTest program;
};

namespace {

const char* const kWusonPath = "/usr/share/assimp/models/STL/Wuson.stl";

// What a user can tell of a model on the plate: where it came from, its
// triangles, where it stands and how large it is, to a hundredth of a mm.
struct SeenModel
{
    QString file;
    qint64 triangles;
    // Whole hundredths rather than floats, so that == on the records can be exact: 12.344 and
    // 12.341 both become 1234.
    int x, y, z, width, depth, height;

    // Orders by file, then x, then y. The two models of this test have different file names, so
    // the name alone settles it; copies of one file need a different x or y for a fixed order.
    bool operator<(const SeenModel& o) const
    {
        return std::tie(file, x, y) < std::tie(o.file, o.x, o.y);
    }
    bool operator==(const SeenModel& o) const
    {
        return std::tie(file, triangles, x, y, z, width, depth, height)
               == std::tie(o.file, o.triangles, o.x, o.y, o.z, o.width, o.depth, o.height);
    }
};

int hundredths(float mm)
{
    return qRound(mm * 100);
}

std::vector<SeenModel> plate()
{
    std::vector<SeenModel> seen;
    for (const Model* m : ModelSet::getInstance()->models()) {
        if (m->_m_deleted)
            continue;
        const QVector3D size = m->_m_boxSize;
        // The height is position plus lift, so z 2 with lift 3 gives 500, as does z 5 with lift 0.
        seen.push_back({QFileInfo(m->_m_name).fileName(), qint64(m->_m_mesh.triangleCount()),
                        hundredths(m->_m_position.x()), hundredths(m->_m_position.y()),
                        hundredths(m->_m_position.z() + m->_m_lift), hundredths(size.x()), hundredths(size.y()),
                        hundredths(size.z())});
    }
    std::sort(seen.begin(), seen.end());
    return seen;
}

QString described(const std::vector<SeenModel>& models)
{
    QString text;
    for (const SeenModel& m : models)
        text += QStringLiteral("%1 (%2 triangles) at %3,%4,%5 size %6x%7x%8; ")
                    .arg(m.file)
                    .arg(m.triangles)
                    .arg(m.x)
                    .arg(m.y)
                    .arg(m.z)
                    .arg(m.width)
                    .arg(m.depth)
                    .arg(m.height);
    return text;
}

// A file that cannot be opened gives the same empty array as an empty file, so the test waits for
// a size above zero before it takes its reference bytes.
QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

void TestProjectRoundTripWindow::initTestCase()
{
    if (!QFile::exists(QString::fromLatin1(kWusonPath)))
        QSKIP("the assimp test models are not installed");
    QVERIFY(program.start({QStringLiteral(VOLMIRAX_FIXTURES "/sample.stl")}));
    QVERIFY(program.waitForModels(1));
    QVERIFY(program.waitProgressGone());
}

void TestProjectRoundTripWindow::cleanupTestCase()
{
    program.shutdown();
}

// The path has to be in place before the menu item brings up the file dialog. Returns without
// waiting for the save, because a caller may expect either a written file or a question.
void TestProjectRoundTripWindow::saveProjectAs_(const QString& path)
{
    ProgramUnderTest::answerFileDialogWith(path);
    program.chooseFromMenu(QStringLiteral("fileMenu"), QStringLiteral("saveProjectItem"));
}

void TestProjectRoundTripWindow::answerReplaceQuestion_(const QString& button)
{
    MyMessageDialog* box = MyMessageDialog::getInstance();
    QTRY_VERIFY(box->getVisible());
    QVERIFY2(box->getMessage().contains(QStringLiteral("already exists")), qPrintable(box->getMessage()));
    program.answerMessageBox(box->getMessage(), button);
}

void TestProjectRoundTripWindow::openModel_(const QString& path)
{
    const int before = LoadedFileListModel::getInstance()->rowCount();
    ProgramUnderTest::answerFileDialogWith(path);
    program.click(program.item("openButton"));
    QVERIFY(program.waitForModels(before + 1));
    QVERIFY(program.waitProgressGone());
    QTRY_COMPARE(LoadedFileListModel::getInstance()->rowCount(), before + 1);
}

void TestProjectRoundTripWindow::savedOverATakenNameOpensAsSaved()
{
    const QString path = program.homePath(QStringLiteral("taken.volmirax"));
    saveProjectAs_(path);
    QTRY_VERIFY(QFileInfo(path).size() > 0);
    QVERIFY(program.waitProgressGone());
    const QByteArray first = contentOf(path);

    openModel_(QString::fromLatin1(kWusonPath));
    // Taken with the scan on the plate while the file still holds the sample alone, so opening the
    // old content later would show one model instead of two.
    const std::vector<SeenModel> saved = plate();
    QCOMPARE(int(saved.size()), 2);

    // No: nothing is written there, and the plate is still unsaved work.
    saveProjectAs_(path);
    answerReplaceQuestion_(QStringLiteral("messageNo"));
    QVERIFY(program.waitProgressGone());
    QCOMPARE(contentOf(path), first);
    QVERIFY(ToolsProxy::getInstance()->isProjectModified());

    saveProjectAs_(path);
    answerReplaceQuestion_(QStringLiteral("messageYes"));
    // The first changed byte ends this wait, perhaps in the middle of writing, so the wait for the
    // progress to go has to follow it.
    QTRY_VERIFY(contentOf(path) != first);
    QVERIFY(program.waitProgressGone());
    QTRY_VERIFY(!ToolsProxy::getInstance()->isProjectModified());

    // Saved: a new project asks nothing and leaves an empty plate.
    program.chooseFromMenu(QStringLiteral("fileMenu"), QStringLiteral("newProjectItem"));
    // The count must drop to zero first, or the two old models could satisfy waitForModels(2)
    // before the project is read.
    QTRY_COMPARE(ModelSet::getInstance()->count(), 0);
    QVERIFY(!MyMessageDialog::getInstance()->getVisible());

    ProgramUnderTest::answerFileDialogWith(path);
    program.chooseFromMenu(QStringLiteral("fileMenu"), QStringLiteral("openProjectItem"));
    QVERIFY(program.waitForModels(2));
    QVERIFY(program.waitProgressGone());
    QTRY_COMPARE(LoadedFileListModel::getInstance()->rowCount(), 2);
    QVERIFY(program.frames(3));
    program.shot(QStringLiteral("project-reopened.png"));
    const std::vector<SeenModel> reopened = plate();
    QVERIFY2(reopened == saved, qPrintable(QStringLiteral("saved: %1\nreopened: %2")
                                               .arg(described(saved), described(reopened))));
    QVERIFY2(!MyMessageDialog::getInstance()->getVisible(), qPrintable(MyMessageDialog::getInstance()->getMessage()));
}

QTEST_MAIN(TestProjectRoundTripWindow)
#include "tst_ProjectRoundTripWindow.moc"
