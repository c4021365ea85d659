/*
 * Checks the list of recently opened files: its order and length limit, the texts a menu shows,
 * and how it is kept on disk between runs. A restart is played by making a new model, which reads
 * the list file when it is constructed. init() removes that file, so a test starts with an empty
 * list unless it writes one itself. Tests that read the list back use real files, because paths
 * whose file is gone are dropped on loading.
 */
#include "app/RecentFileListModel.h"
#include "settings/ConfigSet.h"
#include "../settings/support/SettingsFixture.h"

#include <QAbstractItemModelTester>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

class tst_RecentFileListModel : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void addingPutsThePathFirst_data();
    void addingPutsThePathFirst();
    void roles_data();
    void roles();
    void survivesARestartWithoutFilesThatAreGone();
    void repeatedPathKeepsItsLaterPlace();
    void clearedListSavesAnEmptyFile();
    void missingListFileGivesAnEmptyList();

private:
    QString existing_(const QString& name);
    std::unique_ptr<RecentFileListModel> reopened_();

    SettingsFixture fixture;
    QTemporaryDir files;
    // Path of the saved list. It can be asked for only once the fixture has set up the store.
    QString listFile;
};

void tst_RecentFileListModel::initTestCase()
{
    fixture.freshStore();
    listFile = ConfigSet::getInstance()->getPath(4, "recentfile.txt");
}

void tst_RecentFileListModel::init()
{
    QFile::remove(listFile);
}

QString tst_RecentFileListModel::existing_(const QString& name)
{
    const QString path = files.filePath(name);
    SettingsFixture::writeFile(path, "solid x\nendsolid x\n");
    return path;
}

// Each call gives an independent model with its own tester, which is a child of the model and goes
// with it.
std::unique_ptr<RecentFileListModel> tst_RecentFileListModel::reopened_()
{
    auto model = std::make_unique<RecentFileListModel>();
    new QAbstractItemModelTester(model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest, model.get());
    return model;
}

void tst_RecentFileListModel::addingPutsThePathFirst_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("added");
    QTest::addColumn<int>("after");
    QTest::addColumn<QString>("last");
    // The list holds 13 paths at most. With f0 to f12 present, a new path pushes f12 out and f11
    // becomes the last; moving f5 to the front drops nothing, so f12 stays last.
    QTest::newRow("new path on a full list drops the oldest") << 13 << -1 << 13 << "f11";
    QTest::newRow("known path moves to the front") << 13 << 5 << 13 << "f12";
    QTest::newRow("short list grows") << 3 << -1 << 4 << "f2";
}

void tst_RecentFileListModel::addingPutsThePathFirst()
{
    QFETCH(int, before);
    QFETCH(int, added);
    QFETCH(int, after);
    QFETCH(QString, last);
    auto model = reopened_();
    // Counts down because each path goes to the front: f0 is added last and ends up first. These
    // files don't exist, which adding a path doesn't mind.
    for (int i = before - 1; i >= 0; --i)
        model->addFile(QString("f%1").arg(i));
    QCOMPARE(model->rowCount(), before);
    QSignalSpy reset(model.get(), &QAbstractItemModel::modelReset);
    const QString path = added < 0 ? QString("new") : QString("f%1").arg(added);
    model->addFile(path);
    QCOMPARE(reset.count(), 1);
    QCOMPARE(model->rowCount(), after);
    QCOMPARE(model->files().first(), path);
    QCOMPARE(model->files().last(), last);
    // A known path is moved and not entered a second time.
    QCOMPARE(model->files().count(path), 1);
}

void tst_RecentFileListModel::roles_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("shown");
    // Three folders of 10 characters and "/a.st" make 35, the longest path shown whole. One more
    // character and the text becomes the first 10, " ... " and the last 20, which is 35 again.
    QTest::newRow("35 characters whole") << "/abcdefghi/abcdefghi/abcdefghi/a.st"
                                         << "/abcdefghi/abcdefghi/abcdefghi/a.st";
    QTest::newRow("36 characters shortened") << "/abcdefghi/abcdefghi/abcdefghi/ab.st"
                                             << "/abcdefghi ... fghi/abcdefghi/ab.st";
}

void tst_RecentFileListModel::roles()
{
    QFETCH(QString, path);
    QFETCH(QString, shown);
    auto model = reopened_();
    model->addFile(path);
    const QModelIndex row = model->index(0);
    QCOMPARE(model->data(row, RecentFileListModel::FileNameRole).toString(), path);
    QCOMPARE(model->data(row, RecentFileListModel::FileNameAbbrRole).toString(), shown);
    QCOMPARE(model->data(row, RecentFileListModel::FileNameDirRole).toString(), QString("/abcdefghi/abcdefghi/abcdefghi"));
    QVERIFY(!model->data(row, Qt::DisplayRole).isValid());
    // The list has one entry, so row 1 doesn't exist and must give an invalid value.
    QVERIFY(!model->data(model->index(1), RecentFileListModel::FileNameRole).isValid());
    // 258 is Qt::UserRole + 2. Views in QML find the role by this name, so it must not change.
    QCOMPARE(model->roleNames().value(258), QByteArray("fileName_abbr"));
}

void tst_RecentFileListModel::survivesARestartWithoutFilesThatAreGone()
{
    // The blank and the umlaut check that the file's encoding brings such names back unchanged.
    const QString kept = existing_("kept ü.stl");
    const QString gone = existing_("gone.stl");
    const QString newest = existing_("newest.stl");
    {
        auto model = reopened_();
        model->addFile(kept);
        model->addFile(gone);
        model->addFile(newest);
        QVERIFY(model->save());
    }
    QVERIFY(QFile::remove(gone));
    auto restarted = reopened_();
    QCOMPARE(restarted->files(), (QList<QString>{newest, kept}));
}

void tst_RecentFileListModel::repeatedPathKeepsItsLaterPlace()
{
    const QString a = existing_("a.stl");
    const QString b = existing_("b.stl");
    // The hand-written file mixes both line endings, an empty line and a repeated path. Of a, b, a
    // only the second a counts, which gives b, a.
    SettingsFixture::writeFile(listFile, (a + "\r\n" + b + "\n\n" + a + "\n").toUtf8());
    QCOMPARE(reopened_()->files(), (QList<QString>{b, a}));
}

void tst_RecentFileListModel::clearedListSavesAnEmptyFile()
{
    auto model = reopened_();
    model->addFile(existing_("c.stl"));
    model->clear();
    QCOMPARE(model->rowCount(), 0);
    // An empty list must still be written out: the file exists afterwards and has no content, not
    // even a newline.
    QVERIFY(model->save());
    QVERIFY(QFile::exists(listFile));
    QCOMPARE(SettingsFixture::readFile(listFile), QByteArray());
}

// Relies on init() having just removed the file, as on a first start.
void tst_RecentFileListModel::missingListFileGivesAnEmptyList()
{
    QCOMPARE(reopened_()->rowCount(), 0);
}

QTEST_MAIN(tst_RecentFileListModel)
#include "tst_RecentFileListModel.moc"
