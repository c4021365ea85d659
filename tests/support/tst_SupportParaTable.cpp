/*
 * Checks the support parameters against their field list: one test matches the list with the table
 * file on disk, the other runs once per field. A row invokes the field's setter by name through
 * the meta-object, follows the value into the member and the store, then spoils the member and
 * lets updateUI read it back. The helpers tell a field's type by which member pointer is set. The
 * parameter object and the store are prepared once and shared, so each row meets what earlier rows
 * wrote.
 */
#include <QFile>
#include <QMetaProperty>
#include <QSignalSpy>
#include <QTest>

#include <cmath>

#include "../settings/support/SettingsFixture.h"
#include "settings/ConfigSet.h"
#include "support/SupportPara.h"

// Every value of the support parameters' table: its set_ method stores it
// under its scoped key and notifies once, an equal value changes nothing,
// and the stored key reads back.
class TestSupportParaTable : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void everyTableRowIsAField();
    void rowRoundTrips_data();
    void rowRoundTrips();

private:
    using Field = SupportParaValues::Field;
    // Null when no field has that name, so both callers verify the result before they use it.
    static const Field* field_(const QString& name);
    QString keyOf_(const Field& field) const;
    QVariant valueOf_(const Field& field) const;
    // A value the setter accepts that differs from the field's.
    QVariant otherValue_(const Field& field) const;
    bool invokeSetter_(const Field& field, const QVariant& value);

    SettingsFixture fixture;
    SupportPara* para = nullptr;
};

void TestSupportParaTable::initTestCase()
{
    // The store is made fresh first, because updateUI then fills the parameters from it.
    fixture.freshStore();
    QVERIFY(ConfigSet::getInstance()->currentMachineConf);
    para = SupportPara::getInstance();
    para->updateUI();
}

void TestSupportParaTable::everyTableRowIsAField()
{
    QFile table(QStringLiteral(VOLMIRAX_SOURCE_DIR "/src/support/SupportPara.table"));
    QVERIFY(table.open(QIODevice::ReadOnly | QIODevice::Text));
    int rows = 0;
    while (!table.atEnd()) {
        const QString line = QString::fromUtf8(table.readLine()).trimmed();
        // Blank lines and # lines are not rows and must stay out of the count.
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        ++rows;
        QVERIFY2(field_(line.section(' ', 0, 0)), qPrintable(line));
    }
    // The loop shows that each row has a field; the equal count also catches a field that has no
    // row.
    QCOMPARE(int(SupportParaValues::fields().size()), rows);
}

const TestSupportParaTable::Field* TestSupportParaTable::field_(const QString& name)
{
    for (const Field& f : SupportParaValues::fields()) {
        if (name == QLatin1String(f.name))
            return &f;
    }
    return nullptr;
}

// The prefix comes from the weight or profile current at the time of the call. With weight "light"
// a preset field gives "light_supportTipLength"; with profile "Old" a profile field gives
// "&@Old&@raftGridWidth".
QString TestSupportParaTable::keyOf_(const Field& field) const
{
    const QString name = QLatin1String(field.name);
    switch (field.scope) {
    case Field::Scope::preset:
        return para->supportWeight + '_' + name;
    case Field::Scope::profile:
        return QStringLiteral("&@") + para->currSupportProfile + QStringLiteral("&@") + name;
    case Field::Scope::global:
        break;
    }
    return name;
}

QVariant TestSupportParaTable::valueOf_(const Field& field) const
{
    if (field.number)
        return para->*field.number;
    if (field.flag)
        return para->*field.flag;
    if (field.shape)
        return para->*field.shape;
    // Reached when the other three pointers are null, and used without a test, so such a field
    // must have its count set.
    return para->*field.count;
}

