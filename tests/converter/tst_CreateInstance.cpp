/*
 * Checks how objects are made from names: slice files from keys, mesh files from suffixes, and
 * layer and preview codecs from an image description. It also pins the lookup tables behind this
 * and the JSON text of the software and model records. Two probe codecs register themselves next
 * to the real classes and carry a preset value, which shows what the creation functions overwrite
 * and what they leave alone. The tests share no state, so they can run in any order.
 */
#include <QtTest>

#include "converter/support/CapturedOutput.h"
#include "driver/CreateInstance.h"
#include "driver/DynamicCreate.h"
#include "driver/SoftwareRecords.h"
#include "formats/PrevImage.h"
#include "formats/SlicedImage.h"
#include "formats/qfs_file_base.h"
#include "formats/sliced_file_interface.h"
#include "formats/vexil_gf_file.h"
#include "formats/lumora_file_base.h"
#include "formats/lumoras_file_base.h"
#include "formats/model_file_interface.h"
#include "formats/obj_file_base.h"
#include "formats/off_file_base.h"
#include "formats/ply_file_base.h"
#include "formats/stl_file_base.h"

#include <nlohmann/json.hpp>

#include <cstring>

// Codecs of this test only, to watch what the creation functions fill in.
class ProbeLayerCodec : public SlicedImage, public DynamicCreate<ProbeLayerCodec>
{
public:
    // A preset that the image description has no field for; codecsTakeTheDescription() expects to
    // find it unchanged.
    ProbeLayerCodec() { property.anti_count = 3; }
    int Encoder(const unsigned char*, SlicedImageProperty*) override { return 1; }
    int Decoder(unsigned char*, SlicedImageProperty*) override { return 1; }
    int DecoderBinary(unsigned char*, SlicedImageProperty*) override { return 1; }
    std::shared_ptr<SlicedImage> Clone() const override { return nullptr; }
};

class ProbePreviewCodec : public PrevImage, public DynamicCreate<ProbePreviewCodec>
{
public:
    // Plays the same part for previews as anti_count does for layers.
    ProbePreviewCodec() { property.pixel_order = 2; }
    int Encoder(const unsigned char*, Property*) override { return 1; }
    int Decoder(unsigned char*, Property*) override { return 1; }
};

class tst_CreateInstance : public QObject
{
    Q_OBJECT

private slots:
    void everyFormatClassIsRegistered_data();
    void everyFormatClassIsRegistered();
    void keysMakeTheirFileClass_data();
    void keysMakeTheirFileClass();
    void meshFilesBySuffix();
    void unknownKeysGiveNothingSilently_data();
    void unknownKeysGiveNothingSilently();
    void keyMapsAreComplete();
    void codecsTakeTheDescription();
    void codecOfAnotherKindGivesNothing();
    void suffixLists();
    void defaultSoftwareRecord();
    void softwareRecordText();
    void modelRecordText_data();
    void modelRecordText();
};

// Each row gives a class name and the kind of object expected. The kind "other" has no base class
// of its own to check, so such a row asks only that the object can be made and is no layer codec.
void tst_CreateInstance::everyFormatClassIsRegistered_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");
    for (const char* name : {"vexil_gf_file", "qfs_file_base", "lumora_file_base", "lumoras_file_base"})
        QTest::newRow(name) << name << "file";
    for (const char* name : {"gfImg", "qf0Img", "qfsImg", "qfzImg", "lumoraImg", "lumorasImg"})
        QTest::newRow(name) << name << "layer";
    for (const char* name : {"gfPrevImg", "qfsPrevImg", "lumoraPrevImg", "lumorasPrevImg"})
        QTest::newRow(name) << name << "preview";
    for (const char* name : {"stl_file_base", "obj_file_base", "off_file_base", "ply_file_base"})
        QTest::newRow(name) << name << "mesh";
    // Two rows for each of the four versions, one for the header and one for the area class.
    for (const char* version : {"20", "23", "24", "25"}) {
        // qPrintable points into a temporary string that lasts until the end of the statement,
        // which is enough because newRow copies the name.
        QTest::newRow(qPrintable(QString("QfsHeader_") + version)) << QString("QfsHeader_") + version << "other";
        QTest::newRow(qPrintable(QString("QfsArea_") + version)) << QString("QfsArea_") + version << "other";
    }
}

