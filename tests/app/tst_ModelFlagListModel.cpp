/*
 * Checks the lists of named on/off entries behind suspended areas and collision detection, through
 * the roles and signals a view would use. Both lists are singletons that outlive a test, so init()
 * refills them with the same three entries, a on, b off and c on, and the expected texts start
 * from there. The data rows carry the name of a list, which list_() turns into the object.
 * Rebuilding from the scene is tried on the collision list alone, with boxes that cleanup() takes
 * away again.
 */
#include "../settings/support/SettingsFixture.h"
#include "app/support/ShellScene.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "ui/CollisionDetectModel.h"
#include "ui/SuspendDetectModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

// The suspended-area list and the collision list behave alike; each case
// runs on both.
class tst_ModelFlagListModel : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void flagChanges_data();
    void flagChanges();
    void onlyAResetAnnouncesAFlagChange_data();
    void onlyAResetAnnouncesAFlagChange();
    void appendAndRemoveByName_data();
    void appendAndRemoveByName();
    void rebuildKeepsFlagsByName();

private:
    static void addBothLists();
    static ModelFlagListModel* list_(const QString& which);
    static QString flags_(const ModelFlagListModel* list);

    SettingsFixture fixture;
};

void tst_ModelFlagListModel::initTestCase()
{
    fixture.freshStore();
    // The casts give both singletons one type, which the braced list needs. Each tester is a child
    // of its list, so it watches the model's signals through all tests and goes when the list
    // goes.
    for (ModelFlagListModel* list : {static_cast<ModelFlagListModel*>(SuspendDetectModel::getInstance()),
                                     static_cast<ModelFlagListModel*>(CollisionDetectModel::getInstance())})
        new QAbstractItemModelTester(list, QAbstractItemModelTester::FailureReportingMode::QtTest, list);
}

// Clears before adding, since duplicate names are allowed and entries left by the test before
// would stay in front.
void tst_ModelFlagListModel::init()
{
    for (const char* which : {"suspend", "collision"}) {
        ModelFlagListModel* list = list_(which);
        list->clear();
        list->appendEntry("a", true);
        list->appendEntry("b", false);
        list->appendEntry("c", true);
    }
}

void tst_ModelFlagListModel::cleanup()
{
    shellScene::clear();
}

void tst_ModelFlagListModel::addBothLists()
{
    QTest::addColumn<QString>("which");
}

// Any name other than "suspend" gives the collision list, so a misspelt data row would test that
// one without notice.
ModelFlagListModel* tst_ModelFlagListModel::list_(const QString& which)
{
    if (which == "suspend")
        return SuspendDetectModel::getInstance();
    return CollisionDetectModel::getInstance();
}

// "a+ b- c+": each entry's name and flag, read through the roles.
QString tst_ModelFlagListModel::flags_(const ModelFlagListModel* list)
{
    // Joining the parts puts blanks only between entries, so an empty list gives an empty text.
    QStringList parts;
    for (int row = 0; row < list->rowCount(); ++row) {
        const QModelIndex index = list->index(row);
        parts.append(index.data(ModelFlagListModel::NameRole).toString() +
                     (index.data(ModelFlagListModel::EnableRole).toBool() ? '+' : '-'));
    }
    return parts.join(' ');
}

// Each change is a command and its argument, split at the blank. Starting from "a+ b- c+",
// "setEnable 1" inverts b and gives "a+ b+ c+". The valid rows are 0 to 2, so -1 and 3 are the
// nearest indexes outside and must leave the flags alone.
void tst_ModelFlagListModel::flagChanges_data()
{
    QTest::addColumn<QString>("which");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("flags");
    QTest::addColumn<QString>("enabledNames");
    for (const char* which : {"suspend", "collision"}) {
        QTest::addRow("%s: invert one", which) << which << "setEnable 1" << "a+ b+ c+" << "a,b,c";
        QTest::addRow("%s: below the list", which) << which << "setEnable -1" << "a+ b- c+" << "a,c";
        QTest::addRow("%s: past the list", which) << which << "setEnable 3" << "a+ b- c+" << "a,c";
        QTest::addRow("%s: all off", which) << which << "setEnableAll 0" << "a- b- c-" << "";
        QTest::addRow("%s: all on", which) << which << "setEnableAll 1" << "a+ b+ c+" << "a,b,c";
        // The 0 is not read for clear; it only keeps the form of the other commands.
        QTest::addRow("%s: cleared", which) << which << "clear 0" << "" << "";
    }
}

