/*
 * Checks how the icons of a container show up as model rows: role numbers and names, row order,
 * and the signals sent when the container changes. Most tests get their model from attached_,
 * which puts Qt's model tester on it before choosing the container, so that change is checked too.
 * The icon order is held by the shared IconContainerManage, so a test that moves an icon has to
 * move it back.
 */
#include "app/IconContainerManage.h"
#include "app/IconContainerModel.h"
#include "settings/ConfigSet.h"
#include "../settings/support/SettingsFixture.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

class tst_IconContainerModel : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void rolesOfARow_data();
    void rolesOfARow();
    void unknownContainerHasNoRows();
    void readsTheLiveOrder();
    void attachingAnnouncesNewRows();

private:
    std::unique_ptr<IconContainerModel> attached_(const QString& id);
    SettingsFixture fixture;
};

void tst_IconContainerModel::initTestCase()
{
    fixture.freshStore();
}

std::unique_ptr<IconContainerModel> tst_IconContainerModel::attached_(const QString& id)
{
    auto model = std::make_unique<IconContainerModel>();
    // The tester is a child of the model and dies with it. It is made before set_uniqueId so that
    // it sees the rows arrive.
    new QAbstractItemModelTester(model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest, model.get());
    model->set_uniqueId(id);
    return model;
}

void tst_IconContainerModel::rolesOfARow_data()
{
    QTest::addColumn<int>("role");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QVariant>("value");
    // The numbers are written out, not taken from the enum, so a renumbered role fails here. 257
    // is Qt::UserRole + 1, as UserRole is 256.
    QTest::newRow("base icon") << 257 << QByteArray("baseUrl") << QVariant("qrc:/imagesPro/copy.svg");
    QTest::newRow("selected icon") << 258 << QByteArray("selectUrl") << QVariant("qrc:/imagesPro/copy-1.svg");
    QTest::newRow("title") << 259 << QByteArray("rawText") << QVariant("Copy");
    QTest::newRow("id") << 260 << QByteArray("itemId") << QVariant("copy");
    QTest::newRow("image title") << 261 << QByteArray("imageTitle") << QVariant(QString());
    QTest::newRow("details") << 262 << QByteArray("detailedText") << QVariant(QString());
    QTest::newRow("image modes") << 263 << QByteArray("imageMode") << QVariant(QStringList());
    QTest::newRow("image mode count") << 264 << QByteArray("imageModeSize") << QVariant(0);
    QTest::newRow("display role") << int(Qt::DisplayRole) << QByteArray() << QVariant();
}

void tst_IconContainerModel::rolesOfARow()
{
    QFETCH(int, role);
    QFETCH(QByteArray, name);
    QFETCH(QVariant, value);
    const auto model = attached_("Prepare");
    QCOMPARE(model->rowCount(), 9);
    QCOMPARE(model->roleNames().value(role), name);
    QCOMPARE(model->index(0).data(role), value);
    // Nine rows end at row 8, so row 9 lies just past them and must give an invalid QVariant.
    QCOMPARE(model->data(model->index(0).sibling(9, 0), role), QVariant());
}

void tst_IconContainerModel::unknownContainerHasNoRows()
{
    const auto model = attached_("Prepare");
    QSignalSpy notified(model.get(), &IconContainerModel::uniqueId_Notify);
    model->set_uniqueId("Nowhere");
    QCOMPARE(model->get_uniqueId(), QString("Nowhere"));
    QCOMPARE(model->rowCount(), 0);
    // The new id is taken and the rows go, yet the setter sends no uniqueId_Notify.
    QCOMPARE(notified.count(), 0);
    QCOMPARE(IconContainerModel().rowCount(), 0);
}

void tst_IconContainerModel::readsTheLiveOrder()
{
    const auto model = attached_("Start");
    QCOMPARE(model->index(0).data(IconContainerModel::ItemIdRole).toString(), QString("newProject"));
    // No second set_uniqueId follows: the model already attached shows the new order.
    IconContainerManage::getInstance()->move("Start", "open", "newProject");
    QCOMPARE(model->index(0).data(IconContainerModel::ItemIdRole).toString(), QString("open"));
    IconContainerManage::getInstance()->move("Start", "newProject", "open");
}

void tst_IconContainerModel::attachingAnnouncesNewRows()
{
    IconContainerModel model;
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    model.set_uniqueId("Support");
    // One reset covers the whole container.
    QCOMPARE(reset.count(), 1);
    QCOMPARE(model.rowCount(), 3);
}

QTEST_MAIN(tst_IconContainerModel)
#include "tst_IconContainerModel.moc"