// The converter is linked from an object library and every class registers
// itself; a class missing here could not be made by name at run time.
void tst_CreateInstance::everyFormatClassIsRegistered()
{
    QFETCH(QString, name);
    QFETCH(QString, kind);
    // The registry lists its names in lower case, while Create() below gets the original spelling;
    // both must lead to the same class.
    const std::string key = name.toLower().toStdString();
    QVERIFY2(DynamicFactory::Instance().registered().count(key), qPrintable(name + " is not registered"));
    // Create() returns a plain pointer that the caller has to delete, so it goes straight into a
    // unique_ptr.
    std::unique_ptr<DynamicObject> object(DynamicFactory::Instance().Create(name.toStdString()));
    QVERIFY(object);
    // The factory returns the common base, so the real kind can be found only by a dynamic cast.
    if (kind == "file")
        QVERIFY(dynamic_cast<sliced_file_interface*>(object.get()));
    else if (kind == "layer")
        QVERIFY(dynamic_cast<SlicedImage*>(object.get()));
    else if (kind == "preview")
        QVERIFY(dynamic_cast<PrevImage*>(object.get()));
    else if (kind == "mesh")
        QVERIFY(dynamic_cast<model_file_interface*>(object.get()));
    // Works in the other direction: a class listed as a file, preview, mesh or other must not also
    // be a layer codec.
    QVERIFY(!dynamic_cast<SlicedImage*>(object.get()) || kind == "layer");
}

void tst_CreateInstance::keysMakeTheirFileClass_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("className");
    // Several keys may lead to one class: the short format names and the names of the layer codecs
    // all select the same file class here.
    for (const char* key : {"qfs", "qf0", "qfsImg", "qf0Img", "qfzImg"})
        QTest::newRow(key) << key << "qfs_file_base";
    QTest::newRow("gf") << "gf" << "vexil_gf_file";
    QTest::newRow("gfImg") << "gfImg" << "vexil_gf_file";
    for (const char* key : {"lumora", "lumoraImg"})
        QTest::newRow(key) << key << "lumora_file_base";
    for (const char* key : {"lumoras", "lumorasImg"})
        QTest::newRow(key) << key << "lumoras_file_base";
}

void tst_CreateInstance::keysMakeTheirFileClass()
{
    QFETCH(QString, key);
    QFETCH(QString, className);
    std::shared_ptr<sliced_file_interface> file = CreateInstance::newSlicedFile(key.toStdString());
    QVERIFY(file);
    // The last branch stands for lumoras_file_base without comparing the name, so a new class in
    // the table needs a branch of its own above it.
    if (className == "qfs_file_base")
        QVERIFY(dynamic_cast<qfs_file_base*>(file.get()));
    else if (className == "vexil_gf_file")
        QVERIFY(dynamic_cast<vexil_gf_file*>(file.get()));
    else if (className == "lumora_file_base")
        QVERIFY(dynamic_cast<lumora_file_base*>(file.get()));
    else
        QVERIFY(dynamic_cast<lumoras_file_base*>(file.get()));
}

void tst_CreateInstance::meshFilesBySuffix()
{
    // Suffixes of mesh files match in any letter case, unlike the keys of slice files, where "GF"
    // finds nothing.
    QVERIFY(dynamic_cast<stl_file_base*>(CreateInstance::newModelFile("STL").get()));
    QVERIFY(dynamic_cast<obj_file_base*>(CreateInstance::newModelFile("obj").get()));
    QVERIFY(dynamic_cast<off_file_base*>(CreateInstance::newModelFile("Off").get()));
    QVERIFY(dynamic_cast<ply_file_base*>(CreateInstance::newModelFile("ply").get()));
    QVERIFY(!CreateInstance::newModelFile("3mf"));
    QVERIFY(!CreateInstance::newModelFile(""));
}

