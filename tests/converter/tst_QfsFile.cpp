/*
 * Tests qfs_file_base as writer and reader on files held in memory. Job describes a small print,
 * writeFile drives the writer through its setters and section writes and returns the bytes, and
 * readAll opens such bytes and reads the sections in order. The layout tests look at fixed offsets
 * in the bytes. The others read files back, damage single fields, or check values the writer works
 * out itself, such as volume, cost and print time. The version word decides which sections exist
 * and where the header starts, so most offsets depend on it.
 */
#include <QTest>

#include <cstring>

#include "driver/CreateInstance.h"
#include "driver/LumoraMachines.h"
#include "driver/MachineLayersPara.h"
#include "driver/MachinePrintInfo.h"
#include "driver/ResinPara.h"
#include "formats/qfsImg.h"
#include "formats/qfsPrevImg.h"
#include "formats/qfs_file_base.h"
#include "converter/support/WorkedPrintJob.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Copies the bytes out because an offset into a string need not be aligned for a direct read. The
// value is taken in the byte order of the machine running the test, and at + 4 must not pass the
// end of the string.
uint32_t u32At(const std::string& bytes, size_t at)
{
    uint32_t value;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

float f32At(const std::string& bytes, size_t at)
{
    float value;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

// Defaults give a version 2.0 file with two layers of 8 x 4 pixels, 5 and 12 of them lit. Tests
// change fields before writing; the JSON methods build their text anew at each call, so later
// changes are picked up.
struct Job
{
    uint32_t version = 1;
    int width = 8;
    int height = 4;
    int previewWidth = 3;
    int previewHeight = 2;
    std::string codec = "qfsImg";
    // One entry per layer, which also sets the layer count. An entry must not exceed the bytes of
    // a layer image, 32 here, because writeFile fills that many from the start.
    std::vector<int> litPerLayer = {5, 12};
    MachinePrintInfo print;
    ResinPara resin;
    std::string machineName = "Kestrano Lumora Tovern";

    Job()
    {
        resin.property.price = 30;
        resin.property.volume = 1000;
        resin.property.currency = "EUR";
        resin.slicepara.zthick = 0.05f;
        resin.slicepara.exposure_time = 2;
        resin.slicepara.bott_time = 20;
        resin.slicepara.bott_layers = 1;
        resin.slicepara.anti_count = 1;
        resin.slicepara.zup_height = 5;
        resin.slicepara.zup_speed = 3;
        resin.slicepara.zdown_speed = 3;
        resin.slice_extpara.multi_state_paras.bott_1 = {2, 1, 1};
        // Any value but 0 is stored as given. With 0 the writer asks the printer's estimator
        // instead.
        print.print_time = 77;
    }

    std::string machineJson() const
    {
        // Works on a copy of the row, so the table shared by the tests stays as it is. Fields not
        // set below keep the values of row 0, whatever machineName says.
        MachineLcd row = LumoraMachineMap.at(0);
        row.name = machineName;
        row.max_file_version = version;
        row.res_x = width;
        row.res_y = height;
        row.xy_pixel = 50;
        row.key_image_format = codec;
        return row.toJsonString();
    }

    std::string layersJson() const
    {
        // Gives just the number of layers and no per-layer values, so the writer has to derive
        // these from the resin settings.
        MachineLayersPara layers;
        layers.count = int(litPerLayer.size());
        return layers.toJsonString();
    }
};

// Writes a file in the driver's order and returns its bytes.
std::string writeFile(const Job& job, qfs_file_base& writer)
{
    auto memory = std::make_shared<std::stringstream>();
    // The last argument selects writing with 1 and reading with 0, as in readAll. The stream is
    // shared with the writer, which is why its bytes can still be fetched after close_file.
    writer.set_filemem(memory, "qfs", 1);
    auto preview = std::make_shared<qfsPrevImg>();
    // Raw preview pixels take 4 bytes each, so a row is 4 * width bytes. The final 1 is the pixel
    // order, and the codec stores 2 bytes per pixel.
    PrevImage::Property p{job.previewWidth, job.previewHeight, 4 * job.previewWidth, 1};
    Bytes raw(size_t(4 * job.previewWidth * job.previewHeight), 200);
    preview->Encoder(raw.data(), &p);
    preview->property = p;
    writer.set_preview_image_buffer(preview);
    writer.set_machine_resin_paras(job.machineJson(), job.resin.toJsonString());
    writer.set_layers_paras(job.layersJson());
    writer.set_print_info(job.print.toJsonString());
    writer.write_file_header();
    writer.write_preview_image();
    writer.write_layers_paras();
    const generate_imageinfo info = writer.get_layerimage_info(job.machineJson());
    for (size_t i = 0; i < job.litPerLayer.size(); ++i) {
        auto image = CreateInstance::newSlicedImage(info);
        // Each layer starts from a fresh property, since the encoder writes the lit count into it
        // and the writer takes the image together with that property.
        image->property = writer.get_slicedimage_property();
        Bytes layer(size_t(info.line_bytes * info.height), 0);
        // With a width of 8 the rows have no padding, so the number of bytes set equals the number
        // of lit pixels.
        std::fill_n(layer.begin(), job.litPerLayer[i], 255);
        image->Encoder(layer.data(), &image->property);
        writer.write_layer_image(image, int(i));
    }
    writer.write_tails();
    writer.close_file();
    return memory->str();
}

std::string writeFile(const Job& job)
{
    qfs_file_base writer;
    return writeFile(job, writer);
}

// Opens bytes as a reader and reads every section; the result of each read.
std::vector<int> readAll(qfs_file_base& reader, const std::string& bytes, const std::string& suffix = "qfs")
{
    reader.set_filemem(std::make_shared<std::stringstream>(bytes), suffix, 0);
    // A braced list evaluates its elements from left to right, so the reads run in this order. The
    // positions in the result (0 header, 1 preview, 2 slice settings, 3 layers) are what
    // refusesBadFiles uses as failingRead.
    return {reader.read_file_header(), reader.read_preview_image(), reader.read_sliced_paras(),
            reader.read_layers_paras()};
}

}  // namespace

class TestQfsFile : public QObject
{
    Q_OBJECT
private slots:
    void versionDigits_data();
    void versionDigits();
    void colourLevels_data();
    void colourLevels();
    void version20Layout();
    void version25Layout();
    void version24HasNoSoftwareOrModel();
    void sectionsPerVersion_data();
    void sectionsPerVersion();
    void roundTrip_data();
    void roundTrip();
    void costAndVolume();
    void givenTotalCostIsKept();
    void bottomLayersAndOverrides();
    void printTimeFromRow_data();
    void printTimeFromRow();
    void oldVersionsTakeRowBySuffix();
    void refusesBadFiles_data();
    void refusesBadFiles();
    void refusesMismatchedLayer();
    void unknownVersionWritesNothing();
};

void TestQfsFile::versionDigits_data()
{
    QTest::addColumn<uint>("word");
    QTest::addColumn<QString>("digits");
    // The two low bytes supply one digit each, so 0x0205 is "25". Everything up to 0x0201 in this
    // table reads as "20", the two smallest words included.
    QTest::newRow("0") << 0u << "20";
    QTest::newRow("1") << 1u << "20";
    QTest::newRow("0x0100") << 0x0100u << "20";
    QTest::newRow("0x0101") << 0x0101u << "20";
    QTest::newRow("0x0200") << 0x0200u << "20";
    QTest::newRow("0x0201") << 0x0201u << "20";
    QTest::newRow("0x0202") << 0x0202u << "22";
    QTest::newRow("0x0203") << 0x0203u << "23";
    QTest::newRow("0x0205") << 0x0205u << "25";
    QTest::newRow("upper bytes ignored") << 0xAB0204u << "24";
}

void TestQfsFile::versionDigits()
{
    QFETCH(uint, word);
    QFETCH(QString, digits);
    QCOMPARE(QString::fromStdString(qfs_file_base::versionDigits(word)), digits);
}

void TestQfsFile::colourLevels_data()
{
    QTest::addColumn<uint>("anti");
    QTest::addColumn<int>("gray");
    QTest::addColumn<Bytes>("levels");
    auto tail = [](Bytes head) {
        head.resize(16, 255);
        return head;
    };
    QTest::newRow("1 level") << 1u << 0 << Bytes(16, 255);
    QTest::newRow("0 counts as 1") << 0u << 0 << Bytes(16, 255);
    // The levels split 256 evenly and each entry is the top of its step: 64 * n - 1 gives 63, 127,
    // 191 and 255. Places after the last level are filled with 255 up to 16.
    QTest::newRow("4 levels") << 4u << 0 << tail({63, 127, 191, 255});
    QTest::newRow("8 levels") << 8u << 0 << tail({31, 63, 95, 127, 159, 191, 223, 255});
    QTest::newRow("16 levels") << 16u << 0
                               << Bytes{15, 31, 47, 63, 79, 95, 111, 127, 143, 159, 175, 191, 207, 223, 239, 255};
    // A known boost raises the lower levels and spaces them 53 apart. A value the boost table
    // lacks changes nothing, as the next row shows.
    QTest::newRow("4 levels boosted") << 4u << 2 << tail({95, 148, 201, 254});
    QTest::newRow("boost outside the table") << 4u << 9 << tail({63, 127, 191, 255});
}

void TestQfsFile::colourLevels()
{
    QFETCH(uint, anti);
    QFETCH(int, gray);
    QFETCH(Bytes, levels);
    uint32_t count = anti;
    QCOMPARE(qfs_file_base::colourLevels(count, gray), levels);
    // The count is passed by reference, and 0 comes back as at least 1, so a caller can go on
    // using it as a number of levels.
    QVERIFY(count >= 1);
}

void TestQfsFile::version20Layout()
{
    Job job;
    const std::string bytes = writeFile(job);
    QCOMPARE(bytes.substr(0, 12), std::string("KESTRANO\0\0\0\0", 12));
    QCOMPARE(u32At(bytes, 12), 1u);
    // The file starts with a 12-byte mark, the version and this number of sections, followed by
    // one offset per slot from byte 20 on. A slot whose section the version lacks holds 0, like
    // those at 24, 32 and 40.
    QCOMPARE(u32At(bytes, 16), 4u);
    QCOMPARE(u32At(bytes, 20), 48u);
    QCOMPARE(u32At(bytes, 24), 0u);
    QCOMPARE(u32At(bytes, 28), 144u);
    QCOMPARE(u32At(bytes, 32), 0u);
    // A 28-byte head and 2 bytes for each of the 3 x 2 pixels make 40.
    const uint32_t preview = 28 + 2 * 3 * 2;
    QCOMPARE(u32At(bytes, 36), 144 + preview);
    QCOMPARE(u32At(bytes, 40), 0u);
    // The layer section has a 20-byte head and 32 bytes per layer, 84 in all, so the images start
    // at 144 + 40 + 84 = 268.
    QCOMPARE(u32At(bytes, 44), 144 + preview + 20 + 2 * 32);
    QCOMPARE(bytes.substr(48, 12), std::string("HEADER\0\0\0\0\0\0", 12));
    // Section lengths are not counted alike. The header's 80 leaves out its 16 bytes of name and
    // length (48 + 96 = 144), and so does the layer section's 68 of 84. The preview's 40 covers
    // the whole section.
    QCOMPARE(u32At(bytes, 48 + 12), 80u);
    QCOMPARE(bytes.substr(48 + 76, 4), std::string("EUR\0", 4));
    QCOMPARE(u32At(bytes, 144 + 12), preview);
    QCOMPARE(u32At(bytes, 144 + 20), 120u);
    QCOMPARE(u32At(bytes, 144 + preview + 12), 4 + 2 * 32u);
}

void TestQfsFile::version25Layout()
{
    Job job;
    job.version = 0x0205;
    const std::string bytes = writeFile(job);
    QCOMPARE(u32At(bytes, 12), 0x0205u);
    QCOMPARE(u32At(bytes, 16), 9u);
    // Nine slots of 4 bytes from byte 20 on end at 56, where the header section starts. In version
    // 2.0 seven slots end at 48.
    QCOMPARE(u32At(bytes, 20), 56u);
    QCOMPARE(u32At(bytes, 56 + 12), 92u);
    // Slots: header, software, preview, colour table, layers, extra, machine,
    // layer images, model; each section starts where the previous ends.
    const uint32_t prev = 56 + 108, coltab = prev + 40, layers = coltab + 28;
    // The order in the file is not the order of the slots: software and model come after the
    // machine section and before the images. In numbers: preview 164, colour table 204, layers
    // 232, extra 316, machine 388, software 544, model 708, images 756.
    const uint32_t extra = layers + 20 + 64, machine = extra + 72, software = machine + 156;
    const uint32_t model = software + 164, images = model + 48;
    QCOMPARE(u32At(bytes, 24), software);
    QCOMPARE(u32At(bytes, 28), prev);
    QCOMPARE(u32At(bytes, 32), coltab);
    QCOMPARE(u32At(bytes, 36), layers);
    QCOMPARE(u32At(bytes, 40), extra);
    QCOMPARE(u32At(bytes, 44), machine);
    QCOMPARE(u32At(bytes, 48), images);
    QCOMPARE(u32At(bytes, 52), model);
    QCOMPARE(bytes.substr(software, 16), std::string("KESTRANO_PLUGIN\0", 16));
    QCOMPARE(u32At(bytes, software + 32), 164u);
    QCOMPARE(bytes.substr(model, 12), std::string("MODEL\0\0\0\0\0\0\0", 12));
    // The colour table has no name. Two words, the second being the number of entries, come before
    // 16 level bytes and 4 zero bytes, which makes 28.
    QCOMPARE(u32At(bytes, coltab), 0u);
    QCOMPARE(u32At(bytes, coltab + 4), 16u);
    QCOMPARE(bytes.substr(coltab + 24, 4), std::string(4, '\0'));
    QCOMPARE(u32At(bytes, extra + 12), 72u);
    QCOMPARE(u32At(bytes, extra + 16), 2u);
    // A count of 2 at 16 comes before two bottom stages of 12 bytes each, so bott_1 starts at 20 +
    // 12. The count of the normal stages follows at 44, and their 24 bytes end the section at 72.
    QCOMPARE(f32At(bytes, extra + 20 + 12), 2.0f);  // bott_1 height
    QCOMPARE(u32At(bytes, extra + 44), 2u);
    QCOMPARE(u32At(bytes, machine + 12), 156u);
    QCOMPARE(bytes.substr(machine + 112, 7), std::string("qfsImg\0", 7));
    // The fraction is cut and not rounded: 0.28125 * 255 is 71.7.
    QCOMPARE(int(uint8_t(bytes[machine + 153])), 71);  // 0.28125 * 255
    // Both layers encode to 2 bytes, a lit run and a dark one (5 + 27 and 12 + 20 pixels), so the
    // file ends at 760.
    QCOMPARE(bytes.size(), size_t(images + 2 + 2));
}

void TestQfsFile::version24HasNoSoftwareOrModel()
{
    Job job;
    job.version = 0x0204;
    const std::string bytes = writeFile(job);
    QCOMPARE(u32At(bytes, 16), 8u);
    const uint32_t machine = u32At(bytes, 44);
    // Without a model section the images follow the machine section directly. The empty software
    // slot still takes its place at 24, so the slots behind it do not move.
    QCOMPARE(u32At(bytes, 48), machine + 156);
    QCOMPARE(u32At(bytes, 24), 0u);
    QCOMPARE(u32At(bytes, 52 + 12), 84u);
}

void TestQfsFile::sectionsPerVersion_data()
{
    QTest::addColumn<uint>("version");
    QTest::addColumn<uint>("areas");
    QTest::addColumn<uint>("headerLength");
    QTest::newRow("2.0 from 0x0100") << 0x0100u << 4u << 80u;
    QTest::newRow("2.3") << 0x0203u << 5u << 80u;
    QTest::newRow("2.4") << 0x0204u << 8u << 84u;
    QTest::newRow("2.5") << 0x0205u << 9u << 92u;
}

void TestQfsFile::sectionsPerVersion()
{
    QFETCH(uint, version);
    QFETCH(uint, areas);
    QFETCH(uint, headerLength);
    Job job;
    job.version = version;
    const std::string bytes = writeFile(job);
    QCOMPARE(u32At(bytes, 16), areas);
    // The header's position is read from the first slot, because the slot table in front of it
    // grows with the version.
    QCOMPARE(u32At(bytes, u32At(bytes, 20) + 12), headerLength);
}

void TestQfsFile::roundTrip_data()
{
    QTest::addColumn<uint>("version");
    QTest::addColumn<QString>("codec");
    QTest::newRow("2.0") << 1u << "qfsImg";
    QTest::newRow("2.3") << 0x0203u << "qfsImg";
    QTest::newRow("2.4 qfz") << 0x0204u << "qfzImg";
    QTest::newRow("2.5 qf0") << 0x0205u << "qf0Img";
}

void TestQfsFile::roundTrip()
{
    QFETCH(uint, version);
    QFETCH(QString, codec);
    Job job;
    job.version = version;
    job.codec = codec.toStdString();
    // Set for all versions, although the older ones have no place for these values. The checks
    // below expect them back from 2.4 on and 0 before that.
    job.resin.slice_extpara.multi_state_used = 1;
    job.resin.slice_extpara.transition_layercount = 3;
    const std::string bytes = writeFile(job);

    qfs_file_base reader;
    QCOMPARE(readAll(reader, bytes), (std::vector<int>{1, 1, 1, 1}));
    MachineLcd machine;
    QCOMPARE(machine.fromJsonString(reader.get_machine_jsonstr()).first, 0);
    QCOMPARE(machine.res_x, job.width);
    QCOMPARE(machine.res_y, job.height);
    ResinPara resin;
    QCOMPARE(resin.fromJsonString(reader.get_sliced_paras_jsonstr()).first, 0);
    QCOMPARE(resin.slicepara.exposure_time, 2.0f);
    QCOMPARE(resin.slicepara.bott_layers, 1u);
    const bool staged = version >= 0x0204;
    QCOMPARE(resin.slice_extpara.multi_state_used, staged ? 1 : 0);
    QCOMPARE(resin.slice_extpara.transition_layercount, staged ? 3 : 0);
    QCOMPARE(resin.slice_extpara.multi_state_paras.bott_1.height, staged ? 2.0f : 0.0f);
    MachinePrintInfo print;
    QCOMPARE(print.fromJsonString(reader.get_print_info()).first, 0);
    QCOMPARE(print.print_time, 77u);
    QCOMPARE(print.currency, std::string("EUR"));
    MachineLayersPara layers;
    QCOMPARE(layers.fromJsonString(reader.get_layers_paras_jsonstr()).first, 0);
    QCOMPARE(layers.count, 2);
    // The job gave just a count of 2. The writer created the entries, with the layer thickness of
    // 0.05 as their height.
    QCOMPARE(layers.paras.size(), size_t(2));
    QCOMPARE(layers.paras[1].layer_minheight, 0.05f);

    auto preview = reader.get_preview_image_buffer(1);
    QCOMPARE(preview->property.width, 3);
    QCOMPARE(preview->property.line_bytes, 8);
    // 3 x 2 pixels of 2 bytes, stored without row padding.
    QCOMPARE(preview->encoded.size(), size_t(12));

    QCOMPARE(reader.get_layers_count(), 2);
    // An index outside 0 to count - 1 gives null and not an error.
    QVERIFY(!reader.get_layer_image_buffer(2));
    QVERIFY(!reader.get_layer_image_buffer(-1));
    for (int i = 0; i < 2; ++i) {
        auto image = reader.get_layer_image_buffer(i);
        QVERIFY(image);
        QCOMPARE(image->property.width, job.width);
        // Filled with 9 so that a pixel the decoder missed cannot be counted as lit.
        Bytes raw(image->rawBufferSize(), 9);
        image->Decoder(raw.data(), &image->property);
        QCOMPARE(std::count(raw.begin(), raw.end(), 255), long(job.litPerLayer[size_t(i)]));
    }
}

void TestQfsFile::costAndVolume()
{
    Job job;
    // Clears volume and cost, which makes the writer compute both.
    job.print = MachinePrintInfo();
    qfs_file_base writer;
    const std::string bytes = writeFile(job, writer);
    // Pixel size 50 um, thickness 0.05 mm, 17 lit pixels.
    const float volume = float(0.001 * (0.05 * 0.05 * 0.05f * 17));
    // The lit pixels of both layers (5 + 12) times the volume of one, 0.05 cubed, make 0.002125
    // cubic mm. The factor 0.001 turns that into ml, the unit in which the resin's price of 30 per
    // 1000 is charged.
    QCOMPARE(f32At(bytes, 48 + 52), volume);
    QCOMPARE(f32At(bytes, 48 + 72), (30.0f / 1000.0f) * volume);
}

void TestQfsFile::givenTotalCostIsKept()
{
    Job job;
    job.print.cost = 4.5f;
    // Cost and volume are decided separately: a given cost stays 4.5 while the missing volume is
    // computed, and a given volume of 12 does not lead to a new cost.
    job.print.volume = 0;
    const std::string computed = writeFile(job);
    QCOMPARE(f32At(computed, 48 + 72), 4.5f);
    job.print.volume = 12;
    const std::string given = writeFile(job);
    QCOMPARE(f32At(given, 48 + 52), 12.0f);
    QCOMPARE(f32At(given, 48 + 72), 4.5f);
}

void TestQfsFile::bottomLayersAndOverrides()
{
    Job job;
    job.resin.slicepara.bott_layers = 3;
    job.litPerLayer = {1, 1, 1, 1, 1};
    qfs_file_base writer;
    auto memory = std::make_shared<std::stringstream>();
    writer.set_filemem(memory, "qfs", 1);
    writer.set_preview_image_buffer(std::make_shared<qfsPrevImg>());
    writer.set_machine_resin_paras(job.machineJson(), job.resin.toJsonString());
    MachineLayersPara layers;
    layers.count = 5;
    // The first field is the layer an entry applies to and the fourth its exposure time. With 5
    // layers the valid numbers are 0 to 4, so the entries for 5 and -1 must be ignored.
    layers.paras = {{4, 1, 1, 9, 0.1f, 0}, {5, 1, 1, 7, 0.1f, 0}, {-1, 1, 1, 7, 0.1f, 0}};
    writer.set_layers_paras(layers.toJsonString());
    writer.write_file_header();
    writer.write_layers_paras();
    writer.close_file();
    const std::string bytes = memory->str();
    const uint32_t table = u32At(bytes, 36) + 20;
    for (int i = 0; i < 5; ++i) {
        // Layers 0 to 2 are bottom layers with 20 s, layer 3 has the normal 2 s, and layer 4 takes
        // the 9 s of its own entry.
        const float expected = i < 3 ? 20.0f : (i == 4 ? 9.0f : 2.0f);
        QCOMPARE(f32At(bytes, table + 32 * i + 16), expected);
    }
    // The header stores the number of bottom layers as a float.
    QCOMPARE(f32At(bytes, 48 + 36), 3.0f);
}

void TestQfsFile::printTimeFromRow_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("staged");
    for (int row = 0; row < LumoraMachineMap.size(); ++row) {
        const QByteArray name = QByteArray::fromStdString(LumoraMachineMap.at(row).name);
        QTest::newRow(name) << row << false;
        if (WorkedPrintJob::stagesMatter(row))
            QTest::newRow(name + " staged") << row << true;
    }
}

