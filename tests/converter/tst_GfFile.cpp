/*
 * Checks the gf reader and writer on files built in memory. writeGf turns a GfJob into the bytes
 * of a file; the tests then look at fixed offsets in them, read them back, or damage a field and
 * see which read refuses it. convert runs a whole conversion from one reader to one writer, which
 * lets the tests send a file through the qfs format and back. Readers and writers are called in a
 * set order, which readAll, writeGf and convert keep in one place.
 */
#include <QTest>

#include <cstring>

#include "driver/CreateInstance.h"
#include "driver/LumoraMachines.h"
#include "driver/MachineLayersPara.h"
#include "driver/MachinePrintInfo.h"
#include "driver/ResinPara.h"
#include "formats/gfImg.h"
#include "formats/gfPrevImg.h"
#include "formats/qfs_file_base.h"
#include "formats/vexil_gf_file.h"
#include "converter/support/WorkedPrintJob.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Copies the bytes rather than casting the pointer, because fields may lie at unaligned offsets:
// the layer table of the default job starts at 282. The caller must leave room for a whole T.
template <typename T>
T valueAt(const std::string& bytes, size_t offset)
{
    T value;
    std::memcpy(&value, bytes.data() + offset, sizeof(T));
    return value;
}

template <typename T>
void putValue(std::string& bytes, size_t offset, T value)
{
    std::memcpy(&bytes[offset], &value, sizeof(T));
}

// The inputs of one test file. The defaults give layers of 8 x 2 pixels and a preview of 2 x 2,
// small enough to work out offsets by hand; a test changes just the fields it is about.
struct GfJob
{
    int width = 8;
    int height = 2;
    std::string machineName = "Kestrano Lumora Tovern";
    // Where each layer starts, in mm; the number of entries is the number of layers.
    std::vector<float> bottoms = {0.0f, 0.05f};
    bool staged = false;
    MachinePrintInfo print;
    int previewWidth = 2;
    int previewHeight = 2;
    MachineSlicePara slice = defaultSlice();

    static MachineSlicePara defaultSlice()
    {
        MachineSlicePara slice;
        slice.zthick = 0.05f;
        slice.exposure_time = 2;
        slice.bott_time = 20;
        slice.bott_layers = 1;
        slice.anti_count = 1;
        slice.zup_height = 5;
        slice.zup_speed = 3;
        slice.zdown_speed = 3;
        slice.off_time = 1;
        return slice;
    }
};

// A gf file written the way the converter writes one.
std::string writeGf(const GfJob& job)
{
    vexil_gf_file writer;
    auto memory = std::make_shared<std::stringstream>();
    writer.set_filemem(memory, "gf", 1);
    auto preview = std::make_shared<gfPrevImg>();
    preview->property = {job.previewWidth, job.previewHeight, 4 * job.previewWidth, 1};
    Bytes rawPreview(size_t(4 * job.previewWidth * job.previewHeight), 90);
    preview->Encoder(rawPreview.data(), &preview->property);
    writer.set_preview_image_buffer(preview);

    // A copy of the printer listed under 0 supplies the values the job does not set; the small
    // resolution sets the size of the layers.
    MachineLcd row = LumoraMachineMap.at(0);
    row.name = job.machineName;
    row.res_x = job.width;
    row.res_y = job.height;
    ResinPara resin;
    resin.slicepara = job.slice;
    if (job.staged) {
        // Four stages of height, up speed and down speed: two for the bottom layers, then two for
        // the normal ones.
        resin.slice_extpara.multi_state_used = 1;
        resin.slice_extpara.multi_state_paras = {{1, 1, 2}, {4, 3, 4}, {1.5f, 1, 2}, {3.5f, 3, 4}};
    }
    writer.set_machine_resin_paras(row.toJsonString(), resin.toJsonString());
    MachineLayersPara layers;
    layers.count = int(job.bottoms.size());
    for (size_t i = 0; i < job.bottoms.size(); ++i)
        layers.paras.push_back({int(i), 5, 3, 2, 0.05f, job.bottoms[i]});
    writer.set_layers_paras(layers.toJsonString());
    writer.set_print_info(job.print.toJsonString());
    writer.write_file_header();
    writer.write_preview_image();
    writer.write_layers_paras();
    for (size_t i = 0; i < job.bottoms.size(); ++i) {
        auto image = std::make_shared<gfImg>();
        image->property = writer.get_slicedimage_property();
        Bytes raw(size_t(image->property.line_bytes * image->property.height), 0);
        // Layer i gets i + 3 lit pixels, so 3 and 4 in the default job, which lets a test tell the
        // layers apart by their count. The minimum stops the fill at the end of the buffer, 16
        // pixels by default, when there are many layers.
        std::fill_n(raw.begin(), std::min(raw.size(), i + 3), 255);
        image->Encoder(raw.data(), &image->property);
        writer.write_layer_image(image, int(i));
    }
    writer.write_tails();
    writer.close_file();
    // The stream is shared with the writer, so its bytes are still at hand once the file is
    // closed.
    return memory->str();
}

