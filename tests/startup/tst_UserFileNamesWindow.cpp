/*
 * Fills the program's home with model files under awkward names, starts the program with three of
 * them on the command line, then opens the others one row at a time by dock, menu or drop. A row
 * says whether the file joins the plate and what the message box tells, and the two are
 * independent: a damaged file can join and still be reported. The files have to exist before the
 * program starts. The plate is not emptied between rows, so each row compares with the counts it
 * took itself.
 */
#include <QCoreApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QQuickWindow>
#include <QTest>
#include <QUrl>

#include <memory>

#include "common/ActingAsNobody.h"
#include "common/ProgramUnderTest.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "ui/MyMessageDialog.h"

// Model files named as users name them (blanks, "#", "%", letters beyond
// ASCII, a leading dash, a long name, a suffix in capitals, a link) open
// on every road a user takes: the command line, the dock's Open, the File
// menu and a drop on the view. Each joins the plate under its own name; a
// file that cannot be a model is refused with a message naming it, and the
// plate keeps what it holds.
class TestUserFileNamesWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void commandLineFilesJoin();
    void openedFilesJoin_data();
    void openedFilesJoin();

private:
    void open_(const QString& road, const QString& name);

    ProgramUnderTest program;
};

namespace {

// Comes from an installed package, not from the fixtures; where it is absent the whole test is
// skipped.
const char* const kOddNamesScan = "/usr/share/assimp/models/OBJ/WusonOBJ.obj";

// The order matters: initTestCase() fills the first two from the STL sample and the one at index 2
// from the OBJ scan. The last name is spelled in UTF-8 bytes. A hex escape takes in every hex
// digit after it, so a letter from a to f right behind one would need the literal split.
QStringList oddCommandLineNames()
{
    return {QStringLiteral("with blanks.stl"), QStringLiteral("-leading dash.stl"),
            QString::fromUtf8("W\xc3\xbcrfel \xe6\xa8\xa1\xe5\x9e\x8b.Obj")};
}

QString oddLongName()
{
    // 204 characters in all, which stays under the 255 bytes that common Linux file systems allow
    // for a name.
    return QString(200, QLatin1Char('n')) + QStringLiteral(".stl");
}

} // namespace

void TestUserFileNamesWindow::initTestCase()
{
    if (!QFile::exists(QString::fromLatin1(kOddNamesScan)))
        QSKIP("the assimp test models are not installed");
    QVERIFY(program.home().isValid());
    const QString sample = QStringLiteral(VOLMIRAX_FIXTURES "/sample.stl");
    for (const QString& name : {QStringLiteral("with blanks.stl"), QStringLiteral("-leading dash.stl"),
                                QStringLiteral("hash #1.stl"), QStringLiteral("100% done.STL"),
                                QStringLiteral("a%20b.stl"), oddLongName()})
        QVERIFY2(QFile::copy(sample, program.homePath(name)), qPrintable(name));
    QVERIFY(QFile::copy(QString::fromLatin1(kOddNamesScan), program.homePath(oddCommandLineNames().at(2))));
    QVERIFY(QFile::copy(QString::fromLatin1(kOddNamesScan), program.homePath(QStringLiteral("scan.obj"))));
    // The link has a name of its own, so a row can tell whether the model is named after the link
    // or after its target.
    QVERIFY(QFile::link(program.homePath(QStringLiteral("scan.obj")), program.homePath(QStringLiteral("link.obj"))));
    QFile empty(program.homePath(QStringLiteral("empty #2.stl")));
    QVERIFY(empty.open(QIODevice::WriteOnly));
    empty.close();
    QFile lying(program.homePath(QStringLiteral("notes 50%.stl")));
    QVERIFY(lying.open(QIODevice::WriteOnly));
    lying.write("These are notes, not a model, whatever the suffix says.\n");
    lying.close();

    // Written by exporters that part numbers with tabs or go on with a
    // polygon on the next line.
    QFile tabs(program.homePath(QStringLiteral("tabs & lines.obj")));
    QVERIFY(tabs.open(QIODevice::WriteOnly));
    // Four corners and one face whose last two corner numbers stand after the backslash. A reader
    // that stops at the line end is left with two corners and no triangle, which the triangle
    // count in openedFilesJoin() would show.
    tabs.write("v\t0\t0\t0\r\nv\t20\t0\t0\r\nv\t20\t20\t0\r\nv\t0\t20\t10\r\nf\t1 2 \\\r\n3 4\r\n");
    tabs.close();
    const QByteArray facet = "facet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 20 0 0\nvertex 0 20 10\n"
                             "endloop\nendfacet\n";
    QFile cut(program.homePath(QStringLiteral("cut short.stl")));
    QVERIFY(cut.open(QIODevice::WriteOnly));
    // One whole facet, then 45 characters of a second: its first two lines take 30, the first
    // vertex 13, and the cut falls after "ve" of the next vertex. There is one good triangle to
    // load and a clear sign that more was meant to follow.
    cut.write("solid cut\n" + facet + facet.left(45));
    cut.close();
    QVERIFY(QDir().mkpath(program.homePath(QStringLiteral("folder.stl"))));
    QVERIFY(QFile::copy(sample, program.homePath(QStringLiteral("locked.stl"))));
    // Write permission alone: the file is there and can be found, but its owner cannot read it.
    // Set after the copy, which needs to write it.
    QVERIFY(QFile::setPermissions(program.homePath(QStringLiteral("locked.stl")), QFileDevice::WriteOwner));

    QStringList arguments;
    for (const QString& name : oddCommandLineNames())
        arguments << program.homePath(name);
    QVERIFY(program.start(arguments));
    QVERIFY(program.waitForModels(int(arguments.size())));
    QVERIFY(program.waitProgressGone());
}

