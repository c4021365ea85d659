#include <QTest>

#include "net/NetSendingModel.h"
#include "net/PreviewMachineListModel.h"

#include <QSignalSpy>
#include <QtEndian>

// The printer panel's list: deleting by row and by marks from both lists,
// and the print values read from a file header.
class TestPreviewMachineListModel : public QObject
{
    Q_OBJECT
private slots:
    void deleteTakesTheRowAndTheMarked();
    void valuesFromTheHeader_data();
    void valuesFromTheHeader();
};

void TestPreviewMachineListModel::deleteTakesTheRowAndTheMarked()
{
    PreviewMachineListModel* model = PreviewMachineListModel::getInstance();
    NetSendingModel* printers = NetSendingModel::getInstance();
    for (const char* ip : {"46", "47", "48", "49"}) {
        NetSendingModel::Printer printer;
        printer.ip = ip;
        printers->addPrinter(printer);
    }
    QCOMPARE(model->rowCount(), 3);
    model->indexSelect(0, true);
    model->deleteMachine(2);
    QCOMPARE(model->rowCount(), 1);
    QCOMPARE(model->data(model->index(0), PreviewMachineListModel::IpRole).toString(), QString("47"));
    QCOMPARE(printers->rowCount(), 2);
    QCOMPARE(printers->at(0).ip, QString("47"));
    // Out of range changes nothing.
    model->indexSelect(5, true);
    model->deleteMachine(5);
    QCOMPARE(model->rowCount(), 1);
}

void TestPreviewMachineListModel::valuesFromTheHeader_data()
{
    QTest::addColumn<bool>("withBlock");
    QTest::addColumn<QString>("lift");
    QTest::newRow("block") << true << "6.500000";
    QTest::newRow("no block") << false << "Null";
}

void TestPreviewMachineListModel::valuesFromTheHeader()
{
    QFETCH(bool, withBlock);
    QByteArray header(200, '\0');
    qToLittleEndian<float>(0.05f, header.data() + 32);
    qToLittleEndian<float>(2.5f, header.data() + 36);
    qToLittleEndian<float>(30.0f, header.data() + 40);
    if (withBlock) {
        qToLittleEndian<quint32>(150, header.data() + 84);
        qToLittleEndian<float>(6.5f, header.data() + 158);
    }
    PreviewMachineListModel* model = PreviewMachineListModel::getInstance();
    QSignalSpy lift(model, &PreviewMachineListModel::previewLayerLiftHeight_Notify);
    model->showValuesOf(header);
    QCOMPARE(lift.count(), 1);
    QTEST(model->getPreviewLayerLiftHeight(), "lift");
    QCOMPARE(model->getPreviewLayerHeight(), QString("0.050000"));
    QCOMPARE(model->getPreviewExposureTime(), QString("2.500000"));
    QCOMPARE(model->getPreviewBottomExposureTime(), QString("30.000000"));
}

QTEST_MAIN(TestPreviewMachineListModel)
#include "tst_PreviewMachineListModel.moc"
