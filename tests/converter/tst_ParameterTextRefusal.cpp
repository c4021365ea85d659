/*
 * Runs whole conversions with one damaged parameter text at a time and expects each writer to
 * refuse it with a message naming the text and the member. validTexts builds four good texts, a
 * Case spoils one of them, and TextReader hands the result to ConversionPipeline in place of a
 * real input file. The pipeline's status, its error output and the files left in the directory are
 * then checked. A second test asks the writers directly for a layer codec with a machine text they
 * cannot read.
 */
#include <QtTest>

#include "converter/support/CapturedOutput.h"
#include "driver/ConversionPipeline.h"
#include "driver/CreateInstance.h"
#include "driver/LumoraMachines.h"
#include "driver/LumoraResins.h"
#include "driver/MachineLayersPara.h"
#include "driver/MachinePrintInfo.h"
#include "formats/sliced_file_interface.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <functional>

using nlohmann::json;

namespace {

// Written into the machine text and also returned by TextReader as its image size, so the two
// sources agree.
const int layerWidth = 64;
const int layerHeight = 40;

// The four parameter texts a reader hands on, as JSON to change; a machine
// text that is no JSON at all stands beside them.
struct Texts
{
    json machine;
    json sliced;
    json layers;
    json print;
    // Used instead of the machine member when not empty. It is needed because a json value cannot
    // hold text that fails to parse.
    std::string brokenMachine;
};

// The texts come from the records' own toJsonString, so they carry the members that the matching
// readers know. The layer record has no rows, in step with a reader that reports no layers.
Texts validTexts(const std::string& printer)
{
    // A copy, so the smaller resolution set below stays out of the shared table.
    MachineLcd row = LumoraMachineMap.at(printer);
    row.res_x = layerWidth;
    row.res_y = layerHeight;
    ResinPara resin;
    resin.property = BasicResinProperty;
    resin.slicepara = LumoraBasicResinMap.at(printer);
    MachineLayersPara layers;
    MachinePrintInfo print{100, 1.5f, 2.5f, "$"};
    return {json::parse(row.toJsonString()), json::parse(resin.toJsonString()), json::parse(layers.toJsonString()),
            json::parse(print.toJsonString()), std::string()};
}

// A reader of a job without layers that hands on the texts it is given; the
// machine text may be any text at all.
class TextReader : public sliced_file_interface
{
public:
    // Filled by the test before the run and handed out unchanged.
    std::string machine, sliced, layers, print;

