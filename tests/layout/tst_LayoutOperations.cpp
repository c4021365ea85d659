#include <QTest>

#include "layout/AutoLayoutFreeOp.h"
#include "layout/AutoLayoutOp.h"
#include "layout/AutoLayoutProOp.h"
#include "layout/AutoScaleOp.h"
#include "layout/CutOp.h"
#include "layout/LayoutOperations.h"
#include "tools/OperationRegistry.h"
#include "tools/ToolsProxy.h"

class TestLayoutOperations : public QObject
{
    Q_OBJECT
private slots:
    void namesRunTheLayoutOperations_data();
    void namesRunTheLayoutOperations();
    void installingAgainChangesNothing();
    void onlyRegistryNamesAreTaken();
};

void TestLayoutOperations::namesRunTheLayoutOperations_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("className");
    QTest::newRow("side and centre") << "autoLayout" << AutoLayoutFreeOp::staticMetaObject.className();
    QTest::newRow("hull packing") << "autoLayout_pro" << AutoLayoutOp::staticMetaObject.className();
    QTest::newRow("node packing") << "autoLayoutPro" << AutoLayoutProOp::staticMetaObject.className();
    QTest::newRow("scaling") << "autoScale" << AutoScaleOp::staticMetaObject.className();
    QTest::newRow("cut") << "cut" << CutOp::staticMetaObject.className();
}

void TestLayoutOperations::namesRunTheLayoutOperations()
{
    QFETCH(QString, name);
    QFETCH(QString, className);
    ToolsBase* tool = ToolsProxy::getInstance()->getTool(name);
    QVERIFY(tool);
    QCOMPARE(QString(tool->metaObject()->className()), className);
    QCOMPARE(tool->name, name);
}

void TestLayoutOperations::installingAgainChangesNothing()
{
    ToolsBase* before = ToolsProxy::getInstance()->getTool("autoLayout");
    const int names = ToolsProxy::getInstance()->toolNames().size();
    installLayoutOperations();
    QCOMPARE(ToolsProxy::getInstance()->getTool("autoLayout"), before);
    QCOMPARE(ToolsProxy::getInstance()->toolNames().size(), names);
}

void TestLayoutOperations::onlyRegistryNamesAreTaken()
{
    QVERIFY(!installOperationMaker(QStringLiteral("noSuchOperation"), []() -> ToolsBase* { return AutoScaleOp::getInstance(); }));
    QVERIFY(!installOperationMaker(QStringLiteral("autoScale"), nullptr));
    QVERIFY(!ToolsProxy::getInstance()->toolNames().contains("noSuchOperation"));
}

QTEST_MAIN(TestLayoutOperations)
#include "tst_LayoutOperations.moc"