// Gives the result of each read step, 0 for a refusal, at the index of the step. The braces make
// the calls run from left to right, as the steps need, and a refusal does not stop the ones after
// it.
std::vector<int> readAll(sliced_file_interface& reader, const std::string& bytes, const std::string& suffix)
{
    reader.set_filemem(std::make_shared<std::stringstream>(bytes), suffix, 0);
    return {reader.read_file_header(), reader.read_preview_image(), reader.read_sliced_paras(),
            reader.read_layers_paras()};
}

// One conversion in the order the converter's driver uses; empty on a
// failed read.
std::string convert(sliced_file_interface& reader, const std::string& input, const std::string& inSuffix,
                    sliced_file_interface& writer, const std::string& outSuffix)
{
    auto output = std::make_shared<std::stringstream>();
    writer.set_filemem(output, outSuffix, 1);
    for (int result : readAll(reader, input, inSuffix))
        if (result == 0)
            return std::string();
    // Taken before the layers are asked for, as producing these texts is where a reader picks its
    // layer codec.
    const std::string machine = reader.get_machine_jsonstr();
    const std::string sliced = reader.get_sliced_paras_jsonstr();
    const std::string print = reader.get_print_info();
    const std::string layers = reader.get_layers_paras_jsonstr();
    auto source = reader.get_preview_image_buffer(1);
    // The raw pixels between the two codecs have four bytes each, so this replaces the source's
    // own line length: a gf preview 2 pixels wide has lines of 6 bytes, here 8.
    PrevImage::Property prop{source->property.width, source->property.height, 4 * source->property.width, 1};
    Bytes rawPreview(size_t(prop.line_bytes * prop.height), 0);
    source->Decoder(rawPreview.data(), &prop);
    auto target = CreateInstance::newPrevImage(writer.get_previmage_info(machine));
    target->property = prop;
    target->Encoder(rawPreview.data(), &target->property);
    writer.set_preview_image_buffer(target);
    writer.set_machine_resin_paras(machine, sliced);
    writer.set_layers_paras(layers);
    writer.set_print_info(print);
    writer.write_file_header();
    writer.write_preview_image();
    writer.write_layers_paras();
    const generate_imageinfo info = writer.get_layerimage_info(machine);
    for (int i = 0; i < reader.get_layers_count(); ++i) {
        auto layer = reader.get_layer_image_buffer(i);
        Bytes raw(layer->rawBufferSize(), 0);
        layer->Decoder(raw.data(), &layer->property);
        auto encoded = CreateInstance::newSlicedImage(info);
        // Size and line length come from the writer while the pixels were laid out by the reader's
        // property, so the two must agree for rows to stay in place.
        encoded->property = writer.get_slicedimage_property();
        encoded->Encoder(raw.data(), &encoded->property);
        writer.write_layer_image(encoded, i);
    }
    writer.write_tails();
    // A failed close gives the same empty string as a failed read, so callers need one check.
    return writer.close_file() ? output->str() : std::string();
}