    // Success needs an existing file, though nothing in it is looked at; that is why the test
    // writes a small in.job first. The set_ and write_ methods below just return 0, as the object
    // serves only as the reader.
    int open_file(const std::string& path, int) override { return std::ifstream(path).good() ? 1 : 0; }
    int set_filemem(std::shared_ptr<std::stringstream>, const std::string&, int) override { return 0; }
    generate_imageinfo get_layerimage_info(const std::string&) override { return {}; }
    generate_imageinfo get_previmage_info(const std::string&) override { return {}; }
    SlicedImageProperty get_slicedimage_property() const override { return {layerWidth, layerHeight, 64, 1, 0}; }
    std::string get_print_info() override { return print; }
    int read_file_header() override { return 1; }
    int read_preview_image() override { return 1; }
    int read_sliced_paras() override { return 1; }
    int read_layers_paras() override { return 1; }
    std::string get_machine_jsonstr() override { return machine; }
    std::string get_sliced_paras_jsonstr() override { return sliced; }
    std::string get_layers_paras_jsonstr() override { return layers; }
    generate_softwareinfo get_software_info() override { return {}; }
    generate_slicedmodel_info get_slicedmodel_info() override { return {}; }
    // Encodes a real preview, so that the valid case has an image to pass on. Null means that the
    // codec could not be made or that encoding failed.
    std::shared_ptr<PrevImage> get_preview_image_buffer(int order) override
    {
        std::shared_ptr<PrevImage> preview = CreateInstance::newPrevImage({224, 168, 448, "gfPrevImg"});
        if (!preview)
            return nullptr;
        // The property has to be filled before Encoder, which is given a pointer to it. The image
        // is 8 by 6 pixels with rows of 8 * 4 = 32 bytes.
        preview->property = {8, 6, 8 * 4, order};
        // 8 * 6 * 4 = 192 bytes, four for each pixel, all of the same value.
        std::vector<unsigned char> rgba(8 * 6 * 4, 200);
        if (!preview->Encoder(rgba.data(), &preview->property))
            return nullptr;
        return preview;
    }
    // No layer image is needed, since get_layers_count returns 0.
    std::shared_ptr<SlicedImage> get_layer_image_buffer(int) override { return nullptr; }
    int get_layers_count() const override { return 0; }
    int set_machine_resin_paras(const std::string&, const std::string&) override { return 0; }
    int set_preview_image_buffer(std::shared_ptr<PrevImage>) override { return 0; }
    int set_layers_paras(const std::string&) override { return 0; }
    int set_print_info(const std::string&) override { return 0; }
    int set_software_info(const generate_softwareinfo&) override { return 0; }
    int set_slicedmodel_info(const generate_slicedmodel_info&) override { return 0; }
    int write_file_header() override { return 0; }
    int write_preview_image() override { return 0; }
    int write_layers_paras() override { return 0; }
    int write_layer_image(std::shared_ptr<SlicedImage>, int) override { return 0; }
    int write_tails() override { return 0; }
    int close_file() override { return 1; }
};

using Damage = std::function<void(Texts&)>;

// One way to spoil the texts and the start of the message it must cause.
struct Case
{
    const char* name;
    Damage damage;
    const char* message; // empty: the conversion succeeds
};

// The first row spoils nothing and proves that the untouched texts convert; each other row damages
// a single text, so its message can only stem from that. Messages are given as beginnings and may
// stop before the library's own wording. Those with a json.exception number come from the JSON
// library, those ending in "does not fit the field" from the range check on numbers.
std::vector<Case> cases()
{
    // Several numbers would look harmless if cut or wrapped: 224.5 would become 224, 4294967464 is
    // 2^32 + 168 and would become 168, and a count of 4294967296 would become 0, which is right
    // for a job without layers. A count of -1 does fit its signed field, so it is read and then
    // refused by the limit on layers; hence "cannot be used" and not "cannot be read".
    return {
        {"valid texts", [](Texts&) {}, ""},
        {"machine text not JSON", [](Texts& t) { t.brokenMachine = t.machine.dump().substr(0, 40); },
         "the machine text cannot be read: [json.exception.parse_error.101] parse error"},
        {"resolution as text", [](Texts& t) { t.machine["res_x"] = "64"; },
         "the machine text cannot be read: [json.exception.type_error.302] member \"res_x\""},
        {"short colour", [](Texts& t) { t.machine["prev_back_color"] = json::array({0, 0}); },
         "the machine text cannot be read: [json.exception.out_of_range.401] member \"prev_back_color\""},
        {"preview width a fraction", [](Texts& t) { t.machine["prev_image_size"] = json::array({224.5, 168}); },
         "the machine text cannot be read: member \"prev_image_size.0\": 224.5 does not fit the field"},
        {"preview height beyond 32 bits",
         [](Texts& t) { t.machine["prev_image_size"] = json::array({224, 4294967464u}); },
         "the machine text cannot be read: member \"prev_image_size.1\": 4294967464 does not fit the field"},
        {"layer height as text", [](Texts& t) { t.sliced["slicepara"]["zthick"] = "thin"; },
         "the sliced-parameters text cannot be read: [json.exception.type_error.302] member \"slicepara.zthick\""},
        {"lift stage without speeds",
         [](Texts& t) { t.sliced["slice_extpara"]["multi_state_paras"]["bott_0"] = {{"height", 1}}; },
         "the sliced-parameters text cannot be read: [json.exception.out_of_range.403] member "
         "\"slice_extpara.multi_state_paras.bott_0.up_speed\""},
        {"bottom layers below zero", [](Texts& t) { t.sliced["slicepara"]["bott_layers"] = -3; },
         "the sliced-parameters text cannot be read: member \"slicepara.bott_layers\": -3 does not fit the field, a "
         "whole number from 0 to 4294967295"},
        {"layer row mistyped",
         [](Texts& t) { t.layers["paras"] = json::array({{{"layer_index", 0}, {"exposure_time", "x"}}}); },
         "the layer-parameters text cannot be read: [json.exception.type_error.302] member "
         "\"paras.0.exposure_time\""},
        {"count below zero", [](Texts& t) { t.layers["count"] = -1; },
         "the layer-parameters text cannot be used: its member \"count\" is -1, a file holds 0 to 16777216 layers"},
        {"count beyond 32 bits", [](Texts& t) { t.layers["count"] = 4294967296u; },
         "the layer-parameters text cannot be read: member \"count\": 4294967296 does not fit the field, a whole "
         "number from -2147483648 to 2147483647"},
        {"count a fraction", [](Texts& t) { t.layers["count"] = 0.5; },
         "the layer-parameters text cannot be read: member \"count\": 0.5 does not fit the field"},
        {"print time as text", [](Texts& t) { t.print["print_time"] = "1h"; },
         "the print-information text cannot be read: [json.exception.type_error.302] member \"print_time\""},
        {"volume unknown", [](Texts& t) { t.print["volume"] = nullptr; },
         "the print-information text cannot be read: [json.exception.type_error.302] member \"volume\""},
    };
}

} // namespace

// Both tests are driven by rows, so a failure names the writer and the damage.
class tst_ParameterTextRefusal : public QObject
{
    Q_OBJECT

private slots:
    void everyWriterRefusesUnreadableTexts_data();
    void everyWriterRefusesUnreadableTexts();
    void noLayerCodecForAnUnreadableMachineText_data();
    void noLayerCodecForAnUnreadableMachineText();
};

