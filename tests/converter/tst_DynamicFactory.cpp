/*
 * Checks creation of objects by class name through the process-wide factory. TestSquare enters the
 * factory through its DynamicCreate base, and the tests ask for it by name and reach its interface
 * by cross-casting from DynamicObject. The factory's map is shared by all the tests here, and the
 * refusal test leaves a TestOther entry in it for those that run after.
 */
#include <QtTest>

#include "converter/support/CapturedOutput.h"
#include "driver/DynamicCreate.h"

// Test classes sit at namespace scope, as the converter's own classes do, so
// their keys are the bare lower-cased class names.
class TestShape
{
public:
    virtual ~TestShape() = default;
    virtual int corners() const = 0;
};

class TestSquare : public TestShape, public DynamicCreate<TestSquare>
{
public:
    int corners() const override { return 4; }
};

class TestOther
{
public:
    virtual ~TestOther() = default;
};

// Its null result tells this creator apart from TestSquare's own when both are offered for one
// key.
static DynamicObject* makeNothing() { return nullptr; }

class tst_DynamicFactory : public QObject
{
    Q_OBJECT

private slots:
    void createsByNameInAnyCase_data();
    void createsByNameInAnyCase();
    void emptyNameGivesNullSilently();
    void unknownNameListsEveryKeyInOrder();
    void refusesNullAndDuplicateRegistrations();
    void castToAnotherInterfaceFails();
};

void tst_DynamicFactory::createsByNameInAnyCase_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("lower") << "testsquare";
    QTest::newRow("as declared") << "TestSquare";
    QTest::newRow("upper") << "TESTSQUARE";
}

void tst_DynamicFactory::createsByNameInAnyCase()
{
    QFETCH(QString, name);
    std::unique_ptr<DynamicObject> object(DynamicFactory::Instance().Create(name.toStdString()));
    auto* shape = dynamic_cast<TestShape*>(object.get());
    QVERIFY(shape);
    QCOMPARE(shape->corners(), 4);
}

void tst_DynamicFactory::emptyNameGivesNullSilently()
{
    // A non-null start value, so a null afterwards can only have come from Create.
    DynamicObject* object = reinterpret_cast<DynamicObject*>(1);
    std::string out = captureOutput(1, [&] { object = DynamicFactory::Instance().Create(""); });
    QVERIFY(object == nullptr);
    QVERIFY(out.empty());
}

void tst_DynamicFactory::unknownNameListsEveryKeyInOrder()
{
    DynamicObject* object = reinterpret_cast<DynamicObject*>(1);
    std::string out = captureOutput(1, [&] { object = DynamicFactory::Instance().Create("no_such_class"); });
    QVERIFY(object == nullptr);
    std::string expected;
    // The expected output is one line per key in the map's own iteration order, so classes
    // registered later need no change here.
    for (const auto& entry : DynamicFactory::Instance().registered())
        expected += "_create_function_map: " + entry.first + "\n";
    QVERIFY(!DynamicFactory::Instance().registered().empty());
    QCOMPARE(QString::fromStdString(out), QString::fromStdString(expected));
}

void tst_DynamicFactory::refusesNullAndDuplicateRegistrations()
{
    DynamicFactory& factory = DynamicFactory::Instance();
    QVERIFY(!factory.Regist(typeid(TestOther).name(), nullptr));
    // Had this replaced the first creator, Create below would return null and the cast would fail.
    QVERIFY(!factory.Regist(typeid(TestSquare).name(), &makeNothing));
    // The first registration stays in place.
    std::unique_ptr<DynamicObject> object(factory.Create("testsquare"));
    QVERIFY(dynamic_cast<TestShape*>(object.get()));

    // This key was refused with a null creator above; accepting it now shows that the refusal left
    // no entry behind.
    QVERIFY(factory.Regist(typeid(TestOther).name(), &makeNothing));
    QVERIFY(!factory.Regist(typeid(TestOther).name(), &makeNothing));
}

void tst_DynamicFactory::castToAnotherInterfaceFails()
{
    std::unique_ptr<DynamicObject> object(DynamicFactory::Instance().Create("testsquare"));
    QVERIFY(object);
    QVERIFY(dynamic_cast<TestOther*>(object.get()) == nullptr);
}

QTEST_APPLESS_MAIN(tst_DynamicFactory)
#include "tst_DynamicFactory.moc"