// Layer tops as the main program stores them: accumulated in double, kept as
// float; the thickness changes after the given layer.
std::vector<float> mainProgramTops(int count, int thickerAfter = -1)
{
    std::vector<float> tops;
    double z = 0;
    for (int i = 0; i < count; ++i) {
        // The second condition keeps -1 from making every layer thick. With 99, layers 0 to 99 are
        // 0.05 mm and end at 5.0; layer 100 ends at 5.1.
        z += i > thickerAfter && thickerAfter >= 0 ? 0.1 : 0.05;
        tops.push_back(float(z));
    }
    return tops;
}

// The layer heights of a gf file: its table entries and the copies in the
// layer records.
std::vector<float> storedHeights(const std::string& bytes, bool records = false)
{
    std::vector<float> heights;
    const uint32_t table = valueAt<uint32_t>(bytes, 40);
    for (int32_t i = 0; i < valueAt<int32_t>(bytes, 36); ++i) {
        const size_t entry = table + 36 * size_t(i);
        // An entry holds the offset of its layer's pixels at 12, and the record of 84 bytes stands
        // just before them; both entry and record begin with the height.
        heights.push_back(valueAt<float>(bytes, records ? valueAt<uint32_t>(bytes, entry + 12) - 84 : entry));
    }
    return heights;
}

// Puts the heights into the table entries and the layer records.
void storeHeights(std::string& bytes, const std::vector<float>& heights)
{
    // Both copies are changed so that the file agrees with itself whichever one a reader uses.
    // There must be no more heights than layers in the table.
    const uint32_t table = valueAt<uint32_t>(bytes, 40);
    for (size_t i = 0; i < heights.size(); ++i) {
        const size_t entry = table + 36 * i;
        putValue<float>(bytes, entry, heights[i]);
        putValue<float>(bytes, valueAt<uint32_t>(bytes, entry + 12) - 84, heights[i]);
    }
}

}  // namespace

class TestGfFile : public QObject
{
    Q_OBJECT
private slots:
    void writerLayout();
    void secondHeadMovesThePreview();
    void layerHeightsAreTops();
    void roundTripKeepsLayerHeights_data();
    void roundTripKeepsLayerHeights();
    void readsParameters();
    void stagesNeedBothHeads();
    void unknownPrinterTakesTheHead();
    void noLayers();
    void volumeKeepsGivenCost();
    void printTimeEstimated();
    void refusesBadFiles_data();
    void refusesBadFiles();
    void convertsThroughEveryQfsVersion_data();
    void convertsThroughEveryQfsVersion();
};

void TestGfFile::writerLayout()
{
    GfJob job;
    const std::string bytes = writeGf(job);
    // With 12 preview bytes and a name of 22, the table starts at 248 + 12 + 22 = 282.
    const uint32_t p = 2 * 2 * 3, n = uint32_t(job.machineName.size());
    QCOMPARE(valueAt<uint32_t>(bytes, 0), 0xEADF93DEu);
    // 216 bytes of head come first, then 32 that describe the preview, then its pixels at 248.
    QCOMPARE(valueAt<uint32_t>(bytes, 44), 216u);
    QCOMPARE(valueAt<int32_t>(bytes, 216 + 8), 248);
    QCOMPARE(valueAt<uint32_t>(bytes, 112), 248 + p);
    QCOMPARE(valueAt<uint32_t>(bytes, 116), n);
    QCOMPARE(bytes.substr(248 + p, n), job.machineName);
    const uint32_t table = 248 + p + n;
    QCOMPARE(valueAt<uint32_t>(bytes, 40), table);
    QCOMPARE(valueAt<uint32_t>(bytes, 204), 0u);
    // Layer 0's record follows the table, its pixels 84 bytes later.
    QCOMPARE(valueAt<uint32_t>(bytes, table + 12), table + 72 + 84);
    QCOMPARE(valueAt<int32_t>(bytes, table + 24), 84);
    QCOMPARE(valueAt<int32_t>(bytes, table + 32), 3);
    // From the table at 282, two entries take 72 bytes: record 0 is at 354 and its pixels at 438.
    // Layer 1's record follows those pixels directly, and its own 84 bytes lead to the pixels
    // meant here.
    const uint32_t second = table + 72 + 84 + uint32_t(valueAt<int32_t>(bytes, table + 16)) + 84;
    QCOMPARE(valueAt<uint32_t>(bytes, table + 36 + 12), second);
    // The record repeats its table entry in its first 36 bytes, so a change to one must be made in
    // the other.
    QCOMPARE(bytes.substr(table + 72, 36), bytes.substr(table, 36));
    QCOMPARE(valueAt<float>(bytes, table + 72 + 44), 180.0f);  // 3 mm/s as mm/min
}