void tst_ParameterTextRefusal::everyWriterRefusesUnreadableTexts_data()
{
    QTest::addColumn<QString>("writer");
    QTest::addColumn<QString>("printer");
    // Holds the position in cases() and not the Case itself, because a test column needs a type
    // known to Qt's meta-type system. The list must therefore come out in the same order on each
    // call.
    QTest::addColumn<int>("row");
    // Each writer is paired with the printer whose table rows make its valid texts; qf0Img uses
    // another one than the rest.
    const char* const writers[][2] = {{"gf", "Kestrano Lumora Tovern"},
                                      {"qfsImg", "Kestrano Lumora Tovern"},
                                      {"qf0Img", "Kestrano Lumora Nebbet"},
                                      {"lumora", "Kestrano Lumora Tovern"},
                                      {"lumoras", "Kestrano Lumora Tovern"}};
    const std::vector<Case> all = cases();
    for (const auto& writer : writers) {
        // Five writers times fifteen cases give 75 rows.
        for (size_t i = 0; i < all.size(); ++i)
            QTest::newRow(qPrintable(QString("%1, %2").arg(writer[0], all[i].name)))
                << writer[0] << writer[1] << int(i);
    }
}

void tst_ParameterTextRefusal::everyWriterRefusesUnreadableTexts()
{
    QFETCH(QString, writer);
    QFETCH(QString, printer);
    QFETCH(int, row);
    // Copied by value, because the vector returned by cases() is gone at the end of this
    // statement.
    const Case damage = cases()[size_t(row)];
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString input = dir.filePath("in.job");
    QFile source(input);
    QVERIFY(source.open(QIODevice::WriteOnly));
    source.write("job");
    source.close();

    Texts texts = validTexts(printer.toStdString());
    // The damage has to be done before the texts are dumped below, since the reader keeps plain
    // strings.
    damage.damage(texts);
    auto reader = std::make_shared<TextReader>();
    reader->machine = texts.brokenMachine.empty() ? texts.machine.dump() : texts.brokenMachine;
    reader->sliced = texts.sliced.dump();
    reader->layers = texts.layers.dump();
    reader->print = texts.print.dump();

    ConversionFiles files;
    files.reader = reader;
    files.writer = CreateInstance::newSlicedFile(writer.toStdString());
    QVERIFY(files.writer);
    const QString target = dir.filePath("out.file");
    // Starts at a value other than 0, so that success can only be reported by the run itself.
    int status = -1;
    // Collects what is written to stream 2, standard error, while the conversion runs.
    const std::string err = captureOutput(2, [&] {
        status = ConversionPipeline(files, input.toStdString(), target.toStdString()).run();
    });

    const QString expected = damage.message;
    // The undamaged row must produce a file with content. Without it the refusals could have a
    // cause that has nothing to do with the damage.
    if (expected.isEmpty()) {
        QCOMPARE(status, 0);
        QVERIFY(QFileInfo(target).size() > 0);
        return;
    }
    QCOMPARE(status, int(ConverterFailed));
    // Only the beginning is compared: the pipeline's fixed words followed by the message of the
    // case. On failure the full output is printed.
    QVERIFY2(QString::fromStdString(err).startsWith("conversion failed: the output refused the print parameters: " +
                                                    expected),
             err.c_str());
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"in.job"}); // nothing written, nothing left
}

void tst_ParameterTextRefusal::noLayerCodecForAnUnreadableMachineText_data()
{
    QTest::addColumn<QString>("writer");
    QTest::addColumn<QString>("text");
    // The first text breaks off after a comma and does not parse. The second is valid JSON but
    // gives res_x as a string, so it fails only when the member is read.
    for (const char* writer : {"gf", "qfsImg", "qf0Img", "lumora", "lumoras"}) {
        QTest::newRow(qPrintable(QString("%1, not JSON").arg(writer))) << writer << R"({"res_x": 64,)";
        QTest::newRow(qPrintable(QString("%1, mistyped").arg(writer))) << writer << R"({"res_x": "64"})";
    }
}

// The layer size of a printer the writer cannot read would be its default
// printer's: no codec at all is named instead.
void tst_ParameterTextRefusal::noLayerCodecForAnUnreadableMachineText()
{
    QFETCH(QString, writer);
    QFETCH(QString, text);
    std::shared_ptr<sliced_file_interface> file = CreateInstance::newSlicedFile(writer.toStdString());
    QVERIFY(file);
    // Asked of a newly made writer, with no file opened and no parameters set; the machine text is
    // all it has to go by.
    const generate_imageinfo info = file->get_layerimage_info(text.toStdString());
    // An empty class name with a width of 0 stands for no codec, and newSlicedImage must answer it
    // with null rather than an image of some default size.
    QCOMPARE(QString::fromStdString(info.class_name), QString());
    QCOMPARE(info.width, 0);
    QVERIFY(!CreateInstance::newSlicedImage(info));
}

// Runs the tests without creating a Qt application object.
QTEST_APPLESS_MAIN(tst_ParameterTextRefusal)
#include "tst_ParameterTextRefusal.moc"