// The worked job written without a print time: the printer's estimator
// fills it in.
void TestQfsFile::printTimeFromRow()
{
    QFETCH(int, row);
    QFETCH(bool, staged);
    const CalcTimePara worked = WorkedPrintJob::parameters(staged);
    Job job;
    job.print.print_time = 0;
    job.machineName = LumoraMachineMap.at(row).name;
    // The estimator needs the right number of layers and not their content, so 3 lit pixels each
    // will do.
    job.litPerLayer.assign(worked.layer_count, 3);
    MachineSlicePara& slice = job.resin.slicepara;
    slice.bott_layers = int32_t(worked.bott_layers);
    slice.bott_time = worked.bott_time;
    slice.exposure_time = worked.exposure_time;
    slice.off_time = worked.off_time;
    slice.zthick = worked.layer_thickness;
    slice.zup_height = worked.zup_height;
    slice.zup_speed = worked.zup_speed;
    slice.zdown_speed = worked.zdown_speed;
    MachineSliceExternPara& ext = job.resin.slice_extpara;
    ext.multi_state_used = worked.multi_state_used;
    ext.transition_layercount = worked.transition_layercount;
    ext.multi_state_paras.bott_0 = {worked.bott_0_height, worked.bott_0_up_speed, worked.bott_0_down_speed};
    ext.multi_state_paras.bott_1 = {worked.bott_1_height, worked.bott_1_up_speed, worked.bott_1_down_speed};
    ext.multi_state_paras.normal_0 = {worked.normal_0_height, worked.normal_0_up_speed, worked.normal_0_down_speed};
    ext.multi_state_paras.normal_1 = {worked.normal_1_height, worked.normal_1_up_speed, worked.normal_1_down_speed};
    // The file is version 2.0, which does not store the stages, yet the staged times must come out
    // right: the estimator works on the settings handed to the writer, not on what the file keeps.
    // The header holds the time as whole seconds at 84.
    QCOMPARE(int64_t(u32At(writeFile(job), 48 + 84)), WorkedPrintJob::seconds(row, staged));

    // A printer the table lacks has no estimator: the time stays 0.
    job.machineName = "a printer no table holds";
    QCOMPARE(u32At(writeFile(job), 48 + 84), 0u);
}