void tst_ModelFlagListModel::flagChanges()
{
    QFETCH(QString, which);
    QFETCH(QString, change);
    QFETCH(QString, flags);
    QFETCH(QString, enabledNames);
    ModelFlagListModel* list = list_(which);
    const QStringList words = change.split(' ');
    if (words[0] == "setEnable")
        list->setEnable(words[1].toInt());
    else if (words[0] == "setEnableAll")
        list->setEnableAll(words[1] == "1");
    else
        list->clear();
    QCOMPARE(flags_(list), flags);
    // The enabled names are checked apart from the roles, in list order: "a+ b- c+" must give
    // "a,c".
    QCOMPARE(list->getEnabledNames().join(','), enabledNames);
}

// A view learns of flag changes from a reset, even of an index outside the list.
void tst_ModelFlagListModel::onlyAResetAnnouncesAFlagChange_data()
{
    QTest::addColumn<QString>("which");
    QTest::addColumn<int>("index");
    for (const char* which : {"suspend", "collision"}) {
        QTest::addRow("%s: inside", which) << which << 0;
        QTest::addRow("%s: outside", which) << which << 7;
    }
}

void tst_ModelFlagListModel::onlyAResetAnnouncesAFlagChange()
{
    QFETCH(QString, which);
    QFETCH(int, index);
    ModelFlagListModel* list = list_(which);
    QSignalSpy resets(list, &QAbstractItemModel::modelReset);
    QSignalSpy changes(list, &QAbstractItemModel::dataChanged);
    list->setEnable(index);
    // The views rebuild on the reset, so a dataChanged signal as well would announce the same
    // change twice.
    QCOMPARE(resets.count(), 1);
    QCOMPARE(changes.count(), 0);
}

void tst_ModelFlagListModel::appendAndRemoveByName_data()
{
    // The column has to exist before the rows below are filled in.
    addBothLists();
    QTest::newRow("suspend") << "suspend";
    QTest::newRow("collision") << "collision";
}

void tst_ModelFlagListModel::appendAndRemoveByName()
{
    QFETCH(QString, which);
    ModelFlagListModel* list = list_(which);
    QSignalSpy inserted(list, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(list, &QAbstractItemModel::rowsRemoved);
    // Adds a second "b" on purpose: names need not be unique. The new entry goes to the end, row
    // 3, and the list is now "a+ b- c+ b+".
    list->appendEntry("b", true);
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(inserted[0][1].toInt(), 3);
    QVERIFY(list->contains("b"));
    QVERIFY(!list->contains("d"));

    // Takes out only the first match, at row 1, and leaves the later "b" with its own flag.
    list->removeByName("b");
    QCOMPARE(flags_(list), QString("a+ c+ b+"));
    QCOMPARE(removed.count(), 1);
    QCOMPARE(removed[0][1].toInt(), 1);
    // Removing a name that isn't there sends no signal, so the count stays at 1.
    list->removeByName("d");
    QCOMPARE(removed.count(), 1);
}

// Entries are matched by name when the list is built anew: known names keep their flag, names no
// longer in the scene drop out, and new ones start switched off.
void tst_ModelFlagListModel::rebuildKeepsFlagsByName()
{
    CollisionDetectModel* list = CollisionDetectModel::getInstance();
    list->clear();
    const QString kept = shellScene::addBox(QVector3D(10, 10, 10), 0, 0)->_m_displayName;
    const QString disabled = shellScene::addBox(QVector3D(10, 10, 10), 20, 0)->_m_displayName;
    Model* leaving = shellScene::addBox(QVector3D(10, 10, 10), 40, 0);
    // Copied now, because the model is deleted before the name is checked at the end.
    const QString gone = leaving->_m_displayName;
    list->rebuildFromScene();
    QCOMPARE(list->rowCount(), 3);
    QCOMPARE(list->getEnabledNames(), QStringList());
    // All on, then row 1 inverted: the three entries are now on, off, on. That way both a kept
    // "on" and a kept "off" are tested.
    list->setEnableAll(true);
    list->setEnable(1);

    // Taken out of the set before it is deleted, so the set never holds a pointer to a freed
    // model.
    ModelSet::getInstance()->removeModel(leaving);
    delete leaving;
    // A name of its own: the scene may hand the freed name out again.
    shellScene::addBox(QVector3D(10, 10, 10), 60, 0)->_m_displayName = "loaded.stl";
    list->rebuildFromScene();

    QCOMPARE(flags_(list), QStringList({kept + '+', disabled + '-', "loaded.stl-"}).join(' '));
    QVERIFY(!list->contains(gone));
}

QTEST_MAIN(tst_ModelFlagListModel)
#include "tst_ModelFlagListModel.moc"
