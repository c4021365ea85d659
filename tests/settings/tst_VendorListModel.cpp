/*
 * Checks the printer catalogue both as a flat list, items(), and as a tree of vendors with their
 * models below. Tests choose a printer by its row in the flat list and then a profile by its
 * position, and read back the layer height that results. The model and ConfigSet are shared by all
 * tests, so init() reloads the built-in rows before each one, and a test that damages a definition
 * repairs it itself. Plug-in rows are added and withdrawn by calling the model's slots directly.
 */
#include <QAbstractItemModelTester>
#include <QDir>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

#include "settings/ConfigSet.h"
#include "settings/VendorListModel.h"
#include "support/SettingsFixture.h"

// The built-in printer catalogue, its tree, selection and plug-in rows.
class TestVendorListModel : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void treeListsEveryVendorAndModel();
    void agreesWithShippedDefinitions();
    void selectionOffersProfilesAndLayerHeight();
    void layerHeightThatIsNoNumberNamesKeyAndFile_data();
    void layerHeightThatIsNoNumberNamesKeyAndFile();
    void pluginRowsReplaceAndWithdraw();
    void lookups();

private:
    QStringList vendorNodes() const;
    int rowOfType(const QString& type) const;

    SettingsFixture fixture;
    VendorListModel* model = nullptr;
};

void TestVendorListModel::initTestCase()
{
    fixture.freshStore();
    model = VendorListModel::getInstance();
}

void TestVendorListModel::init()
{
    // Plug-in rows from an earlier test would upset the fixed row counts and producers checked
    // below.
    model->loadBuiltInMachines();
}

QStringList TestVendorListModel::vendorNodes() const
{
    QStringList vendors;
    // Top-level rows are the vendors; the models hang below them and are not visited.
    for (int i = 0; i < model->rowCount(); ++i)
        vendors.append(model->data(model->index(i, 0), BasicTreeModel::NameRole).toString());
    return vendors;
}

// Gives a row of the flat list, not of the tree. The match is exact in case, the last match wins,
// and -1 means there is none.
int TestVendorListModel::rowOfType(const QString& type) const
{
    int row = -1;
    for (int i = 0; i < model->items().size(); ++i) {
        if (model->type(i) == type)
            row = i;
    }
    return row;
}

void TestVendorListModel::treeListsEveryVendorAndModel()
{
    // The tester checks the model's indexes, parents and row counts as soon as it is built, and
    // reports a breach as a failure of this test.
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(model->items().size(), 106);
    // Vendors are ordered without regard to case: "Longer 3D" comes before "LYNcase", which a
    // case-sensitive order would turn round. "Others" stays last, even after "Zortrax".
    QCOMPARE(vendorNodes(),
             (QStringList{"CREALITY", "ELEGOO", "EMAKE3D", "EPAX", "Flashforge", "HITRY", "Kestrano", "Longer 3D",
                          "LYNcase", "Magforms", "NOVA3D", "Peopoly", "Phrozen", "QIDI", "SparkMaker",
                          "UniFormation", "Voxelab", "WanHao", "Zortrax", "Others"}));
    // One count per vendor, in the order above. They add up to the 106 rows of the flat list, so a
    // printer added to the catalogue changes both numbers.
    const QList<int> counts{10, 18, 1, 18, 3, 2, 7, 3, 1, 1, 4, 5, 16, 5, 2, 1, 3, 4, 1, 1};
    for (int i = 0; i < counts.size(); ++i)
        QCOMPARE(model->rowCount(model->index(i, 0)), counts.at(i));
    const QModelIndex first = model->index(0, 0);
    QVERIFY(model->isHead(first));
    // A vendor node has no row in the flat list, hence -1, while the second model below the first
    // vendor is flat row 1.
    QCOMPARE(model->getIndex(first), -1);
    QCOMPARE(model->getIndex(model->index(1, 0, first)), 1);
    QCOMPARE(model->roleNames().value(BasicTreeModel::NameRole), QByteArray("name"));
    QCOMPARE(model->url(model->items().size() - 1), QString("qrc:/images/add0.png"));
    // The type is given in lower case, yet the row is found and its picture's own spelling comes
    // back.
    QCOMPARE(model->machineImageUrl("elegoo mars 4 dlp"), QString("qrc:/images/add0ELEGOO MARS 4.jpg"));
}

void TestVendorListModel::agreesWithShippedDefinitions()
{
    QSet<QString> types;
    for (const VendorMachineItem& row : model->items())
        types.insert(row.machineType);
    // The check runs one way only: a shipped definition needs a catalogue row, but a row may lack
    // a definition, as "Galaxy 1" does below.
    for (const Configuration* definition : ConfigSet::getInstance()->factoryMachineConfs) {
        const QString type = definition->values.value("machineType");
        if (type != "@default")
            QVERIFY2(types.contains(type), qPrintable(type));
    }
}