void TestUserFileNamesWindow::cleanupTestCase()
{
    program.shutdown();
}

// A row that failed leaves no message box over the next one.
void TestUserFileNamesWindow::cleanup()
{
    // Runs after each row, also when a check ended the row early with the box still open.
    MyMessageDialog* box = MyMessageDialog::getInstance();
    if (box->getVisible())
        program.answerMessageBox(box->getMessage(), QStringLiteral("messageYes"));
}

// Declared before the rows that open more files, so it sees the plate as the command line left it.
void TestUserFileNamesWindow::commandLineFilesJoin()
{
    for (const QString& name : oddCommandLineNames())
        QVERIFY2(ProgramUnderTest::hasLiveModelFrom(name), qPrintable(name + QStringLiteral(" is not on the plate")));
    QVERIFY(!MyMessageDialog::getInstance()->getVisible());
}

void TestUserFileNamesWindow::open_(const QString& road, const QString& name)
{
    const QString path = program.homePath(name);
    if (road == QLatin1String("dock")) {
        // The reply has to be in place before the click, because the click opens the dialog.
        ProgramUnderTest::answerFileDialogWith(path);
        program.click(program.item(QStringLiteral("openButton")));
        return;
    }
    if (road == QLatin1String("menu")) {
        ProgramUnderTest::answerFileDialogWith(path);
        program.chooseFromMenu(QStringLiteral("fileMenu"), QStringLiteral("openItem"));
        return;
    }
    // Any road other than "dock" and "menu" is a drop. A failure here returns only from this
    // helper, so the caller checks for it.
    QVERIFY2(program.dropFiles({path}), "the view did not take the drag");
}

