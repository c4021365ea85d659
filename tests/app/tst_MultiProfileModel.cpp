/*
 * Checks the list of profile rows that split a print by height, by model or by area: its stored
 * text, its editing rules and the copy taken for later use. The tests share one model singleton,
 * and init() empties it and returns it to height mode. A bench machine of 100 x 60 x 200 is set up
 * once, so the full height is 200 and the full area 6000, and the expected numbers follow from
 * these. Rows read from text belong to the caller, which is why the tests delete them.
 */
#include "app/MultiProfileModel.h"
#include "settings/ConfigSet.h"
#include "settings/Configuration.h"
#include "settings/CurrentMachinePara.h"
#include "../settings/support/SettingsFixture.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

class tst_MultiProfileModel : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void storedText_data();
    void storedText();
    void readingIsTolerant();
    void namesWithSeparatorsReadBack_data();
    void namesWithSeparatorsReadBack();
    void addSplitsLastRow();
    void addStopsAtBuildHeight();
    void deleteResetsLastRow();
    void endAreaBounded();
    void paletteWraps();
    void sharedModelNames();
    void saveAndReload();
    void captureIsACopy();

private:
    SettingsFixture fixture;
    MultiProfileModel* model = nullptr;
};

// The size goes both into the stored machine settings and into CurrentMachinePara. The machine is
// made current before the model is first asked for.
void tst_MultiProfileModel::initTestCase()
{
    ConfigSet* store = fixture.freshStore();
    Configuration* printer = store->createMachineConfig("Bench", "Default");
    printer->values.insert("machineWidth", "100");
    printer->values.insert("machineDepth", "60");
    printer->values.insert("machineHeight", "200");
    store->changedMachine(printer->values.value("__name"));
    CurrentMachinePara* machine = CurrentMachinePara::getInstance();
    machine->machineWidth = 100;
    machine->machineDepth = 60;
    machine->machineHeight = 200;
    model = MultiProfileModel::getInstance();
    new QAbstractItemModelTester(model, QAbstractItemModelTester::FailureReportingMode::QtTest, this);
}

// Switched off before the rows go. The mode is then written straight to the field instead of
// through setMode(), which can bring in rows of its own.
void tst_MultiProfileModel::init()
{
    model->setEnabled(false);
    while (model->rowCount() > 0)
        model->deleteProfileItem(0);
    model->mode = MultiProfileModel::heightMode;
}

void tst_MultiProfileModel::storedText_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("text");
    // Rows end with ";" and fields are split by ",". The first field is the end height, the type
    // index or the end area, depending on the mode, and the profile name follows. Height mode adds
    // a colour without "#", model mode the model names joined by "@&", which may be empty.
    QTest::newRow("height") << 0 << "1.5,P,ff0000;12.25,Q,008acc;";
    QTest::newRow("model") << 1 << "2,P,a@&b;0,Q,;";
    QTest::newRow("area") << 2 << "600,P;6000,Q;";
}

void tst_MultiProfileModel::storedText()
{
    QFETCH(int, mode);
    QFETCH(QString, text);
    QList<MultiProfileItem*> rows = MultiProfileModel::parseRows(mode, text);
    QCOMPARE(rows.size(), 2);
    // Writing the rows back must give the same text to the letter, so whole numbers have to stay
    // without decimals: "2" and "600", but "12.25".
    QCOMPARE(MultiProfileModel::formatRows(mode, rows), text);
    qDeleteAll(rows);
}

void tst_MultiProfileModel::readingIsTolerant()
{
    // A text without any comma holds no row; the lone "x" further down is skipped in the same way.
    QCOMPARE(MultiProfileModel::parseRows(0, "undefined").size(), 0);
    // A row whose number is no number reads 0 there, and the log names the field.
    QTest::ignoreMessage(QtWarningMsg, R"(settings value read as 0: "endHeight" is not a number ("abc"))");
    QTest::ignoreMessage(QtWarningMsg, R"(settings value read as 0: "typeIndex" is not a number ("x"))");
    // Three parts, two rows: "x" has too few fields and is dropped, while "abc,Q,zz" stays with
    // height 0 and an invalid colour. The expected warnings have to be announced before this call,
    // and Qt Test fails the test if one doesn't come.
    QList<MultiProfileItem*> rows = MultiProfileModel::parseRows(0, "1.5,P,ff0000;x;abc,Q,zz;");
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0]->endHeight, 1.5f);
    QCOMPARE(rows[0]->profileColor, QColor("#ff0000"));
    QCOMPARE(rows[1]->endHeight, 0.0f);
    QVERIFY(!rows[1]->profileColor.isValid());
    qDeleteAll(rows);
    rows = MultiProfileModel::parseRows(1, "x,P,a@&@&b;");
    QCOMPARE(rows[0]->typeIndex, 0);
    // The empty name between two separators is kept, so the positions of the other names don't
    // shift.
    QCOMPARE(rows[0]->modelName, QStringList({"a", "", "b"}));
    qDeleteAll(rows);
}