// For numbers, floor(x) + 1.5 is more than 0.5 above x: 0.4 gives 1.5 and 1.5 gives 2.5. An
// unchanged value would raise no signal and fail the row.
QVariant TestSupportParaTable::otherValue_(const Field& field) const
{
    // Halves: a profile value is stored with six digits, the others as floats.
    if (field.number)
        return std::floor(para->*field.number) + 1.5;
    if (field.flag)
        return !(para->*field.flag);
    if (field.shape)
        return para->*field.shape == QLatin1String("Cone") ? QStringLiteral("Sphere") : QStringLiteral("Cone");
    return para->*field.count == 2 ? 3 : 2;
}

// Gives false when no invokable method has this name and argument type. The members are doubles
// but the setters take float, hence the cast.
bool TestSupportParaTable::invokeSetter_(const Field& field, const QVariant& value)
{
    const QByteArray method = QByteArray("set_") + field.name;
    if (field.number)
        return QMetaObject::invokeMethod(para, method.constData(), Q_ARG(float, float(value.toDouble())));
    if (field.flag)
        return QMetaObject::invokeMethod(para, method.constData(), Q_ARG(bool, value.toBool()));
    if (field.shape)
        return QMetaObject::invokeMethod(para, method.constData(), Q_ARG(QString, value.toString()));
    return QMetaObject::invokeMethod(para, method.constData(), Q_ARG(int, value.toInt()));
}

void TestSupportParaTable::rowRoundTrips_data()
{
    QTest::addColumn<QString>("name");
    for (const Field& f : SupportParaValues::fields())
        QTest::newRow(f.name) << QString::fromLatin1(f.name);
}

void TestSupportParaTable::rowRoundTrips()
{
    QFETCH(QString, name);
    const Field* field = field_(name);
    QVERIFY(field);
    const int propertyIndex = para->metaObject()->indexOfProperty(field->name);
    // A field that is no property skips this check, but its signal is still required below.
    if (propertyIndex >= 0) {
        const QMetaProperty property = para->metaObject()->property(propertyIndex);
        QCOMPARE(QString::fromLatin1(property.notifySignal().name()), name + QStringLiteral("_Notify"));
    }
    // The lift announces its value with a signal of its own.
    const bool lift = name == QLatin1String("zLiftHeightInSupportMode");
    // SIGNAL() puts a "2" before the signature and the spy expects it, so the name joined by hand
    // needs the same digit.
    const QByteArray notify = lift ? QByteArray(SIGNAL(zLiftHeightInSupportMode_Sig(float)))
                                   : QByteArray("2") + field->name + "_Notify()";
    QSignalSpy notified(para, notify.constData());
    QVERIFY(notified.isValid());

    const QVariant written = otherValue_(*field);
    QVERIFY(invokeSetter_(*field, written));
    QCOMPARE(valueOf_(*field), written);
    QCOMPARE(notified.count(), 1);
    QVERIFY(invokeSetter_(*field, written));
    QCOMPARE(notified.count(), 1);

    ConfigSet* store = ConfigSet::getInstance();
    // The key is built after the setter has run, so it follows the scope that is current now.
    const QString stored = store->getMachineConfParaS(keyOf_(*field));
    if (field->flag)
        QCOMPARE(stored, written.toBool() ? QStringLiteral("1") : QStringLiteral("0"));
    else if (field->shape)
        QCOMPARE(stored, written.toString());
    else
        QCOMPARE(stored.toDouble(), written.toDouble());

    // The stored key read back after the facade's own value was changed.
    const QVariant held = written;
    // Direct writes bypass the setter and leave the store alone. Each differs from the written
    // value (0.25 never equals a half), so only a real read from the store can restore it.
    if (field->number)
        para->*field->number = 0.25;
    else if (field->flag)
        para->*field->flag = !written.toBool();
    else if (field->shape)
        para->*field->shape = QString();
    else
        para->*field->count = 0;
    para->updateUI();
    QCOMPARE(valueOf_(*field), held);
}

// The Q_OBJECT class is defined in a .cpp, so its moc output has to be included after it.
QTEST_MAIN(TestSupportParaTable)
#include "tst_SupportParaTable.moc"