void tst_CreateInstance::unknownKeysGiveNothingSilently_data()
{
    QTest::addColumn<QString>("key");
    QTest::newRow("gf in capitals") << "GF";
    QTest::newRow("qfs image in capitals") << "QFSIMG";
    QTest::newRow("empty") << "";
    // A valid mesh suffix, but not a key for slice files; the two tables are kept apart.
    QTest::newRow("unknown") << "stl";
}

void tst_CreateInstance::unknownKeysGiveNothingSilently()
{
    QFETCH(QString, key);
    std::shared_ptr<sliced_file_interface> file;
    // Descriptor 1 is stdout. An unknown key must print nothing, whereas an unknown codec name
    // prints the registered names, as codecOfAnotherKindGivesNothing() expects.
    std::string out = captureOutput(1, [&] { file = CreateInstance::newSlicedFile(key.toStdString()); });
    QVERIFY(!file);
    QVERIFY(out.empty());
}

void tst_CreateInstance::keyMapsAreComplete()
{
    // Compares the whole map, so a key added, removed or pointed at another class fails here until
    // this list is changed with it.
    const std::map<std::string, std::string> keys = {
        {"qfs", "qfs_file_base"},         {"qf0", "qfs_file_base"},           {"qfsImg", "qfs_file_base"},
        {"qf0Img", "qfs_file_base"},      {"qfzImg", "qfs_file_base"},        {"lumora", "lumora_file_base"},
        {"lumoraImg", "lumora_file_base"}, {"lumoras", "lumoras_file_base"}, {"lumorasImg", "lumoras_file_base"},
        {"gf", "vexil_gf_file"},          {"gfImg", "vexil_gf_file"},
    };
    QVERIFY(gkeyname_classname_map == keys);
    const std::map<std::string, std::string> suffixes = {
        {"stl", "stl_file_base"}, {"obj", "obj_file_base"}, {"off", "off_file_base"}, {"ply", "ply_file_base"}};
    QVERIFY(gkeysuffix_modelfile_map == suffixes);
}

void tst_CreateInstance::codecsTakeTheDescription()
{
    // The name is in capitals to show that codec lookup ignores case. Width and line bytes differ
    // by one, 1439 and 1440, so mixing up the two fields would be noticed.
    auto layer = CreateInstance::newSlicedImage({1439, 7, 1440, "PROBELAYERCODEC"});
    QVERIFY(layer);
    QCOMPARE(layer->property.width, 1439);
    QCOMPARE(layer->property.height, 7);
    QCOMPARE(layer->property.line_bytes, 1440);
    QCOMPARE(layer->property.anti_count, 3); // the codec's own

    auto preview = CreateInstance::newPrevImage({224, 168, 448, "probepreviewcodec"});
    QVERIFY(preview);
    QCOMPARE(preview->property.width, 224);
    QCOMPARE(preview->property.line_bytes, 448);
    // Not part of the description either, so the 2 set by the probe's constructor must remain.
    QCOMPARE(preview->property.pixel_order, 2);
}

void tst_CreateInstance::codecOfAnotherKindGivesNothing()
{
    // The name is registered, but its class is of the other kind, so the result has to be null and
    // not a wrongly cast object.
    QVERIFY(!CreateInstance::newSlicedImage({1, 1, 4, "probepreviewcodec"}));
    QVERIFY(!CreateInstance::newPrevImage({1, 1, 4, "probelayercodec"}));
    std::shared_ptr<SlicedImage> image;
    std::string out = captureOutput(1, [&] { image = CreateInstance::newSlicedImage({1, 1, 4, "no_codec"}); });
    QVERIFY(!image);
    // The listing shows names as the registry stores them, in lower case and one to a line.
    QVERIFY(out.find("_create_function_map: probelayercodec\n") != std::string::npos);
}

void tst_CreateInstance::suffixLists()
{
    // The mesh suffixes come in alphabetical order, which is also the order of the keys in a
    // std::map.
    QCOMPARE(QString::fromStdString(CreateInstance::getSupportModelSuffixList()), QString("obj off ply stl"));
    // Compared as one string, so order, spacing and repeats all count: qfs, lumora and qfmb each
    // stand in it twice.
    QCOMPARE(QString::fromStdString(CreateInstance::getSupportSlicedSuffixList()),
             QString("qfc qfs lumora lumoras qfs lumora qf0 qfmo qfma qfms qfx qfmx qnsq dlp qfmb qn3 qn3m "
                     "qfmb dk2p qnx2"));
}

