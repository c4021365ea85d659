/*
 * Runs small QML documents against the live store and printer list, so that default arguments,
 * type conversion and property writes go through the QML engine. initTestCase() comes first: it
 * takes a store from the fixture and registers both objects in the module that create() imports
 * into each snippet. The tests then check properties of the created object, or the store itself.
 * Store and engine are shared, so what one test writes is still there for the next.
 */
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTest>

#include "settings/ConfigSet.h"
#include "settings/MachineListModel.h"
#include "support/SettingsFixture.h"

// The store and the printer list as QML pages call them.
class TestConfigSetQml : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void readsWithAndWithoutDefaults();
    void writesAndProperties();

private:
    QObject* create(const QByteArray& body);

    SettingsFixture fixture;
    ConfigSet* store = nullptr;
    QQmlEngine engine;
};

namespace {

template <typename T>
void registerSingleton(const char* name, T* instance)
{
    qmlRegisterSingletonType<T>("Vexil", 1, 0, name, [instance](QQmlEngine*, QJSEngine*) -> QObject* {
        // A singleton returned from this callback would otherwise belong to the engine and be
        // deleted with it, though C++ code still holds the pointer.
        QQmlEngine::setObjectOwnership(instance, QQmlEngine::CppOwnership);
        return instance;
    });
}

} // namespace

void TestConfigSetQml::initTestCase()
{
    store = fixture.freshStore();
    registerSingleton("ConfigSet", store);
    registerSingleton("MachineListModel", MachineListModel::getInstance());
}

// Wraps the body in a QtObject with its imports. The caller owns the result; a snippet that does
// not compile gives null, with the errors in the log.
QObject* TestConfigSetQml::create(const QByteArray& body)
{
    QQmlComponent component(&engine);
    component.setData("import QtQml 2.15\nimport Vexil 1.0\nQtObject {\n" + body + "\n}", QUrl());
    QObject* object = component.create();
    if (!object)
        qWarning() << component.errors();
    return object;
}

void TestConfigSetQml::readsWithAndWithoutDefaults()
{
    store->setGlobalConfParaS("qmlText", "abc");
    QScopedPointer<QObject> object(create(R"(
        property real absent: ConfigSet.getGlobalConfParaF("qmlAbsent")
        property real text: ConfigSet.getGlobalConfParaF("qmlText")
        property real textWithDefault: ConfigSet.getGlobalConfParaF("qmlText", 5)
        property real absentWithDefault: ConfigSet.getGlobalConfParaF("qmlAbsent", 5)
        property string type: ConfigSet.getMachineConfParaS("machineType")
        property string missing: ConfigSet.getMachineConfParaS("nope")
        property string missingWithDefault: ConfigSet.getMachineConfParaS("nope", "fallback")
        property string log: ConfigSet.logPath()
        property int count: MachineListModel.count
        property string name: MachineListModel.currentMachineName
    )"));
    QVERIFY(object);
    QCOMPARE(object->property("absent").toDouble(), 0.0);
    QCOMPARE(object->property("text").toDouble(), 0.0);
    // A default stands in for an absent key only. "qmlText" holds "abc", so it reads as 0 even
    // with 5 offered.
    QCOMPARE(object->property("textWithDefault").toDouble(), 0.0);
    QCOMPARE(object->property("absentWithDefault").toDouble(), 5.0);
    QCOMPARE(object->property("type").toString(), QString("Default"));
    QCOMPARE(object->property("missing").toString(), QString("undefined"));
    QCOMPARE(object->property("missingWithDefault").toString(), QString("fallback"));
    QVERIFY(object->property("log").toString().endsWith("/volmirax.log"));
    QCOMPARE(object->property("count").toInt(), 1);
    QCOMPARE(object->property("name").toString(), QString("Default"));
}

void TestConfigSetQml::writesAndProperties()
{
    QSignalSpy loaded(store, &ConfigSet::softwareMainProQmlIsLoaded_Notify);
    QSignalSpy changed(store, &ConfigSet::machineConfChangedSig);
    QScopedPointer<QObject> object(create(R"(
        function run() {
            ConfigSet.setMachineConfParaS("qmlKey", "v")
            ConfigSet.setMachineConfParaS("qmlKey", "v")
            ConfigSet.setMachineConfParaS("@@P@@qmlKey", "qmlKey2", "w")
            ConfigSet.softwareMainProQmlIsLoaded = true
            ConfigSet.softwareMainProQmlIsLoaded = true
            MachineListModel.addNewMachine("FromQml", "Default")
            MachineListModel.currentIndex = 0
            return MachineListModel.count
        }
    )"));
    QVERIFY(object);
    QVariant count;
    // Functions written in QML return a QVariant to invokeMethod(), so asking for an int here
    // would not match.
    QVERIFY(QMetaObject::invokeMethod(object.data(), "run", Q_RETURN_ARG(QVariant, count)));
    QCOMPARE(count.toInt(), 2);
    // Selecting a printer writes profile bookkeeping keys too; count the page's own writes.
    int ownWrites = 0;
    for (const QList<QVariant>& signal : qAsConst(changed))
        ownWrites += signal.first().toString().contains("qmlKey") ? 1 : 0;
    // The repeated write of "v" is signalled too, and the three-key call once: 1 + 1 + 1.
    QCOMPARE(ownWrites, 3);
    QCOMPARE(loaded.count(), 2);
    QVERIFY(store->softwareMainProQmlIsLoaded);
    // The three-argument call stores its value under the second key.
    QCOMPARE(store->findMachineConfig("Default")->values.value("qmlKey2"), QString("w"));
    QCOMPARE(store->currentMachineConf->machineName(), QString("Default"));
}

QTEST_GUILESS_MAIN(TestConfigSetQml)
#include "tst_ConfigSetQml.moc"