void TestQfsFile::oldVersionsTakeRowBySuffix()
{
    Job job;
    job.version = 0x0203;
    job.codec = "qf0Img";
    const std::string bytes = writeFile(job);
    qfs_file_base lower;
    // Version 2.3 does not carry the printer, so the reader picks the table row by the file
    // suffix. The row also names the layer codec, which is why the job was written with qf0Img.
    readAll(lower, bytes, "qf0");
    MachineLcd machine;
    QCOMPARE(machine.fromJsonString(lower.get_machine_jsonstr()).first, 0);
    QCOMPARE(machine.key_image_format, std::string("qf0Img"));
    QCOMPARE(machine.name, std::string("Kestrano Lumora Halvet"));
    // The layer size is the file's, not the row's.
    QCOMPARE(machine.res_x, job.width);
    QVERIFY(lower.get_layer_image_buffer(0));

    qfs_file_base upper;
    // The suffix is compared with case. "QF0" matches no row, and the reader falls back to row 0.
    readAll(upper, bytes, "QF0");
    QCOMPARE(machine.fromJsonString(upper.get_machine_jsonstr()).first, 0);
    QCOMPARE(machine.name, LumoraMachineMap.at(0).name);
}

void TestQfsFile::refusesBadFiles_data()
{
    QTest::addColumn<int>("offset");
    QTest::addColumn<uint>("value");
    QTest::addColumn<int>("failingRead");
    Job job;
    job.version = 0x0205;
    const std::string bytes = writeFile(job);
    // Offsets are taken from a good file. The test body writes the same Job again and must get the
    // same layout, so a change to the job here has to be made there too.
    const int layers = int(u32At(bytes, 36)), machine = int(u32At(bytes, 44));
    const int prev = int(u32At(bytes, 28));
    // 0x0202 has digits of its own, "22", but no layout belongs to them, so reading the header
    // already fails.
    QTest::newRow("unknown version") << 12 << 0x0202u << 0;
    QTest::newRow("huge layer size") << 56 + 60 << 100000u << 0;
    QTest::newRow("too many levels") << 56 + 56 << 1000u << 0;
    QTest::newRow("preview larger than file") << prev + 16 << 60000u << 1;
    // Overwrites the first four letters of the codec name, which leaves a name no codec has.
    QTest::newRow("unknown layer codec") << machine + 112 << 0x7a7a7a7au << 2;
    // A million entries of 32 bytes would need 32 MB from a file of 760 bytes. The count has to be
    // held against the file size before it is used.
    QTest::newRow("layer count larger than file") << layers + 16 << 1000000u << 3;
    QTest::newRow("layer image beyond file") << layers + 20 + 4 << 1000000u << 3;
}