void TestGfFile::secondHeadMovesThePreview()
{
    GfJob job;
    job.staged = true;
    const std::string bytes = writeGf(job);
    QCOMPARE(valueAt<uint32_t>(bytes, 204), 216u);
    QCOMPARE(valueAt<uint32_t>(bytes, 208), 72u);
    // The preview head moves on by 84 bytes, from 216 to 300, and the pixels by the same amount,
    // from 248 to 332.
    QCOMPARE(valueAt<uint32_t>(bytes, 44), 300u);
    QCOMPARE(valueAt<int32_t>(bytes, 300 + 8), 332);
    QCOMPARE(valueAt<float>(bytes, 140), 5.0f);      // both bottom stages
    // Stored per minute, 4 x 60 and 2 x 60, with the second stage ahead of the first.
    QCOMPARE(valueAt<float>(bytes, 216 + 0), 240.0f);  // bott_1 down speed
    QCOMPARE(valueAt<float>(bytes, 216 + 4), 120.0f);  // bott_0 down speed
}

void TestGfFile::layerHeightsAreTops()
{
    GfJob job;
    job.bottoms = {0.0f, 0.05f, 0.10f};
    const std::string bytes = writeGf(job);
    // Layers of 0.05 mm from the plate up: each stores where it ends.
    const std::vector<float> tops = {0.05f, 0.05f + 0.05f, 0.10f + 0.05f};
    // Comparing vectors is exact, where QCOMPARE on single floats allows a small difference. The
    // expected values are therefore float sums of bottom and thickness, not rounded literals.
    QCOMPARE(storedHeights(bytes), tops);
    QCOMPARE(storedHeights(bytes, true), tops);

    vexil_gf_file reader;
    QCOMPARE(readAll(reader, bytes, "gf"), (std::vector<int>{1, 1, 1, 1}));
    MachineLayersPara layers;
    QCOMPARE(layers.fromJsonString(reader.get_layers_paras_jsonstr()).first, 0);
    QCOMPARE(layers.paras.size(), size_t(3));
    for (size_t i = 0; i < 3; ++i) {
        QCOMPARE(layers.paras[i].layer_minheight, job.bottoms[i]);
        QCOMPARE(layers.paras[i].layer_minheight + layers.paras[i].layer_thickness, tops[i]);
    }
}

void TestGfFile::roundTripKeepsLayerHeights_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("thickerAfter");
    QTest::addColumn<int>("repeated"); // a layer at the height of the one below; -1: none
    QTest::newRow("200 layers of 0.05 mm") << 200 << -1 << -1;
    QTest::newRow("0.1 mm after layer 99") << 200 << 99 << -1;
    QTest::newRow("a second layer at one height") << 20 << -1 << 7;
}