void tst_MultiProfileModel::namesWithSeparatorsReadBack_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QStringList>("models");
    QTest::newRow("height") << 0 << "fine, 50%; slow" << QStringList();
    // "%41" looks like an escaped "A". It must come back as it was, so the percent sign itself
    // needs protection when the text is written.
    QTest::newRow("model") << 1 << "a;b" << QStringList({"x@&y.stl", "z,1", "%41"});
    QTest::newRow("area") << 2 << "edge@&core" << QStringList();
}

// Names holding the separators of the stored text come back whole.
void tst_MultiProfileModel::namesWithSeparatorsReadBack()
{
    QFETCH(int, mode);
    QFETCH(QString, profile);
    QFETCH(QStringList, models);
    MultiProfileItem item;
    item.profileName = profile;
    item.modelName = models;
    item.profileColor = QColor("#102030");
    const QString text = MultiProfileModel::formatRows(mode, {&item});
    QList<MultiProfileItem*> rows = MultiProfileModel::parseRows(mode, text);
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0]->profileName, profile);
    // Only model mode stores the model names, so the other modes have nothing to compare here.
    if (mode == 1)
        QCOMPARE(rows[0]->modelName, models);
    qDeleteAll(rows);
    // Stored texts of names without those characters read as they always did.
    rows = MultiProfileModel::parseRows(2, "600,50% off;");
    QCOMPARE(rows[0]->profileName, QStringLiteral("50% off"));
    qDeleteAll(rows);
}

// The first row covers the whole machine. Adding another halves the last row: 0 to 200 becomes 0
// to 100 and 100 to 200, and the area 6000 becomes 3000 in the same way. The third add splits 100
// to 200 at 150.
void tst_MultiProfileModel::addSplitsLastRow()
{
    model->addProfileItem(false);
    model->addProfileItem(false);
    QCOMPARE(model->rowCount(), 2);
    QCOMPARE(model->rows[0]->endHeight, 100.0f);
    QCOMPARE(model->rows[1]->endHeight, 200.0f);
    QCOMPARE(model->rows[0]->endArea, 3000.0f);
    model->addProfileItem(false);
    QCOMPARE(model->rows[1]->endHeight, 150.0f);
    // A row stores only its end; its start is the end of the row before, here 150, or 0 for the
    // first row.
    QCOMPARE(model->data(model->index(2), MultiProfileModel::StartHeightRole).toString(), QString("150"));
    QCOMPARE(model->data(model->index(2), MultiProfileModel::EndPercentRole).toString(), QString("100.00"));
    QCOMPARE(model->data(model->index(0), MultiProfileModel::StartPercentRole).toString(), QString("0.00"));
}

void tst_MultiProfileModel::addStopsAtBuildHeight()
{
    model->addProfileItem(false);
    model->rows[0]->endHeight = 200;
    model->addProfileItem(false);
    QCOMPARE(model->rowCount(), 2); // split of the first row lies below the top
    model->rows[0]->endHeight = 200; // a previous row already at the top
    // Created after the setup, so it counts only the add that must be refused. With the previous
    // row ending at 200, the last one has no height left to split.
    QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
    model->addProfileItem(false);
    QCOMPARE(inserted.count(), 0);
    QCOMPARE(model->rowCount(), 2);
}

