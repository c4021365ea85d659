/*
 * Checks that the program's C++ objects and types can be reached from QML under the names
 * registered for them. initTestCase registers them for the whole process, and the tests then
 * compile small QML texts in engines of their own. resolve_ fetches a singleton through such a
 * text, while other tests let bindings and completion handlers act on the objects and check the
 * effect from C++. The singletons outlive the engines, so state that a test sets on them carries
 * over to the next.
 */
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "io/MeshFaceSet.h"
#include "picture/PictureLayerListModel.h"
#include "slicer/LonelyIslandTools.h"
#include "slicer/Slicer.h"
#include "startup/QmlSingletons.h"
#include "ui/DialogManage.h"
#include "view/WindowOpPara.h"

class TestQmlSingletons : public QObject
{
    Q_OBJECT
public:
    // QTEST_MAIN builds the application object, then this one, and only then runs initTestCase, so
    // standard paths asked for from the tests lie in the temporary folder. home is a member and so
    // already built when this body runs.
    TestQmlSingletons()
    {
        qputenv("XDG_CONFIG_HOME", home.filePath("config").toUtf8());
        qputenv("XDG_DATA_HOME", home.filePath("data").toUtf8());
        qputenv("XDG_CACHE_HOME", home.filePath("cache").toUtf8());
    }

private slots:
    void initTestCase();
    void nameResolves_data();
    void nameResolves();
    void engineLeavesTheObjectsAlive();
    void qmlUsesTheIslandTools();
    void containersReachQml();
    void viewTypesAreCreatable_data();
    void viewTypesAreCreatable();

private:
    QObject* resolve_(QQmlEngine& engine, const QString& name);
    QTemporaryDir home;
};

void TestQmlSingletons::initTestCase()
{
    QVERIFY(home.isValid());
    // registerQmlTypes runs both before and after the singletons, so the tests below work with a
    // repeated registration.
    registerQmlTypes();
    registerQmlSingletons();
    registerQmlTypes();
}

// Binds the name to a property of a throwaway QtObject and reads it back. The property only refers
// to its target, so deleting the QtObject leaves the target alive. Text that does not compile
// gives null with the errors logged; a name that does not resolve leaves the property null, which
// the caller's check catches.
QObject* TestQmlSingletons::resolve_(QQmlEngine& engine, const QString& name)
{
    QQmlComponent component(&engine);
    component.setData(QStringLiteral("import QtQml 2.0\nimport Vexil 1.0\nQtObject { property QtObject target: %1 }")
                          .arg(name)
                          .toUtf8(),
                      QUrl());
    std::unique_ptr<QObject> object(component.create());
    if (!object) {
        qWarning() << component.errors();
        return nullptr;
    }
    return object->property("target").value<QObject*>();
}

void TestQmlSingletons::nameResolves_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("className");
    const char* const same[] = {"ToolsProxy", "WindowOpPara", "ConfigSet", "SupportSet", "SupportPara",
                                "LoadedFileListModel", "CurrentModelPara", "MachineListModel",
                                "JobSequence", "CurrentMachinePara", "DigHoleOp", "MyFileDialog",
                                "GlobalPara", "MeshFaceSet", "PcInfo", "PluginManager", "CrashDialog",
                                "MyMessageDialog", "Theme", "DialogManage", "MultiProfileModel",
                                "VendorListModel", "PictureLayerListModel", "QmlSignalProxy", "LonelyIsland", "LonelyIslandTools",
                                "PixelProcessSave", "LanguageSel", "EditPo", "EditPoModel", "RepairInfoModel",
                                "IconContainerManage", "FloatWindowManage",
                                "SymmetricalSupportModel", "SuspendDetectModel", "CollisionDetectModel",
                                "DebugInfoModel", "QmlOpenglTexture", "OpenGlHelper"};
    for (const char* name : same)
        QTest::newRow(name) << QString(name) << QString(name);
    // These two names differ from the class behind them; T has to give the same class as the Theme
    // row above.
    QTest::newRow("Slice") << "Slice" << "Slicer";
    QTest::newRow("T") << "T" << "Theme";
}

void TestQmlSingletons::nameResolves()
{
    QFETCH(QString, name);
    QFETCH(QString, className);
    QQmlEngine engine;
    QObject* target = resolve_(engine, name);
    QVERIFY(target);
    QCOMPARE(QString(target->metaObject()->className()), className);
}

// The singletons are the program's own objects: one per process, whatever
// engine asks, and still there after an engine is gone.
void TestQmlSingletons::engineLeavesTheObjectsAlive()
{
    {
        // The inner block destroys this engine before the next one is made. An engine deletes the
        // singletons it owns, so the checks after the block would meet dead objects if it had
        // taken ownership.
        QQmlEngine engine;
        QCOMPARE(resolve_(engine, "MeshFaceSet"), static_cast<QObject*>(MeshFaceSet::getInstance()));
        QCOMPARE(resolve_(engine, "Slice"), static_cast<QObject*>(Slicer::getInstance()));
    }
    QQmlEngine again;
    QCOMPARE(resolve_(again, "LonelyIslandTools"), static_cast<QObject*>(LonelyIslandTools::getInstance()));
    QCOMPARE(MeshFaceSet::getInstance()->name, QString("MeshFaceJob"));
}