void TestGfFile::roundTripKeepsLayerHeights()
{
    QFETCH(int, count);
    QFETCH(int, thickerAfter);
    QFETCH(int, repeated);
    std::vector<float> tops = mainProgramTops(count, thickerAfter);
    // Layer 8 takes the top of layer 7, 0.40 mm, and the last top is dropped to keep 20 layers: a
    // layer without thickness must survive too.
    if (repeated >= 0)
        tops.insert(tops.begin() + repeated + 1, tops[size_t(repeated)]), tops.pop_back();
    GfJob job;
    job.bottoms.assign(tops.size(), 0.0f);
    // Through every version of the Kestrano file, each named by its printers.
    for (const char* printer : {"Kestrano Lumora Tovern", "Kestrano Lumora Quillon", "Kestrano Lumora Bramwel",
                                "Kestrano Lumora Nebbet"}) {
        job.machineName = printer;
        std::string named = writeGf(job);
        storeHeights(named, tops);
        // The suffix is the part before the first comma, or the whole text when there is none.
        const std::string listed = LumoraMachineMap.at(job.machineName).key_suffix;
        const std::string suffix = listed.substr(0, listed.find(','));
        vexil_gf_file gfReader;
        qfs_file_base qfsWriter;
        const std::string qfs = convert(gfReader, named, "gf", qfsWriter, suffix);
        QVERIFY(!qfs.empty());
        qfs_file_base qfsReader;
        vexil_gf_file gfWriter;
        const std::string back = convert(qfsReader, qfs, suffix, gfWriter, "gf");
        QVERIFY(!back.empty());
        // Heights are split into bottom and thickness and summed again in each conversion, and
        // must not pick up any rounding from it.
        QCOMPARE(storedHeights(back), tops);
        QCOMPARE(storedHeights(back, true), tops);
    }
}

void TestGfFile::readsParameters()
{
    GfJob job;
    job.staged = true;
    vexil_gf_file reader;
    QCOMPARE(readAll(reader, writeGf(job), "gf"), (std::vector<int>{1, 1, 1, 1}));
    ResinPara resin;
    QCOMPARE(resin.fromJsonString(reader.get_sliced_paras_jsonstr()).first, 0);
    // With stages in use the general lift speed is a stage's 1 mm/s, not the 3 of the job.
    QCOMPARE(resin.slicepara.zup_speed, 1.0f);
    QCOMPARE(resin.slice_extpara.multi_state_used, 1);
    QCOMPARE(resin.slice_extpara.multi_state_paras.bott_0.height, 1.0f);
    QCOMPARE(resin.slice_extpara.multi_state_paras.bott_0.down_speed, 2.0f);
    QCOMPARE(resin.slice_extpara.multi_state_paras.normal_1.down_speed, 4.0f);
    MachineLayersPara layers;
    QCOMPARE(layers.fromJsonString(reader.get_layers_paras_jsonstr()).first, 0);
    QCOMPARE(layers.count, 2);
    QCOMPARE(layers.paras[0].layer_thickness, 0.05f);
    QCOMPARE(layers.paras[0].layer_minheight, 0.0f);
    // Worked out from the tops: 0.10 less the 0.05 of the layer below.
    QCOMPARE(layers.paras[1].layer_thickness, 0.10f - 0.05f);
    QCOMPARE(layers.paras[1].layer_minheight, 0.05f);
    QCOMPARE(layers.paras[1].zup_speed, 3.0f);
    MachineLcd machine;
    QCOMPARE(machine.fromJsonString(reader.get_machine_jsonstr()).first, 0);
    QCOMPARE(machine.name, job.machineName);
    // Comes from the printer's list entry, although the layers in this file are gfImg.
    QCOMPARE(machine.key_image_format, std::string("qfsImg"));
    QCOMPARE(machine.xy_pixel, 47.25f);
    auto preview = reader.get_preview_image_buffer(1);
    QCOMPARE(preview->property.width, 2);
    QCOMPARE(preview->property.line_bytes, 6);
    QVERIFY(reader.get_layer_image_buffer(1));
    // The job has layers 0 and 1; an index on either side of them gives null.
    QVERIFY(!reader.get_layer_image_buffer(2));
    QVERIFY(!reader.get_layer_image_buffer(-1));
}

void TestGfFile::stagesNeedBothHeads()
{
    GfJob job;
    job.staged = true;
    std::string bytes = writeGf(job);
    // The second head is still there, but a zero in this field of the main head is enough to turn
    // the stages off.
    putValue<float>(bytes, 172, 0.0f);
    vexil_gf_file reader;
    readAll(reader, bytes, "gf");
    ResinPara resin;
    QCOMPARE(resin.fromJsonString(reader.get_sliced_paras_jsonstr()).first, 0);
    QCOMPARE(resin.slice_extpara.multi_state_used, 0);

    vexil_gf_file plain;
    readAll(plain, writeGf(GfJob()), "gf");
    QCOMPARE(resin.fromJsonString(plain.get_sliced_paras_jsonstr()).first, 0);
    QCOMPARE(resin.slice_extpara.multi_state_used, 0);
    QCOMPARE(resin.slice_extpara.multi_state_paras.bott_1.up_speed, 0.0f);
    QCOMPARE(resin.slice_extpara.multi_state_paras.bott_0.down_speed, 0.0f);
}