void TestVendorListModel::selectionOffersProfilesAndLayerHeight()
{
    const int row = rowOfType("Default");
    QSignalSpy profiles(model, &VendorListModel::selectedMachineProfileModel_Notify);
    model->setCurrSelectIndex(row);
    QCOMPARE(profiles.count(), 2);
    QCOMPARE(model->getSelectedMachineProfileModel(), (QStringList{"Fine", "Standard"}));
    QCOMPARE(model->get_selectedMachineProfile(), QString("Standard"));
    // The f suffix matters: QCOMPARE wants the same type on both sides, and for floats it compares
    // with a small tolerance.
    QCOMPARE(model->getLayerHeight(), 0.05f);
    model->setCurrProfileIndex(0);
    QCOMPARE(model->getLayerHeight(), 0.03f);
    QCOMPARE(model->getCurrProfileIndex(), 0);

    // A model without a factory definition keeps what the last one offered.
    model->setCurrSelectIndex(model->items().indexOf(VendorMachineItem{"", "Galaxy 1", "", "", false}));
    QCOMPARE(model->getSelectedMachineProfileModel(), (QStringList{"Fine", "Standard"}));
    QCOMPARE(model->getLayerHeight(), 0.03f);
    // Positions out of range are ignored: with two profiles on offer, 5 leaves the chosen position
    // at 0.
    model->setCurrSelectIndex(-1);
    model->setCurrProfileIndex(5);
    QCOMPARE(model->getCurrProfileIndex(), 0);
}

void TestVendorListModel::layerHeightThatIsNoNumberNamesKeyAndFile_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("warnings"); // choosing the printer, then its profile "Fine"
    QTest::addColumn<float>("shown");
    // The printer's own height is read at both steps, hence two warnings, but "Fine" has a height
    // of its own, so 0.03 is shown.
    QTest::newRow("printer's layer height a word") << "layerHeight" << "thin" << 2 << 0.03f;
    // The profile's height is read only once "Fine" is chosen, hence one warning. It reads as 0,
    // so the printer's 0.05 is shown instead.
    QTest::newRow("profile's layer height with a unit") << "@@Fine@@layerHeight" << "0.03mm" << 1 << 0.05f;
}

// A damaged definition still reads 0 there (a profile without its own height
// shows the printer's), but the log says which key of which file.
void TestVendorListModel::layerHeightThatIsNoNumberNamesKeyAndFile()
{
    QFETCH(QString, key);
    QFETCH(QString, text);
    QFETCH(int, warnings);
    QFETCH(float, shown);
    Configuration* definition = ConfigSet::getInstance()->findMachineConfByType("Default");
    // The expected warning quotes the definition's file, so a definition without a path would be
    // no use here.
    QVERIFY(definition && !definition->filePath.isEmpty());
    const QString kept = definition->values.value(key);
    definition->values.insert(key, text);
    const QString warning = QString(R"(settings value read as 0: "%1" is not a number ("%2") in "%3")")
                                .arg(key, text, definition->filePath);
    // Each call swallows one matching message, and the test fails if that message never comes.
    // They must be registered before the selection that causes them.
    for (int i = 0; i < warnings; ++i)
        QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
    model->setCurrSelectIndex(rowOfType("Default"));
    model->setCurrProfileIndex(0);
    // Repaired before the comparison, because a failing QCOMPARE leaves the function at once. The
    // height was taken when the profile was chosen, so the repair does not change what
    // getLayerHeight() returns.
    definition->values.insert(key, kept);
    QCOMPARE(model->getLayerHeight(), shown);
}

void TestVendorListModel::pluginRowsReplaceAndWithdraw()
{
    // Types are matched without regard to case: "acme one" is new and adds a row, while "elegoo
    // MARS" takes the place of the built-in "ELEGOO MARS". That makes 106 + 1 = 107 rows.
    model->updateVenderSlot({VendorListModel::PluginMachine{"Acme", "Acme One", "acme one", "file:///a.png", true},
                             VendorListModel::PluginMachine{"Elegoo Plug", "Mars", "elegoo MARS", "file:///m.png",
                                                            true}});
    QCOMPARE(model->items().size(), 107);
    QString producer = "unchanged";
    model->getPluginProducerSlot({"ELEGOO MARS"}, producer);
    QCOMPARE(producer, QString("Elegoo Plug"));
    // Vendors that differ only in case sit together but stay apart.
    const QStringList vendors = vendorNodes();
    QCOMPARE(vendors.indexOf("Elegoo Plug"), vendors.indexOf("ELEGOO") + 1);

    // Only the Acme row goes, again whatever the case, and a type that is not listed is passed
    // over. The Elegoo Plug row stays, so 106 rows are left.
    model->deleteMahcinesSlot({"ACME ONE", "no such type"});
    QCOMPARE(model->items().size(), 106);
    // A factory reset brings the built-in row back.
    ConfigSet::getInstance()->factorySetting();
    model->getPluginProducerSlot({"ELEGOO MARS"}, producer);
    QCOMPARE(producer, QString("ELEGOO"));
}

void TestVendorListModel::lookups()
{
    // Rows just outside the list, -1 and one past the end, give the text "Invalid" instead of
    // failing.
    QCOMPARE(model->name(-1), QString("Invalid"));
    QCOMPARE(model->type(model->items().size()), QString("Invalid"));
    QCOMPARE(model->machineImageUrl("Unknown"), QString("qrc:/images/normalMachine.png"));
    QString producer = "kept";
    // The producer comes back through the second argument, which stays as it was when the list is
    // empty or holds no known type.
    model->getPluginProducerSlot({}, producer);
    model->getPluginProducerSlot({"Unknown"}, producer);
    QCOMPARE(producer, QString("kept"));
    // An unknown type does not end the search; the next one in the list is still looked up.
    model->getPluginProducerSlot({"Unknown", "voxelab proxima 6"}, producer);
    QCOMPARE(producer, QString("Voxelab"));
}

QTEST_MAIN(TestVendorListModel)
#include "tst_VendorListModel.moc"