void TestUserFileNamesWindow::openedFilesJoin_data()
{
    QTest::addColumn<QString>("road");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("joins");
    // What the message box says of the file, empty for nothing.
    QTest::addColumn<QString>("told");
    QTest::newRow("hash, dock") << "dock" << "hash #1.stl" << true << QString();
    // In a URL "#" starts the fragment, so a path pasted into one unescaped would end at "hash ".
    QTest::newRow("hash, drop") << "drop" << "hash #1.stl" << true << QString();
    QTest::newRow("percent and capitals, menu") << "menu" << "100% done.STL" << true << QString();
    QTest::newRow("percent and capitals, drop") << "drop" << "100% done.STL" << true << QString();
    // Decoded once too often, this name turns into "a b.stl", which is not in the folder.
    QTest::newRow("escape look-alike, drop") << "drop" << "a%20b.stl" << true << QString();
    QTest::newRow("leading dash, drop") << "drop" << "-leading dash.stl" << true << QString();
    QTest::newRow("long name, dock") << "dock" << oddLongName() << true << QString();
    QTest::newRow("link, drop") << "drop" << "link.obj" << true << QString();
    QTest::newRow("tabs and a continued face, menu") << "menu" << "tabs & lines.obj" << true << QString();
    // The one row that both joins and is told about: what could be read is kept, and the user
    // hears that the file is damaged.
    QTest::newRow("text cut short, drop") << "drop" << "cut short.stl" << true << "not whole";
    QTest::newRow("empty file, drop") << "drop" << "empty #2.stl" << false << "Invalid file!";
    QTest::newRow("text under a model suffix, dock") << "dock" << "notes 50%.stl" << false << "Invalid file!";
    QTest::newRow("folder, drop") << "drop" << "folder.stl" << false << "could not be opened";
    QTest::newRow("no read permission, dock") << "dock" << "locked.stl" << false << "cannot be read";
}

void TestUserFileNamesWindow::openedFilesJoin()
{
    QFETCH(QString, road);
    QFETCH(QString, name);
    QFETCH(bool, joins);
    QFETCH(QString, told);
    // Run as root, the program reads every file: it acts as a user for the
    // file the modes keep from users, in a home that user may enter.
    std::unique_ptr<ActingAsNobody> asUser;
    if (name == QLatin1String("locked.stl")) {
        // Adds the right to pass through the home folder to the rights it has. Without it another
        // user could not reach the file at all, and the row would not test a file that is found
        // but cannot be read.
        QVERIFY(QFile::setPermissions(program.homePath(QString()),
                                      QFile::permissions(program.homePath(QString())) | QFileDevice::ExeOther));
        // Held outside this block so that it lasts until the row ends, whichever way it ends.
        asUser = std::make_unique<ActingAsNobody>();
        if (!asUser->acting())
            QSKIP("cannot act as a user here");
    }
    const std::vector<Model*> before = ModelSet::getInstance()->models();
    const int live = ProgramUnderTest::liveModels();
    open_(road, name);
    QVERIFY(!QTest::currentTestFailed());
    MyMessageDialog* box = MyMessageDialog::getInstance();
    if (joins)
        QVERIFY(program.waitForModels(live + 1, kPatientWaitMs));
    if (!told.isEmpty()) {
        QTRY_VERIFY_WITH_TIMEOUT(box->getVisible(), kPatientWaitMs);
        // The name has to be in the message too, so that a user who opened several files knows
        // which one is meant.
        QVERIFY2(box->getMessage().contains(name) && box->getMessage().contains(told), qPrintable(box->getMessage()));
        program.answerMessageBox(box->getMessage(), QStringLiteral("messageYes"));
    }
    QVERIFY(program.waitProgressGone());
    // One answer has to be enough; a second box for the same file fails the row.
    QVERIFY2(!box->getVisible(), qPrintable(box->getMessage()));
    QCOMPARE(ProgramUnderTest::liveModels(), live + (joins ? 1 : 0));
    if (joins) {
        // Relies on a new model being added at the end of the list.
        const Model* joined = ModelSet::getInstance()->models().back();
        // The name is the full path as it was opened: for link.obj it is the path of the link, not
        // of scan.obj.
        QCOMPARE(joined->_m_name, program.homePath(name));
        QVERIFY(joined->_m_mesh.triangleCount() > 0);
    }
    // What was on the plate stays as it was.
    for (const Model* model : before)
        QVERIFY(!model->_m_deleted);
}

QTEST_MAIN(TestUserFileNamesWindow)
#include "tst_UserFileNamesWindow.moc"
