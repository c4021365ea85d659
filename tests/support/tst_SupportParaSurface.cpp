/*
 * Drives SupportPara by name through Qt's meta-object system, where a renamed property, signal or
 * setter shows up only at run time. The tests check which properties can be written, which writes
 * notify even when the value repeats, and that parameters without a property can still be set and
 * heard. The parameter object is shared, so init() reloads it from a fresh store before each test
 * and data row.
 */
#include <QMetaProperty>
#include <QSignalSpy>
#include <QTest>

#include "../settings/support/SettingsFixture.h"
#include "settings/ConfigSet.h"
#include "support/SupportPara.h"

// The support parameters as QML reaches them: through the meta-object's
// properties, notify signals and invokable setters.
class TestSupportParaSurface : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void writableAsPublished_data();
    void writableAsPublished();
    void flagWritesAlwaysNotify_data();
    void flagWritesAlwaysNotify();
    void sameDiameterChangesNothing();
    void profileWriteStoresAndNotifiesEveryTime();
    void raftGridValuesReadBack();
    void parametersWithoutPropertyStillNotify_data();
    void parametersWithoutPropertyStillNotify();

private:
    SettingsFixture fixture;
    SupportPara* para = nullptr;
};

void TestSupportParaSurface::init()
{
    fixture.freshStore();
    para = SupportPara::getInstance();
    para->updateUI();
}

void TestSupportParaSurface::writableAsPublished_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("writable");
    // These names accept a plain assignment from QML, which goes through the property's write
    // function.
    for (const char* name : {"supportTabIndex", "supportMiddleDiameter2", "supportTouchTipDiameter", "supportTipUpDiameter",
                             "supportTipDownDiameter", "supportTipTouchDepth", "supportMiddleDiameter",
                             "supportMiddleMaxConnectAngle", "supportMiddleSmallPillarDiameter",
                             "supportMiddleSmallPillarUpperContactDepth", "supportMiddleSmallPillarLowerContactDepth",
                             "currSupportProfile", "showSupportParaWinVisibleCtrl", "lastSupportModelCenterFlag"})
        QTest::newRow(name) << QString::fromLatin1(name) << true;
    // These can be read and bound but not assigned. QObject has a writable objectName of its own;
    // the lookup finds the one declared in the derived class first, so this row holds only while
    // SupportPara redeclares it as read-only.
    for (const char* name : {"objectName", "supportWeight", "supportDensity", "supportTipLength", "raftShape",
                             "supportTouchTailPoint", "supportProfileModel", "raftGridPolyLen", "raftGridWidth"})
        QTest::newRow(name) << QString::fromLatin1(name) << false;
}

void TestSupportParaSurface::writableAsPublished()
{
    QFETCH(QString, name);
    QFETCH(bool, writable);
    const QMetaObject* meta = para->metaObject();
    const int index = meta->indexOfProperty(name.toLatin1());
    // An unknown name gives -1, so this stops the test before an invalid property is examined.
    QVERIFY(index >= 0);
    const QMetaProperty property = meta->property(index);
    QCOMPARE(property.isWritable(), writable);
    QVERIFY(property.hasNotifySignal());
    // The signal has to be called after the property with "_Notify" added. The tests below build
    // signal names from that rule.
    QCOMPARE(QString::fromLatin1(property.notifySignal().name()), name + QStringLiteral("_Notify"));
}

void TestSupportParaSurface::flagWritesAlwaysNotify_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariant>("value");
    QTest::newRow("tab index") << "supportTabIndex" << QVariant(2);
    QTest::newRow("window flag") << "showSupportParaWinVisibleCtrl" << QVariant(true);
    QTest::newRow("centre flag") << "lastSupportModelCenterFlag" << QVariant(true);
}

void TestSupportParaSurface::flagWritesAlwaysNotify()
{
    QFETCH(QString, name);
    QFETCH(QVariant, value);
    const QByteArray key = name.toLatin1();
    // The first write only puts the value in place. The spy comes afterwards, so what it counts is
    // a write that repeats the value: these properties notify even then.
    QVERIFY(para->setProperty(key, value));
    // The leading "2" is what Qt's SIGNAL() macro puts before a signature. Adding it by hand
    // allows the name to be put together at run time, such as "2supportTabIndex_Notify()".
    QSignalSpy notify(para, QByteArray("2" + key + "_Notify()").constData());
    QVERIFY(para->setProperty(key, value));
    QCOMPARE(notify.count(), 1);
    QCOMPARE(para->property(key), value);
}