void tst_CreateInstance::defaultSoftwareRecord()
{
    const generate_softwareinfo info = getDefaultSoftwareInfo();
    char mark[32] = "KESTRANO_PLUGIN";
    // Compares all 32 bytes, where a string comparison would stop at the first zero and miss
    // leftovers behind it.
    QVERIFY(std::memcmp(info.mark, mark, sizeof mark) == 0); // 17 zero bytes behind the text
    QCOMPARE(info.byte_size, 164);
    QCOMPARE(QString(info.version), QString("2.2.15"));
    QCOMPARE(QString(info.os), QString("linux-x64"));
    QCOMPARE(QString(info.opengl), QString("3.3-CoreProfile"));
}

void tst_CreateInstance::softwareRecordText()
{
    generate_softwareinfo info = getDefaultSoftwareInfo();
    // Pins the exact text: four spaces of indent and the keys in alphabetical order, which is how
    // nlohmann::json keeps an object by default.
    QCOMPARE(QString::fromStdString(softinfo_to_jsonstr(info)),
             QString("{\n    \"mark\": \"KESTRANO_PLUGIN\",\n    \"opengl\": \"3.3-CoreProfile\",\n"
                     "    \"os\": \"linux-x64\",\n    \"version\": \"2.2.15\"\n}"));
    // A field filled to its last byte ends there.
    std::memset(info.version, 'v', sizeof info.version);
    auto parsed = nlohmann::json::parse(softinfo_to_jsonstr(info));
    // All 32 characters must come out although no zero byte ends them, so the length has to be
    // limited by the size of the field.
    QCOMPARE(parsed["version"].get<std::string>(), std::string(32, 'v'));
    // Shows that the full version field does not disturb the text of another one.
    QCOMPARE(parsed["os"].get<std::string>(), std::string("linux-x64"));
}

void tst_CreateInstance::modelRecordText_data()
{
    QTest::addColumn<int>("flag");
    QTest::addColumn<int>("enabled");
    // The record's flag and the JSON value differ: 0 is written as 2 and the nonzero flags here as
    // 1, so -5 gives 1 too.
    QTest::newRow("no supports") << 0 << 2;
    QTest::newRow("supports") << 1 << 1;
    QTest::newRow("any other flag") << -5 << 1;
}

void tst_CreateInstance::modelRecordText()
{
    QFETCH(int, flag);
    QFETCH(int, enabled);
    generate_slicedmodel_info model;
    // 0.1f has no exact binary form while 30.25 has, so the two values test both cases of turning
    // a float into text.
    const float low[3] = {-1.5f, 0.1f, 0};
    const float high[3] = {20, 30.25f, 40};
    // Copies the three floats as raw bytes, so each bound in the record must be an array of at
    // least three floats.
    std::memcpy(model.minbound, low, sizeof low);
    std::memcpy(model.maxbound, high, sizeof high);
    model.support_enabled = flag;
    model.support_density = 0.3f;
    const std::string text = modelinfo_to_jsonstr(model);
    auto parsed = nlohmann::json::parse(text);
    QCOMPARE(parsed["support_enabled"].get<int>(), enabled);
    // The expected value is the float widened to double, not 0.1; the two differ from about the
    // ninth decimal place.
    QCOMPARE(parsed["minbound"][1].get<double>(), double(0.1f));
    // The digits in the text are those of the widened value. Rounding to a short 0.1 would change
    // the output.
    QVERIFY(text.find("0.10000000149011612") != std::string::npos);
    QCOMPARE(parsed["maxbound"][1].get<double>(), 30.25);
    // Parsed objects are sorted by key, so this says that no key in the record comes before
    // "maxbound" in the alphabet.
    QCOMPARE(parsed.begin().key(), std::string("maxbound"));
}

QTEST_APPLESS_MAIN(tst_CreateInstance)
#include "tst_CreateInstance.moc"
