/*
 * Checks the printer list from the bottom up: how a reply text becomes a name, a version and a
 * share login, what a row shows for its client, and how the model selects, finds, compares and
 * removes rows. Each test builds its own rows from a client and a function that maps a model name
 * to a picture address, so no state passes from one test to the next. Second-generation clients
 * are recognised by mainboard id, first-generation ones by network address.
 */
#include <QSignalSpy>
#include <QTest>

#include "net/NetSendClientModel.h"
#include "net/NetSendClientModelItem.h"
#include "net/NetSendVersionIClient.h"
#include "net/NetSendVersionIIClient.h"

#include <stdexcept>

namespace {
// The id is the mainboard id, the value containsClient() compares; address and port are the
// broker's and the same for each client made here.
NetSendVersionIIClient::ptr secondGeneration(const QByteArray& id)
{
    // No broker needed: a client that is never started stays idle.
    return NetSendVersionIIClient::ptr(new NetSendVersionIIClient("127.0.0.1", 1, id, true, true, false, true));
}

QString pictureOf(const QString& model)
{
    // "Delta" gives qrc:/images/Delta.png; an empty model name falls back to the general picture.
    return model.isEmpty() ? QString("qrc:/images/normalMachine.png") : "qrc:/images/" + model + ".png";
}
} // namespace

// The printer list: first-generation replies, the rows of both generations,
// the selection and what it tells the printer clients.
class TestNetSendClientModel : public QObject
{
    Q_OBJECT
private slots:
    void readsFirstGenerationReplies_data();
    void readsFirstGenerationReplies();
    void itemNeedsAClient();
    void itemsShowTheirPrinters();
    void selectionTellsThePrinterClients();
    void getOutsideTheList();
    void containsComparesWithinAGeneration();
    void removeAllStopsAndEmpties();
};

void TestNetSendClientModel::readsFirstGenerationReplies_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    // BUFSIZE has no column: it is there to show that the password ends at the blank before it.
    QTest::newRow("all fields")
        << "ok NAME:Alpha PROTOCOL_VER:V1.2.0 SAMBA_NAME:share SAMBA_PASSWORD:pw1 BUFSIZE:1280" << "Alpha" << "V1.2.0"
        << "share" << "pw1";
    // "NAME:" also occurs inside "SAMBA_NAME:", and the first match counts, so the name here is
    // "share" and not "Alpha".
    QTest::newRow("share name first") << "ok SAMBA_NAME:share NAME:Alpha PROTOCOL_VER:V1" << "share" << "V1" << "share"
                                      << "";
    // Without PROTOCOL_VER the share login stays empty, even though the reply carries both fields.
    QTest::newRow("no protocol") << "ok NAME:Beta SAMBA_NAME:s SAMBA_PASSWORD:p" << "Beta" << "" << "" << "";
    // The carriage return and line feed must not become part of the version, which is the last
    // field here.
    QTest::newRow("line end") << "ok NAME:Gamma PROTOCOL_VER:V2\r\n" << "Gamma" << "V2" << "" << "";
    // A missing field reads as an empty string, not as an error.
    QTest::newRow("no name") << "ok" << "" << "" << "" << "";
}

void TestNetSendClientModel::readsFirstGenerationReplies()
{
    QFETCH(QString, reply);
    QFETCH(QString, name);
    QFETCH(QString, version);
    QFETCH(QString, user);
    QFETCH(QString, password);
    const NetSendVersionIClient record("10.1.2.3", reply);
    QCOMPARE(record.name(), name);
    QCOMPARE(record.protocolVersion(), version);
    QCOMPARE(record.shareUserName(), user);
    QCOMPARE(record.sharePassword(), password);
    // The raw text is kept as received: the "line end" row still has its line end here, although
    // the version was read without it.
    QCOMPARE(record.reply(), reply);
    QCOMPARE(record.generation(), NetSendClientBase::VersionI);
}

void TestNetSendClientModel::itemNeedsAClient()
{
    // Refusing a null client in the constructor means that no row can exist without one.
    QVERIFY_EXCEPTION_THROWN(NetSendClientModelItem(NetSendClientBase::ptr(), pictureOf), std::runtime_error);
}

