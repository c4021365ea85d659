/*
 * Checks that the format classes can be found in the factory by name. One test looks for their
 * keys in the map, the other creates the versioned records and casts them to their interfaces.
 */
#include <QTest>

#include "driver/CreateInstance.h"
#include "driver/DynamicFactory.h"
#include "driver/DynamicObject.h"
#include "formats/QfsArea.h"
#include "formats/QfsHeader.h"
#include "formats/sliced_file_interface.h"

class TestFormatRegistry : public QObject
{
    Q_OBJECT
private slots:
    void everyFormatClassIsRegistered_data();
    void everyFormatClassIsRegistered();
    void versionedRecordsHaveTheirInterfaces();
};

void TestFormatRegistry::everyFormatClassIsRegistered_data()
{
    QTest::addColumn<QString>("name");
    for (const char* name : {"qf0Img", "qfsImg", "qfzImg", "qfsPrevImg", "QfsArea_20", "QfsArea_23",
                             "QfsArea_24", "QfsArea_25", "QfsHeader_20", "QfsHeader_23",
                             "QfsHeader_24", "QfsHeader_25", "qfs_file_base", "gfImg", "gfPrevImg",
                             "vexil_gf_file"})
        QTest::newRow(name) << QString(name);
}

void TestFormatRegistry::everyFormatClassIsRegistered()
{
    QFETCH(QString, name);
    const auto& registered = DynamicFactory::Instance().registered();
    // Keys are lower case, so the declared name is lowered first; looking in the map creates no
    // object.
    QVERIFY(registered.count(name.toLower().toStdString()) == 1);
}

void TestFormatRegistry::versionedRecordsHaveTheirInterfaces()
{
    for (const char* digits : {"20", "23", "24", "25"}) {
        std::unique_ptr<DynamicObject> area(DynamicFactory::Instance().Create(std::string("QfsArea_") + digits));
        // Written in lower case while the area name above is mixed, so both spellings go through
        // Create.
        std::unique_ptr<DynamicObject> header(DynamicFactory::Instance().Create(std::string("qfsheader_") + digits));
        QVERIFY(dynamic_cast<QfsArea*>(area.get()));
        QVERIFY(dynamic_cast<QfsHeader*>(header.get()));
    }
    // The argument is an image format key, not the name of a file class.
    QVERIFY(CreateInstance::newSlicedFile("qf0Img"));
}

QTEST_APPLESS_MAIN(TestFormatRegistry)
#include "tst_FormatRegistry.moc"