void TestGfFile::unknownPrinterTakesTheHead()
{
    GfJob job;
    job.machineName = "Somebody's Printer";
    job.width = 12;
    vexil_gf_file reader;
    readAll(reader, writeGf(job), "gf");
    MachineLcd machine;
    QCOMPARE(machine.fromJsonString(reader.get_machine_jsonstr()).first, 0);
    // The name in the file is not in the printer list, so the reader falls back to a general entry
    // and takes the resolution from the file, 12 x 2.
    QCOMPARE(machine.name, std::string("Lumora Custom"));
    QCOMPARE(machine.res_x, 12);
    QCOMPARE(machine.res_y, 2);
}

void TestGfFile::noLayers()
{
    GfJob job;
    job.bottoms.clear();
    vexil_gf_file reader;
    QCOMPARE(readAll(reader, writeGf(job), "gf"), (std::vector<int>{1, 1, 1, 1}));
    MachineLayersPara layers;
    QCOMPARE(layers.fromJsonString(reader.get_layers_paras_jsonstr()).first, 0);
    QCOMPARE(layers.count, 0);
    QVERIFY(layers.paras.empty());
    QCOMPARE(reader.get_layers_count(), 0);
}

void TestGfFile::volumeKeepsGivenCost()
{
    GfJob job;
    job.print.cost = 7.5f;
    job.print.print_time = 100;
    const std::string bytes = writeGf(job);
    // 3 + 4 lit pixels of 47.25 um at 0.05 mm.
    const float edge = std::min(valueAt<float>(bytes, 88) / 2, valueAt<float>(bytes, 84) / 8);
    // Layers are summed in double and rounded to float once; 0.001 turns cubic mm into cubic cm.
    const float volume = float((3.0 * edge * edge * 0.05f + 4.0 * edge * edge * 0.05f) * 0.001);
    QCOMPARE(valueAt<float>(bytes, 100), volume);
    // A cost and a print time given by the job are stored as given instead of being worked out.
    QCOMPARE(valueAt<float>(bytes, 108), 7.5f);
    QCOMPARE(valueAt<int32_t>(bytes, 52), 100);
}

// The worked job written without a print time. The writer always estimates
// with its base printer's estimator, whatever printer the job names.
void TestGfFile::printTimeEstimated()
{
    const CalcTimePara worked = WorkedPrintJob::parameters(false);
    GfJob job;
    job.slice.bott_layers = int32_t(worked.bott_layers);
    job.slice.bott_time = worked.bott_time;
    job.slice.exposure_time = worked.exposure_time;
    job.slice.off_time = worked.off_time;
    job.slice.zthick = worked.layer_thickness;
    job.slice.zup_height = worked.zup_height;
    job.slice.zup_speed = worked.zup_speed;
    job.slice.zdown_speed = worked.zdown_speed;
    job.bottoms.clear();
    for (uint32_t i = 0; i < worked.layer_count; ++i)
        job.bottoms.push_back(0.05f * float(i));
    QCOMPARE(int64_t(valueAt<int32_t>(writeGf(job), 52)), WorkedPrintJob::seconds(0, false));
    job.machineName = LumoraMachineMap.at(13).name;
    QCOMPARE(int64_t(valueAt<int32_t>(writeGf(job), 52)), WorkedPrintJob::seconds(0, false));
}