// The layer preview binds to the island tools' properties, calls their
// invokables and jumps through the signal proxy; the designer's page asks
// for its drawing-area size.
void TestQmlSingletons::qmlUsesTheIslandTools()
{
    LonelyIslandTools* tools = LonelyIslandTools::getInstance();
    // The start values differ from what the QML sets: the flag goes from false to true and the
    // layer from 7 to 4, so neither check can pass on leftovers.
    tools->setIsShowRisk(false);
    tools->setModelCurrentLayer(7);
    // A previewed slice file of 20 layers: the jump below stays within it.
    WindowOpPara* view = WindowOpPara::getInstance();
    view->uiMode = QStringLiteral("preview");
    // With no context object the lambda runs directly inside the emit, so count is filled in
    // before the emitter goes on. The connection is kept for disconnecting, because view outlives
    // this test.
    const QMetaObject::Connection layers =
        connect(view, &WindowOpPara::requestPaintPreviewLayerCnt, [](int& count) { count = 20; });
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import QtQml 2.0\n"
                      "import Vexil 1.0\n"
                      "QtObject {\n"
                      "    property int layer: LonelyIslandTools.modelCurrentLayer\n"
                      "    property int islands: LonelyIslandTools.getIslandSizeToQml()\n"
                      "    property var islandList: LonelyIslandTools.qmlLonelyIslandList\n"
                      "    property int paintHeight: PictureLayerListModel.getPaintHeight()\n"
                      "    Component.onCompleted: {\n"
                      "        LonelyIslandTools.isShowRisk = true\n"
                      "        QmlSignalProxy.jumpLayerShow = 5\n"
                      "    }\n"
                      "}\n",
                      QUrl());
    // create() runs Component.onCompleted before it returns, so the jump to 5 has already set
    // layer 4 and the properties can be read without waiting.
    std::unique_ptr<QObject> object(component.create());
    QVERIFY2(object, qPrintable(component.errorString()));
    // The slider's jump (layers from 1) becomes the tools' current layer,
    // and QML's binding hears of it.
    QCOMPARE(object->property("layer").toInt(), 4);
    QCOMPARE(object->property("islands").toInt(), tools->get_qmlLonelyIslandList().size());
    QCOMPARE(object->property("islandList").toStringList(), tools->get_qmlLonelyIslandList());
    QCOMPARE(object->property("paintHeight").toInt(), PictureLayerListModel::getInstance()->paintHeight);
    QVERIFY(tools->isShowRisk);
    QCOMPARE(tools->modelCurrentLayer, 4);

    // This time the change comes from C++, and the binding has to follow from 4 to 3 by itself.
    tools->setModelCurrentLayer(3);
    QCOMPARE(object->property("layer").toInt(), 3);
    disconnect(layers);
    view->uiMode = QStringLiteral("model");
}

// A page declares its own container list and runs the commands through the
// manager.
void TestQmlSingletons::containersReachQml()
{
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import QtQml 2.0\n"
                      "import Vexil 1.0\n"
                      "QtObject {\n"
                      "    property IconContainerModel strip: IconContainerModel { uniqueId: \"Support\" }\n"
                      "    Component.onCompleted: IconContainerManage.doOperation(\"Setting/Help\", \"setting\")\n"
                      "}\n",
                      QUrl());
    // Read before create(), since the completion handler runs the command there and flips this
    // value: hidden before means shown after.
    const bool settingsShown = DialogManage::getInstance()->getDialogSettingProVisible();
    std::unique_ptr<QObject> object(component.create());
    QVERIFY2(object, qPrintable(component.errorString()));
    auto* strip = object->property("strip").value<QAbstractItemModel*>();
    QVERIFY(strip);
    QCOMPARE(strip->rowCount(), 3);
    QCOMPARE(DialogManage::getInstance()->getDialogSettingProVisible(), !settingsShown);
}

void TestQmlSingletons::viewTypesAreCreatable_data()
{
    QTest::addColumn<QString>("type");
    for (const char* type : {"MainWindow", "OpenGLItem", "SelectPainter", "MeasurePainter"})
        QTest::newRow(type) << QString(type);
}

void TestQmlSingletons::viewTypesAreCreatable()
{
    QFETCH(QString, type);
    QQmlEngine engine;
    QQmlComponent component(&engine);
    // The body stays empty because properties declared in QML would give the object a meta-object
    // with another class name, and the comparison below would fail.
    component.setData(QStringLiteral("import QtQuick 2.0\nimport Vexil 1.0\n%1 {}").arg(type).toUtf8(), QUrl());
    std::unique_ptr<QObject> object(component.create());
    QVERIFY2(object, qPrintable(component.errorString()));
    QCOMPARE(QString(object->metaObject()->className()), type);
}

QTEST_MAIN(TestQmlSingletons)
#include "tst_QmlSingletons.moc"