void TestNetSendClientModel::itemsShowTheirPrinters()
{
    NetSendClientModelItem first(NetSendVersionIClient::ptr(new NetSendVersionIClient("10.0.0.9", "ok NAME:Delta")),
                                 pictureOf);
    QSignalSpy name(&first, &NetSendClientModelItem::machineName_Notify);
    first.updateFromClient();
    // The second update brings the same name, so the count stays at one: a row signals changes,
    // not updates.
    first.updateFromClient();
    QCOMPARE(name.count(), 1);
    QCOMPARE(first.getMachineName(), QString("Delta"));
    QCOMPARE(first.getIp(), QString("10.0.0.9"));
    QCOMPARE(first.getImageUrl(), QString("qrc:/images/Delta.png"));

    const NetSendVersionIIClient::ptr printer = secondGeneration("MB1");
    NetSendVersionIIAttributes attributes;
    attributes.name = "Shop printer";
    attributes.machineName = "Model9";
    // The two names part ways in the row: name is the text shown, machineName picks the picture.
    printer->setAttributes(attributes);
    printer->setMainboardIP("10.0.0.10");
    NetSendClientModelItem second(printer, pictureOf);
    // Set before the update, so that an update which touched the state would show.
    second.setMachineState(NetSendClientModelItem::Busy);
    second.updateFromClient();
    QCOMPARE(second.getMachineName(), QString("Shop printer"));
    QCOMPARE(second.getIp(), QString("10.0.0.10"));
    QCOMPARE(second.getImageUrl(), QString("qrc:/images/Model9.png"));
    QCOMPARE(second.getMachineState(), NetSendClientModelItem::Busy); // the controller's to set
}

void TestNetSendClientModel::selectionTellsThePrinterClients()
{
    NetSendClientModel model;
    QList<NetSendVersionIIClient::ptr> printers;
    for (int i = 0; i < 4; ++i) {
        // The test keeps its own pointers, so it can read each client's flag without going through
        // the model.
        printers.append(secondGeneration("MB" + QByteArray::number(i)));
        model.appendItem(new NetSendClientModelItem(printers.last(), pictureOf));
    }
    model.appendItem(new NetSendClientModelItem(
        NetSendVersionIClient::ptr(new NetSendVersionIClient("10.0.0.1", "ok NAME:x")), pictureOf));
    QSignalSpy changed(&model, &NetSendClientModel::currentIndex_Notify);
    model.setCurrentIndex(2);
    // Selecting the same row again must not signal.
    model.setCurrentIndex(2);
    QCOMPARE(changed.count(), 1);
    // Exactly one client holds the flag: row 2 gains it and the other three are without it.
    for (int i = 0; i < 4; ++i)
        QCOMPARE(printers.at(i)->getMessageDealFlag(), i == 2);
    model.setCurrentIndex(4); // the first-generation row: no printer client acts
    for (int i = 0; i < 4; ++i)
        QVERIFY(!printers.at(i)->getMessageDealFlag());
    QSignalSpy hover(&model, &NetSendClientModel::hoverIndex_Notify);
    model.setHoverIndex(-1);
    model.setHoverIndex(-1);
    // One signal for two calls also means that a new model's hover index is not -1, or the first
    // call would be silent too.
    QCOMPARE(hover.count(), 1);
}

void TestNetSendClientModel::getOutsideTheList()
{
    NetSendClientModel model;
    model.appendItem(new NetSendClientModelItem(secondGeneration("MB"), pictureOf));
    QVERIFY(model.get(0));
    QVERIFY(!model.get(-1));
    // With one row, index 1 is the first one past the end.
    QVERIFY(!model.get(1));
    // The row object travels in the variant as a pointer to its base class, hence the cast; asking
    // the variant for the derived type would be a different request.
    QCOMPARE(model.data(model.index(0), Qt::DisplayRole).value<QuickListItemBase*>(),
             static_cast<QuickListItemBase*>(model.get(0)));
    QVERIFY(!model.data(model.index(0), Qt::UserRole).isValid());
}

void TestNetSendClientModel::containsComparesWithinAGeneration()
{
    NetSendClientModel model;
    model.appendItem(new NetSendClientModelItem(secondGeneration("MB-A"), pictureOf));
    model.appendItem(new NetSendClientModelItem(
        NetSendVersionIClient::ptr(new NetSendVersionIClient("10.0.0.5", "ok NAME:x")), pictureOf));
    // The one-argument clients are search keys, compared by id and never started.
    QVERIFY(model.containsClient(NetSendVersionIIClient("MB-A")));
    QVERIFY(!model.containsClient(NetSendVersionIIClient("MB-B")));
    QVERIFY(model.containsClient(NetSendVersionIClient("10.0.0.5")));
    // A second-generation printer at a first-generation printer's address
    // is another printer.
    QVERIFY(!model.containsClient(NetSendVersionIClient("MB-A")));
    QVERIFY(!model.containsClient(NetSendVersionIIClient("10.0.0.5")));
}

void TestNetSendClientModel::removeAllStopsAndEmpties()
{
    NetSendClientModel model;
    // This pointer keeps the client alive after the model has dropped its row, so it can still be
    // asked whether it runs.
    const NetSendVersionIIClient::ptr printer = secondGeneration("MB");
    printer->start();
    QVERIFY(printer->isRunning());
    model.appendItem(new NetSendClientModelItem(printer, pictureOf));
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    model.removeAllClients();
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(removed.count(), 1);
    QVERIFY(!printer->isRunning()); // its poll thread has ended
    QCOMPARE(model.getVisibledCount(), 0);
}

// No GUI application is needed, since the picture addresses are only compared as text.
QTEST_GUILESS_MAIN(TestNetSendClientModel)
#include "tst_NetSendClientModel.moc"