void TestGfFile::refusesBadFiles_data()
{
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("value");
    // The index in readAll's results: 0 file head, 1 preview, 2 parameters, 3 layers.
    QTest::addColumn<int>("failingRead");
    const std::string bytes = writeGf(GfJob());
    // The table offset depends on the length of the name, so it is read from a file of the same
    // job that the test damages; it is 282 here.
    const int table = int(valueAt<uint32_t>(bytes, 40));
    QTest::newRow("negative layer count") << 36 << -1 << 0;
    QTest::newRow("negative width") << 64 << -8 << 0;
    QTest::newRow("preview bytes beyond the file") << 216 + 12 << 1 << 1;
    // 1000 x 2 pixels of three bytes need 6000, while the file holds 12.
    QTest::newRow("preview larger than its bytes") << 216 << 1000 << 1;
    QTest::newRow("name beyond the file") << 116 << 100000 << 2;
    QTest::newRow("layer count beyond the file") << 36 << 100000 << 3;
    QTest::newRow("layer pixels beyond the file") << table + 16 << 100000 << 3;
}

void TestGfFile::refusesBadFiles()
{
    QFETCH(int, offset);
    QFETCH(int, value);
    QFETCH(int, failingRead);
    std::string bytes = writeGf(GfJob());
    // The size of the whole file is used instead of the row's 1: counted from 248 it must run past
    // the end.
    if (offset == 216 + 12)
        value = int(bytes.size());
    putValue<int32_t>(bytes, size_t(offset), value);
    vexil_gf_file reader;
    const std::vector<int> results = readAll(reader, bytes, "gf");
    QCOMPARE(results[size_t(failingRead)], 0);
    // A refused head must leave no layers behind; for later failures the count is not checked.
    QVERIFY(reader.get_layers_count() == 0 || failingRead > 0);

    // A foreign file is no gf file.
    vexil_gf_file foreign;
    QCOMPARE(readAll(foreign, std::string(100, 'x'), "gf")[0], 0);
}

void TestGfFile::convertsThroughEveryQfsVersion_data()
{
    QTest::addColumn<QString>("printer");
    QTest::newRow("2.0") << "Kestrano Lumora Tovern";
    QTest::newRow("2.3") << "Kestrano Lumora Quillon";
    QTest::newRow("2.4") << "Kestrano Lumora Bramwel";
    QTest::newRow("2.5") << "Kestrano Lumora Nebbet";
}

void TestGfFile::convertsThroughEveryQfsVersion()
{
    QFETCH(QString, printer);
    GfJob job;
    job.machineName = printer.toStdString();
    job.print.print_time = 321;
    const std::string gf = writeGf(job);
    // Files older than 2.4 name no layer codec: their suffix picks the printer.
    const std::string listed = LumoraMachineMap.at(job.machineName).key_suffix;
    const std::string suffix = listed.substr(0, listed.find(','));
    vexil_gf_file gfReader;
    qfs_file_base qfsWriter;
    const std::string qfs = convert(gfReader, gf, "gf", qfsWriter, suffix);
    QVERIFY(!qfs.empty());
    qfs_file_base qfsReader;
    vexil_gf_file gfWriter;
    const std::string back = convert(qfsReader, qfs, suffix, gfWriter, "gf");
    QVERIFY(!back.empty());

    vexil_gf_file check;
    QCOMPARE(readAll(check, back, "gf"), (std::vector<int>{1, 1, 1, 1}));
    QCOMPARE(check.get_layers_count(), 2);
    MachinePrintInfo print;
    QCOMPARE(print.fromJsonString(check.get_print_info()).first, 0);
    QCOMPARE(print.print_time, 321u);
    for (int i = 0; i < 2; ++i) {
        auto layer = check.get_layer_image_buffer(i);
        Bytes raw(layer->rawBufferSize(), 0);
        layer->Decoder(raw.data(), &layer->property);
        // Counting lit pixels, those above 2, leaves room for grey values that a codec rounds, as
        // gf turns 255 into 254.
        QCOMPARE(std::count_if(raw.begin(), raw.end(), [](unsigned char v) { return v > 2; }), long(i + 3));
    }
    auto preview = check.get_preview_image_buffer(1);
    QCOMPARE(preview->property.width, 2);
    QCOMPARE(preview->encoded.size(), size_t(12));
}

QTEST_APPLESS_MAIN(TestGfFile)
#include "tst_GfFile.moc"