// Three adds give ends of 100, 150 and 200. Without the middle row the last one must still reach
// the full height and area, or the top of the print would have no profile. Index 7 is outside the
// list and changes nothing.
void tst_MultiProfileModel::deleteResetsLastRow()
{
    for (int i = 0; i < 3; ++i)
        model->addProfileItem(false);
    model->deleteProfileItem(1);
    QCOMPARE(model->rowCount(), 2);
    QCOMPARE(model->rows[1]->endHeight, 200.0f);
    QCOMPARE(model->rows[1]->endArea, 6000.0f);
    model->deleteProfileItem(7);
    QCOMPARE(model->rowCount(), 2);
}

void tst_MultiProfileModel::endAreaBounded()
{
    model->addProfileItem(false);
    // The result tells whether the value was limited: 9000 is cut to 6000 and that bound is
    // returned, while 100 fits, is stored as it is and returns 0.
    QCOMPARE(model->setEndArea(0, 9000), 6000.0f);
    QCOMPARE(model->rows[0]->endArea, 6000.0f);
    QCOMPARE(model->setEndArea(0, 100), 0.0f);
    QCOMPARE(model->rows[0]->endArea, 100.0f);
    // Percentages refer to the full area: 25 % of 6000 is 1500.
    model->setEndPercent(0, 25);
    QCOMPARE(model->rows[0]->endArea, 1500.0f);
}

void tst_MultiProfileModel::paletteWraps()
{
    model->mode = MultiProfileModel::modelMode; // model mode always adds
    // 18 rows are needed to see the colours start over: row 17 gets the colour of row 0 again.
    for (int i = 0; i < 18; ++i)
        model->addProfileItem(false);
    QCOMPARE(model->rows[0]->profileColor, QColor("#008acc"));
    QCOMPARE(model->rows[17]->profileColor, QColor("#008acc"));
}

// Two rows may name the same model as long as their types agree. With types 1 and 2 the model
// would be claimed twice, and its name is reported as not valid.
void tst_MultiProfileModel::sharedModelNames()
{
    model->mode = MultiProfileModel::modelMode;
    model->addProfileItem(false);
    model->addProfileItem(false);
    model->setModelName(0, {"m"});
    model->setModelName(1, {"m"});
    QVERIFY(model->data(model->index(0), MultiProfileModel::ModelNameValidRole).toBool());
    model->setTypeIndex(0, 1);
    model->setTypeIndex(1, 2);
    QVERIFY(!model->data(model->index(1), MultiProfileModel::ModelNameValidRole).toBool());
}

void tst_MultiProfileModel::saveAndReload()
{
    model->setMode(MultiProfileModel::modelMode);
    model->setEnabled(true);
    // Enabling may have loaded rows, so they are removed to let the saved text hold just the row
    // made below.
    while (model->rowCount() > 0)
        model->deleteProfileItem(0);
    model->addProfileItem(false);
    model->setTypeIndex(0, 2);
    model->setProfileName(0, "P");
    model->setModelName(0, {"a", "b"});
    model->saveParameter();
    QCOMPARE(ConfigSet::getInstance()->getMachineConfParaS("multiProfileParaModel"), QString("2,P,a@&b;"));
    model->setEnabled(true); // reloads
    QCOMPARE(model->rowCount(), 1);
    QCOMPARE(model->rows[0]->modelName, QStringList({"a", "b"}));
    // Height mode with nothing stored gets one row over the whole machine.
    model->setMode(MultiProfileModel::heightMode);
    QCOMPARE(model->rowCount(), 1);
    QCOMPARE(model->rows[0]->endHeight, 200.0f);
}

void tst_MultiProfileModel::captureIsACopy()
{
    model->addProfileItem(false);
    model->setProfileName(0, "Fine");
    // The rows are held by value, so later edits to the model don't reach the capture. It still
    // has 200 and "Fine" after the model changed to 5 and "Coarse".
    const std::shared_ptr<LayerWalkInputs> in = model->captureWalkInputs();
    model->setEndHeight(0, 5);
    model->setProfileName(0, "Coarse");
    QCOMPARE(in->rows[0].endHeight, 200.0f);
    QCOMPARE(in->rows[0].profileName, QString("Fine"));
    // Every profile a row names is loaded with the rules.
    QVERIFY(in->profiles.contains("Fine"));
    QVERIFY(in->profiles.contains(in->currentProfile));
}

QTEST_MAIN(tst_MultiProfileModel)
#include "tst_MultiProfileModel.moc"