void TestQfsFile::refusesBadFiles()
{
    QFETCH(int, offset);
    QFETCH(uint, value);
    QFETCH(int, failingRead);
    Job job;
    job.version = 0x0205;
    std::string bytes = writeFile(job);
    const uint32_t stored = value;
    bytes.replace(size_t(offset), 4, reinterpret_cast<const char*>(&stored), 4);
    qfs_file_base reader;
    const std::vector<int> results = readAll(reader, bytes);
    QCOMPARE(results[size_t(failingRead)], 0);
    // After a refused header the reader must report no layers, so a caller looping over the count
    // does nothing.
    if (failingRead == 0)
        QCOMPARE(reader.get_layers_count(), 0);
}

void TestQfsFile::refusesMismatchedLayer()
{
    Job job;
    qfs_file_base writer;
    auto memory = std::make_shared<std::stringstream>();
    writer.set_filemem(memory, "qfs", 1);
    writer.set_preview_image_buffer(std::make_shared<qfsPrevImg>());
    writer.set_machine_resin_paras(job.machineJson(), job.resin.toJsonString());
    writer.set_layers_paras(job.layersJson());
    auto image = std::make_shared<qfsImg>();
    // One pixel wider than the printer in the job (9 against 8). The writer returns 0 for the
    // layer, and close_file returns 0 as well, so the caller learns at the end that the file is no
    // good.
    image->property.width = job.width + 1;
    image->property.height = job.height;
    QCOMPARE(writer.write_layer_image(image, 0), 0);
    QCOMPARE(writer.close_file(), 0);
}

void TestQfsFile::unknownVersionWritesNothing()
{
    Job job;
    job.version = 0x0206;
    qfs_file_base writer;
    auto memory = std::make_shared<std::stringstream>();
    writer.set_filemem(memory, "qfs", 1);
    // The version arrives with the printer's JSON, so this is the first call that can refuse it.
    // The later calls must fail too and leave the stream empty, without even the file mark.
    QCOMPARE(writer.set_machine_resin_paras(job.machineJson(), job.resin.toJsonString()), 0);
    QCOMPARE(writer.write_file_header(), 0);
    QCOMPARE(writer.close_file(), 0);
    QVERIFY(memory->str().empty());
}

QTEST_APPLESS_MAIN(TestQfsFile)
#include "tst_QfsFile.moc"