// The opposite of the flags: repeating a diameter must stay silent, also in the general change
// signal. Otherwise a field that writes back what it was just told would set off another update.
void TestSupportParaSurface::sameDiameterChangesNothing()
{
    QVERIFY(para->setProperty("supportTipUpDiameter", 0.55));
    QSignalSpy notify(para, &SupportPara::supportTipUpDiameter_Notify);
    QSignalSpy changed(para, &SupportPara::supportParaChanged_Notify);
    QVERIFY(para->setProperty("supportTipUpDiameter", 0.55));
    QCOMPARE(notify.count(), 0);
    QCOMPARE(changed.count(), 0);
    // 0.55 has no exact binary form, and as a float it is about 1.2e-8 off, so the value read back
    // is compared with a tolerance.
    QVERIFY(std::abs(para->property("supportTipUpDiameter").toDouble() - 0.55) < 1e-6);
}

// A profile name is announced on both writes although the second brings nothing new, together with
// the signal for the current parameters. The name must also have reached the machine's store.
void TestSupportParaSurface::profileWriteStoresAndNotifiesEveryTime()
{
    QSignalSpy notify(para, &SupportPara::currSupportProfile_Notify);
    QSignalSpy current(para, &SupportPara::currentSupportParaChange_Notify);
    for (int i = 0; i < 2; ++i)
        QVERIFY(para->setProperty("currSupportProfile", QStringLiteral("mine")));
    QCOMPARE(notify.count(), 2);
    QCOMPARE(current.count(), 2);
    QCOMPARE(para->property("currSupportProfile").toString(), QStringLiteral("mine"));
    QCOMPARE(ConfigSet::getInstance()->getMachineConfParaS(QStringLiteral("currSupportProfile")), QStringLiteral("mine"));
}

void TestSupportParaSurface::raftGridValuesReadBack()
{
    QSignalSpy length(para, &SupportPara::raftGridPolyLen_Notify);
    QSignalSpy width(para, &SupportPara::raftGridWidth_Notify);
    // Adding to the present value guarantees a change whatever the fresh store holds; a fixed
    // number might match it, and the setter would then stay silent.
    para->set_raftGridPolyLen(float(para->raftGridPolyLen + 1.5));
    para->set_raftGridWidth(float(para->raftGridWidth + 0.25));
    QCOMPARE(length.count(), 1);
    QCOMPARE(width.count(), 1);
    QCOMPARE(para->property("raftGridPolyLen").toDouble(), para->raftGridPolyLen);
    QCOMPARE(para->property("raftGridWidth").toDouble(), para->raftGridWidth);
}

// These parameters have a setter and a notify signal but no property, so QML can call set_ and
// connect to the signal but cannot bind to the name.
void TestSupportParaSurface::parametersWithoutPropertyStillNotify_data()
{
    QTest::addColumn<QString>("name");
    for (const char* name : {"supportCrossDiameter", "heightOfBoss", "diameterOfBossBottom", "distForkToHornEnd",
                             "triggerHeightOfLowMidSupDiam", "modelBottomSupportDensity"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

// The call by name finds a setter only if it is invokable and takes exactly a float, as Qt
// compares the argument's type name; otherwise invokeMethod returns false.
void TestSupportParaSurface::parametersWithoutPropertyStillNotify()
{
    QFETCH(QString, name);
    const QByteArray key = name.toLatin1();
    // Adding a property for one of these names makes this fail, and the name then belongs in the
    // rows of writableAsPublished_data().
    QCOMPARE(para->metaObject()->indexOfProperty(key), -1);
    QSignalSpy notify(para, QByteArray("2" + key + "_Notify()").constData());
    // A value no preset uses, so the setter sees a change.
    QVERIFY(QMetaObject::invokeMethod(para, QByteArray("set_" + key).constData(), Q_ARG(float, 7.125f)));
    QCOMPARE(notify.count(), 1);
}

QTEST_MAIN(TestSupportParaSurface)
#include "tst_SupportParaSurface.moc"
