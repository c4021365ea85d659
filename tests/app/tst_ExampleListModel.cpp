/*
 * Checks that the example list takes its rows from the examples folder below the store's
 * resourceDir. The folder is found through the shared ConfigSet instance, so a test first points
 * resourceDir at a temporary folder and then builds the model. After each test the shipped folder
 * is put back.
 */
#include "app/ExampleListModel.h"
#include "settings/ConfigSet.h"
#include "../settings/support/SettingsFixture.h"

#include <QAbstractItemModelTester>
#include <QTemporaryDir>
#include <QtTest>

class tst_ExampleListModel : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void listsTheFilesOfTheExamplesFolder();
    void noExamples_data();
    void noExamples();

private:
    SettingsFixture fixture;
    QTemporaryDir resources;
    QString shippedResources;
};

void tst_ExampleListModel::initTestCase()
{
    shippedResources = fixture.freshStore()->resourceDir;
}

void tst_ExampleListModel::cleanup()
{
    // The folder in noExamples goes away with its local QTemporaryDir, so resourceDir must not
    // keep pointing there.
    ConfigSet::getInstance()->resourceDir = shippedResources;
}

void tst_ExampleListModel::listsTheFilesOfTheExamplesFolder()
{
    SettingsFixture::writeFile(resources.filePath("examples/cube.stl"), "x");
    SettingsFixture::writeFile(resources.filePath("examples/ring.obj"), "x");
    // A subfolder is no example and must not become a row.
    QDir().mkpath(resources.filePath("examples/folder"));
    ConfigSet::getInstance()->resourceDir = resources.path();
    ExampleListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(model.getCurrentExampleDir(), resources.path() + "/examples/");
    QStringList names;
    for (int row = 0; row < model.rowCount(); ++row)
        names << model.data(model.index(row), ExampleListModel::ExampleNameRole).toString();
    // Sorted, so the check does not rest on the order of the rows.
    names.sort();
    QCOMPARE(names, (QStringList{"cube.stl", "ring.obj"}));
    QCOMPARE(model.roleNames().value(257), QByteArray("exampleName"));
    // The name has its own role; the display role yields an invalid QVariant.
    QVERIFY(!model.data(model.index(0), Qt::DisplayRole).isValid());
}

void tst_ExampleListModel::noExamples_data()
{
    QTest::addColumn<bool>("folderExists");
    QTest::newRow("empty folder") << true;
    QTest::newRow("no folder") << false;
}

void tst_ExampleListModel::noExamples()
{
    QFETCH(bool, folderExists);
    QTemporaryDir empty;
    if (folderExists)
        QDir().mkpath(empty.filePath("examples"));
    ConfigSet::getInstance()->resourceDir = empty.path();
    ExampleListModel model;
    QCOMPARE(model.rowCount(), 0);
    QVERIFY(model.getCurrentExampleDir().endsWith("examples/"));
}

QTEST_MAIN(tst_ExampleListModel)
#include "tst_ExampleListModel.moc"
