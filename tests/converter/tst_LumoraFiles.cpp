// The lumora and lumoras slice files through the slice-file interface:
// layouts, derived values, reading back and bounds on what a file claims.

#include "driver/CreateInstance.h"
#include "driver/LumoraMachines.h"
#include "driver/LumoraResins.h"
#include "driver/MachineLayersPara.h"
#include "driver/MachinePrintInfo.h"
#include "formats/lumoraImg.h"
#include "formats/lumoraPrevImg.h"
#include "formats/sliced_file_interface.h"

#include <QtTest>

#include <cstring>
#include <fstream>
#include <sstream>

namespace {

using Bytes = std::vector<unsigned char>;

// What a test wants in a file. The records go to the writer as JSON and the preview bytes as they
// stand, so a test can pick any preview length; only layer_pixels pass through a codec. Each layer
// must hold res_x * res_y bytes without padding, because encode_layer copies rows by the writer's
// width.
struct Job {
    MachineLcd machine = LumoraMachineMap.at(0);
    ResinPara resin;
    MachineLayersPara layers;
    MachinePrintInfo print;
    Bytes preview;  // encoded preview bytes
    int preview_w = 224, preview_h = 168;
    std::vector<Bytes> layer_pixels;  // width x height grey values per layer

    Job()
    {
        // The slice parameters are looked up by the machine's name. Tests that change the
        // resolution afterwards keep the same resin values.
        resin.property = BasicResinProperty;
        resin.slicepara = LumoraBasicResinMap.at(LumoraMachineMap.at(0).name);
    }
};

std::shared_ptr<sliced_file_interface> make(const std::string& key)
{
    auto file = CreateInstance::newSlicedFile(key);
    // qFatal ends the whole run, so callers use the result without checking it.
    if (!file) qFatal("no slice file class for %s", key.c_str());
    return file;
}

// Encodes one layer with the writer's codec and property, as the converter's
// workers do.
std::shared_ptr<SlicedImage> encode_layer(sliced_file_interface& writer, const Job& job, const Bytes& pixels)
{
    // The codec and the layer size come from the object passed in, so a writer must already have
    // its machine and resin records, and a reader must have read its header. lumoraReadBack passes
    // a reader.
    const generate_imageinfo info = writer.get_layerimage_info(job.machine.toJsonString());
    auto image = CreateInstance::newSlicedImage(info);
    image->property = writer.get_slicedimage_property();
    const SlicedImageProperty& p = image->property;
    Bytes raw(std::size_t(p.line_bytes) * std::size_t(p.height), 0);
    // pixels has no row padding but raw may have, so rows are copied one at a time and the padding
    // stays 0.
    for (int y = 0; y < p.height; ++y)
        std::memcpy(&raw[std::size_t(y) * std::size_t(p.line_bytes)], &pixels[std::size_t(y) * std::size_t(p.width)],
                    std::size_t(p.width));
    image->Encoder(raw.data(), &image->property);
    return image;
}

// Returns the whole file, or an empty string when the stream or a layer is refused. The last
// argument of set_filemem is 1 for writing and 0 for reading. The preview and all records are
// handed over before write_file_header, because the lumora header holds offsets that depend on the
// preview's length. The stream is shared with the writer, so its bytes can still be read after
// close_file.
std::string write_file(const std::string& key, const Job& job)
{
    auto writer = make(key);
    auto stream = std::make_shared<std::stringstream>();
    if (!writer->set_filemem(stream, key, 1)) return {};
    auto preview = CreateInstance::newPrevImage(writer->get_previmage_info(job.machine.toJsonString()));
    preview->property = {job.preview_w, job.preview_h, 4 * job.preview_w, 1};
    preview->encoded = job.preview;
    writer->set_preview_image_buffer(preview);
    writer->set_machine_resin_paras(job.machine.toJsonString(), job.resin.toJsonString());
    writer->set_layers_paras(job.layers.toJsonString());
    writer->set_print_info(job.print.toJsonString());
    writer->write_file_header();
    writer->write_preview_image();
    writer->write_layers_paras();
    for (std::size_t i = 0; i < job.layer_pixels.size(); ++i)
        if (!writer->write_layer_image(encode_layer(*writer, job, job.layer_pixels[i]), int(i))) return {};
    writer->write_tails();
    writer->close_file();
    return stream->str();
}

std::shared_ptr<sliced_file_interface> open_reader(const std::string& key, const std::string& bytes, bool* all_ok = nullptr)
{
    auto reader = make(key);
    auto stream = std::make_shared<std::stringstream>(bytes);
    bool ok = reader->set_filemem(stream, key, 0);
    // The call stands left of && so that each step runs even after an earlier one has failed; ok
    // then stays false.
    ok = reader->read_file_header() && ok;
    ok = reader->read_preview_image() && ok;
    ok = reader->read_sliced_paras() && ok;
    ok = reader->read_layers_paras() && ok;
    if (all_ok) *all_ok = ok;
    return reader;
}

// Reads a file and writes it again the way the converter moves a file from
// a reader to a writer of the same format.
std::string convert(const std::string& key, const std::string& bytes)
{
    auto reader = open_reader(key, bytes);
    const std::string machine = reader->get_machine_jsonstr();
    const std::string resin = reader->get_sliced_paras_jsonstr();
    const std::string print = reader->get_print_info();
    const std::string layers = reader->get_layers_paras_jsonstr();
    auto source_preview = reader->get_preview_image_buffer(1);

    auto writer = make(key);
    auto stream = std::make_shared<std::stringstream>();
    writer->set_filemem(stream, key, 1);
    // Preview and layers are decoded and encoded again instead of being copied, so a byte-exact
    // result covers both directions of the codecs as well as the file layout.
    const int w = source_preview->property.width, h = source_preview->property.height;
    Bytes raw(std::size_t(w) * std::size_t(h) * 4, 0);
    PrevImage::Property pp{w, h, 4 * w, 1};
    source_preview->Decoder(raw.data(), &pp);
    auto preview = CreateInstance::newPrevImage(writer->get_previmage_info(machine));
    preview->property = pp;
    preview->Encoder(raw.data(), &preview->property);
    writer->set_preview_image_buffer(preview);
    writer->set_machine_resin_paras(machine, resin);
    writer->set_layers_paras(layers);
    writer->set_print_info(print);
    writer->write_file_header();
    writer->write_preview_image();
    writer->write_layers_paras();
    const generate_imageinfo info = writer->get_layerimage_info(machine);
    for (int i = 0; i < reader->get_layers_count(); ++i) {
        auto source = reader->get_layer_image_buffer(i);
        SlicedImageProperty sp = source->property;
        // The buffer is laid out by the reader's line_bytes, while the encoder below reads it with
        // the writer's property. Both sides must therefore agree on the layer size, as they do
        // within one format.
        Bytes layer(std::size_t(sp.line_bytes) * std::size_t(sp.height), 0);
        source->Decoder(layer.data(), &sp);
        auto image = CreateInstance::newSlicedImage(info);
        image->property = writer->get_slicedimage_property();
        image->Encoder(layer.data(), &image->property);
        writer->write_layer_image(image, i);
    }
    // The reader stays open until the last layer has been fetched from it.
    reader->close_file();
    writer->write_tails();
    writer->close_file();
    return stream->str();
}

// Reads a T at a byte offset. memcpy is used because the offsets need not be aligned: lumoras has
// a double at 6. With big_endian the bytes are reversed, which suits a little-endian host; lumoras
// fields need it, lumora fields do not. The caller must keep offset + sizeof(T) within the string.
template <class T>
T at(const std::string& bytes, std::size_t offset, bool big_endian = false)
{
    unsigned char b[sizeof(T)];
    std::memcpy(b, bytes.data() + offset, sizeof(T));
    if (big_endian) std::reverse(b, b + sizeof(T));
    T v;
    std::memcpy(&v, b, sizeof(T));
    return v;
}

// Counterpart of at. It overwrites bytes in place and does not grow the string, so the field must
// already exist.
template <class T>
void put(std::string& bytes, std::size_t offset, T v, bool big_endian = false)
{
    unsigned char b[sizeof(T)];
    std::memcpy(b, &v, sizeof(T));
    if (big_endian) std::reverse(b, b + sizeof(T));
    std::memcpy(&bytes[offset], b, sizeof(T));
}

// A 16 x 8 job with one bottom layer and a 2 x 1 preview given as four ready bytes. Print time,
// volume and cost are filled in, so a test that wants the writer to work them out has to clear
// them first.
Job small_job(int layers, int levels)
{
    Job job;
    job.machine.res_x = 16;
    job.machine.res_y = 8;
    job.resin.slicepara.anti_count = levels;
    job.resin.slicepara.bott_layers = 1;
    job.layers.count = layers;
    job.print.print_time = 1234;
    job.print.volume = 2.5f;
    job.print.cost = 0.75f;
    job.preview_w = 2;
    job.preview_h = 1;
    job.preview = {0x10, 0x20, 0x30, 0x40};
    for (int l = 0; l < layers; ++l) {
        Bytes pixels(16 * 8, 0);
        // The pattern steps by 7 from pixel to pixel and is shifted by 31 per layer, so layers
        // differ and the greys spread over the whole range: pixel 1 is 7 in layer 0 and 38 in
        // layer 1.
        for (int i = 0; i < 16 * 8; ++i) pixels[std::size_t(i)] = uint8_t((i * 7 + l * 31) % 256);
        job.layer_pixels.push_back(pixels);
    }
    return job;
}

MachineLayersPara::LayerPara layer_para(int index, float thickness, float exposure)
{
    MachineLayersPara::LayerPara p;
    p.layer_index = index;
    p.layer_thickness = thickness;
    p.exposure_time = exposure;
    return p;
}

} // namespace

class tst_LumoraFiles : public QObject {
    Q_OBJECT

private slots:
    void createdByKey()
    {
        // Both the plain format name and the name of the layer codec work as a key.
        QVERIFY(dynamic_cast<sliced_file_interface*>(CreateInstance::newSlicedFile("lumora").get()));
        QVERIFY(dynamic_cast<sliced_file_interface*>(CreateInstance::newSlicedFile("lumorasImg").get()));
    }

    void lumoraOffsets_data()
    {
        QTest::addColumn<int>("previewBytes");
        QTest::addColumn<int>("levels");
        QTest::addColumn<int>("layers");
        QTest::addColumn<QList<int>>("offsets");  // preview 2, parameters, tables, first block
        // The positions add up: a 112-byte head, a 32-byte preview head with N bytes, a second
        // head with the same N bytes, 60 bytes of parameters, then 36 bytes per layer and level.
        // For N = 3000: 112 + 32 + 3000 = 3144, + 32 + 3000 = 6176, + 60 = 6236, + 4 * 2 * 36 =
        // 6524. Without layers there is no block, which -1 marks.
        QTest::newRow("large preview") << 37632 << 1 << 0 << QList<int>{37776, 75440, 75500, -1};
        QTest::newRow("four levels") << 3000 << 4 << 2 << QList<int>{3144, 6176, 6236, 6524};
        QTest::newRow("no preview") << 0 << 1 << 1 << QList<int>{144, 176, 236, 272};
    }

    void lumoraOffsets()
    {
        QFETCH(int, previewBytes);
        QFETCH(int, levels);
        QFETCH(int, layers);
        QFETCH(QList<int>, offsets);
        Job job = small_job(layers, levels);
        // The writer takes these bytes unseen, so any filler will do, whatever the 2 x 1 size of
        // the preview says.
        job.preview.assign(std::size_t(previewBytes), 0xAB);
        const std::string file = write_file("lumora", job);
        QVERIFY(!file.empty());
        QCOMPARE(at<uint32_t>(file, 0), 0x12FD0019u);
        QCOMPARE(at<uint32_t>(file, 4), 2u);
        QCOMPARE(at<uint32_t>(file, 60), 112u);
        QCOMPARE(int(at<uint32_t>(file, 72)), offsets[0]);
        QCOMPARE(int(at<uint32_t>(file, 84)), offsets[1]);
        QCOMPARE(int(at<uint32_t>(file, 64)), offsets[2]);
        QCOMPARE(at<uint32_t>(file, 88), 60u);
        QCOMPARE(int(at<uint32_t>(file, 92)), levels);
        QCOMPARE(at<uint16_t>(file, 96), uint16_t(255));
        // Both previews hold the same picture, their data right behind their heads.
        QCOMPARE(at<uint32_t>(file, 112 + 8), 144u);
        QCOMPARE(int(at<uint32_t>(file, offsets[0] + 8)), offsets[0] + 32);
        QCOMPARE(int(at<uint32_t>(file, offsets[0] + 12)), previewBytes);
        QCOMPARE(at<float>(file, offsets[1] + 0), 5.0f);
        QCOMPARE(at<float>(file, offsets[1] + 4), 300.0f);
        QCOMPARE(at<uint32_t>(file, offsets[1] + 40), 3u);
        if (offsets[3] >= 0) QCOMPARE(int(at<uint32_t>(file, offsets[2] + 12)), offsets[3]);
    }

    void lumoraLayerTables()
    {
        Job job = small_job(3, 2);
        job.resin.slicepara.zthick = 0.05f;
        job.resin.slicepara.exposure_time = 8;
        job.resin.slicepara.bott_time = 60;
        job.resin.slicepara.zup_speed = 3;
        const std::string plain = write_file("lumora", job);
        const uint32_t tables = at<uint32_t>(plain, 64);
        for (int level = 0; level < 2; ++level) {
            // A table entry has 36 bytes: height at 0, exposure at 4, block offset at 12 and block
            // size at 16. Level 1's table starts 3 * 36 = 108 bytes behind level 0's and repeats
            // the same heights and times.
            const std::size_t base = tables + std::size_t(level) * 3 * 36;
            QCOMPARE(at<float>(plain, base), 0.0f);
            QCOMPARE(at<float>(plain, base + 36), 0.05f);
            // The sum is written out in float so that it rounds as the stored height does.
            QCOMPARE(at<float>(plain, base + 72), 0.05f + 0.05f);
            // With one bottom layer, layer 0 gets the bottom time of 60 and the others the normal
            // 8.
            QCOMPARE(at<float>(plain, base + 4), 60.0f);
            QCOMPARE(at<float>(plain, base + 40), 8.0f);
            QCOMPARE(at<float>(plain, base + 76), 8.0f);
        }
        // The record holds the speed per second, the file per minute: 3 * 60 = 180.
        QCOMPARE(at<float>(plain, at<uint32_t>(plain, 84) + 12), 180.0f);  // mm/min

        // Layer 1 gets its own thickness and exposure, while layer 2 keeps the height it had in
        // the plain file. The entry for layer 7 has no row in a job of three layers. The tables
        // offset from the plain file still fits, since preview, levels and layer count are
        // unchanged.
        job.layers.paras = {layer_para(1, 0.1f, 5), layer_para(7, 1, 1)};
        const std::string custom = write_file("lumora", job);
        QCOMPARE(at<float>(custom, tables + 36), 0.1f);
        QCOMPARE(at<float>(custom, tables + 40), 5.0f);
        QCOMPARE(at<float>(custom, tables + 72), 0.05f + 0.05f);
        // The level tables point at each layer's blocks, level after level.
        const uint32_t first = at<uint32_t>(custom, tables + 12), size0 = at<uint32_t>(custom, tables + 16);
        // Level 1 of layer 0 starts where level 0 of the same layer ends, so the blocks of one
        // layer lie together although the tables are grouped by level.
        QCOMPARE(at<uint32_t>(custom, tables + 3 * 36 + 12), first + size0);
    }

    void lumoraVolumeAndPrintTime()
    {
        Job job;
        job.resin.slicepara.zthick = 0.05f;
        job.layers.count = 2;
        job.print = MachinePrintInfo();
        job.print.cost = 0.5f;
        Bytes pixels(std::size_t(1440) * 2560, 0);
        std::fill(pixels.begin(), pixels.begin() + 1000, 255);
        job.layer_pixels = {pixels, pixels};
        const std::string file = write_file("lumora", job);
        const uint32_t paras = at<uint32_t>(file, 84);
        QCOMPARE(at<float>(file, 8), 68.04f);
        // The volume comes from the lit pixels: 1000 * 0.04725 * 0.04725 * 0.05 mm * 2 layers is
        // 0.223256 cubic mm, and times 0.001 that is 0.000223256. The tolerance allows for float
        // rounding.
        QVERIFY(std::fabs(at<float>(file, paras + 20) - 0.000223256f) < 1e-8f);
        QCOMPARE(at<float>(file, paras + 24), at<float>(file, paras + 20));
        QCOMPARE(at<float>(file, paras + 28), 0.5f);  // the cost given stays
        QVERIFY(at<uint32_t>(file, 76) > 0);          // estimated

        // A print time that is set goes into the file unchanged; the estimate is used only without
        // one.
        job.print.print_time = 77;
        QCOMPARE(at<uint32_t>(write_file("lumora", job), 76), 77u);
    }

    void lumoraReadBack()
    {
        Job job = small_job(3, 4);
        job.resin.slicepara.zthick = 0.05f;
        job.resin.slicepara.zup_speed = 2.5f;
        const std::string file = write_file("lumora", job);
        bool ok = false;
        auto reader = open_reader("lumora", file, &ok);
        QVERIFY(ok);
        QCOMPARE(reader->get_layers_count(), 3);
        // Layer indexes run from 0 to 2; one past the end and a negative one both give a null
        // image.
        QVERIFY(!reader->get_layer_image_buffer(3));
        QVERIFY(!reader->get_layer_image_buffer(-1));

        auto image = reader->get_layer_image_buffer(0);
        QVERIFY(image);
        QCOMPARE(image->anti_headers.size(), std::size_t(4));
        auto original = encode_layer(*reader, job, job.layer_pixels[0]);
        QCOMPARE(image->encoded, original->encoded);

        MachineLayersPara layers;
        QCOMPARE(layers.fromJsonString(reader->get_layers_paras_jsonstr()).first, 0);
        QCOMPARE(layers.count, 3);
        QCOMPARE(layers.paras[2].layer_minheight, 0.05f + 0.05f);
        // Thickness comes back as the step in height from the layer before, for layer 2 0.1 -
        // 0.05. Layer 0 stands at height 0 with no layer before it, and still reports 0.05.
        QCOMPARE(layers.paras[2].layer_thickness, 0.05f + 0.05f - 0.05f);
        QCOMPARE(layers.paras[0].layer_thickness, 0.05f);
        // The file holds 2.5 * 60 = 150 per minute, which reading turns back into 2.5.
        QCOMPARE(layers.paras[0].zup_speed, 2.5f);

        ResinPara resin;
        QCOMPARE(resin.fromJsonString(reader->get_sliced_paras_jsonstr()).first, 0);
        QCOMPARE(resin.slicepara.anti_count, 4);
        QCOMPARE(resin.slicepara.zup_speed, 2.5f);
        MachinePrintInfo print;
        QCOMPARE(print.fromJsonString(reader->get_print_info()).first, 0);
        QCOMPARE(print.print_time, 1234u);
        QCOMPARE(print.cost, 0.75f);
        MachineLcd machine;
        QCOMPARE(machine.fromJsonString(reader->get_machine_jsonstr()).first, 0);
        QCOMPARE(machine.res_x, 16);
        QCOMPARE(machine.key_image_format, std::string("lumoraImg"));
        QCOMPARE(machine.key_suffix, std::string("lumora"));
    }

    void roundTripIsByteExact_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("levels");
        QTest::newRow("lumora") << "lumora" << 1;
        QTest::newRow("lumora 4 levels") << "lumora" << 4;
        QTest::newRow("lumoras") << "lumoras" << 1;
    }

    void roundTripIsByteExact()
    {
        QFETCH(QString, key);
        QFETCH(int, levels);
        Job job = small_job(4, levels);
        job.machine.res_x = 1440;
        job.machine.res_y = 2560;  // the only size a lumoras file can have
        // The volume crosses between files as a float: a lumoras volume
        // computed in double precision would come back rounded.
        job.print.print_time = 0;
        job.print.volume = key == "lumora" ? 0.0f : 2.5f;
        job.preview_w = 224;
        job.preview_h = 168;
        Bytes raw(224 * 168 * 4, 255);
        // i / 4 is the pixel number, so red grows with the column from 0 to 223. The codec encodes
        // the picture here once, so the loss of colour depth happens before the first file is
        // written and not between the two files.
        for (std::size_t i = 0; i < raw.size(); i += 4) raw[i] = uint8_t(i / 4 % 224);
        auto codec = CreateInstance::newPrevImage({224, 168, 896, key == "lumora" ? "lumoraPrevImg" : "lumorasPrevImg"});
        PrevImage::Property pp{224, 168, 896, 1};
        codec->Encoder(raw.data(), &pp);
        job.preview = codec->encoded;
        for (Bytes& pixels : job.layer_pixels) {
            pixels.assign(std::size_t(1440) * 2560, 0);
            // Setting every 97th pixel gives short lit runs between long dark ones, with greys
            // that vary by position.
            for (std::size_t i = 0; i < pixels.size(); i += 97) pixels[i] = uint8_t(i % 256);
        }
        const std::string first = write_file(key.toStdString(), job);
        QVERIFY(!first.empty());
        const std::string second = convert(key.toStdString(), first);
        QCOMPARE(second.size(), first.size());
        // This form of std::mismatch needs the second range to be at least as long as the first,
        // which the size check above ensures. On failure the comparison shows the offset of the
        // first differing byte.
        const auto diff = std::mismatch(first.begin(), first.end(), second.begin());
        QCOMPARE(int(diff.first - first.begin()), int(first.size()));
    }

    void lumoraOldVersionAndZeroLevels()
    {
        Job job = small_job(1, 1);
        std::string file = write_file("lumora", job);
        put<uint32_t>(file, 4, 1);     // version 1: a 108-byte head, no parameter block read
        put<uint32_t>(file, 92, 0);    // 0 levels read as 1
        put<float>(file, at<uint32_t>(file, 84) + 8, 9.0f);
        bool ok = false;
        auto reader = open_reader("lumora", file, &ok);
        QVERIFY(ok);
        QCOMPARE(reader->get_slicedimage_property().anti_count, 1);
        ResinPara resin;
        QCOMPARE(resin.fromJsonString(reader->get_sliced_paras_jsonstr()).first, 0);
        QCOMPARE(resin.slicepara.zup_height, 5.0f);  // the block's default, not the 9 in the file
        QVERIFY(reader->get_layer_image_buffer(0));
    }

    void lumoraBadCountsFail_data()
    {
        QTest::addColumn<int>("offset");
        QTest::addColumn<uint>("value");
        QTest::addColumn<QString>("fails");
        // Each row damages one 32-bit field and names the step that has to refuse it. An offset
        // from 0 up counts from the start of the file: 112 + 12 is the length field in the first
        // preview head. A negative one counts forward from the first table entry, so -16 is the
        // block size at 16. The layer count here would need 100000000 * 36 bytes of table, far
        // beyond the file.
        QTest::newRow("layer count") << 68 << 100000000u << "header";
        QTest::newRow("level count") << 92 << 0xFFFFFFFFu << "header";
        QTest::newRow("resolution") << 52 << 1000000u << "header";
        QTest::newRow("table offset") << 64 << 0x7FFFFFF0u << "header";
        QTest::newRow("preview size") << 112 + 12 << 0x10000000u << "preview";
        QTest::newRow("block size") << -16 << 0x10000000u << "layer";
    }

    void lumoraBadCountsFail()
    {
        QFETCH(int, offset);
        QFETCH(uint, value);
        QFETCH(QString, fails);
        std::string file = write_file("lumora", small_job(1, 1));
        const std::size_t where = offset >= 0 ? std::size_t(offset) : at<uint32_t>(file, 64) + std::size_t(-offset);
        put<uint32_t>(file, where, value);
        auto reader = make("lumora");
        reader->set_filemem(std::make_shared<std::stringstream>(file), "lumora", 0);
        QCOMPARE(reader->read_file_header(), fails == "header" ? 0 : 1);
        // The preview step returns 1 even after a refused header. A wrong block size passes both
        // steps and is refused when the layer is fetched.
        QCOMPARE(reader->read_preview_image(), fails == "preview" ? 0 : 1);
        reader->read_sliced_paras();
        reader->read_layers_paras();
        // A refused header leaves no layers behind, so a caller that goes on finds nothing to
        // fetch.
        if (fails == "header") QCOMPARE(reader->get_layers_count(), 0);
        if (fails == "layer") QVERIFY(!reader->get_layer_image_buffer(0));
        QVERIFY(!reader->get_layer_image_buffer(1));
    }

    void refusedImagesAndClosedWriter()
    {
        Job job = small_job(2, 2);
        auto writer = make("lumora");
        auto stream = std::make_shared<std::stringstream>();
        writer->set_filemem(stream, "lumora", 1);
        writer->set_machine_resin_paras(job.machine.toJsonString(), job.resin.toJsonString());
        writer->set_layers_paras(job.layers.toJsonString());
        auto image = encode_layer(*writer, job, job.layer_pixels[0]);
        image->anti_headers.resize(1);
        QCOMPARE(writer->write_layer_image(image, 0), 0);  // a level is missing
        auto other = encode_layer(*writer, job, job.layer_pixels[0]);
        // The writer's layers are 16 pixels wide, so an image that claims 17 is refused.
        other->property.width = 17;
        QCOMPARE(writer->write_layer_image(other, 0), 0);
        // The job has two layers, so index 2 is one past the last.
        QCOMPARE(writer->write_layer_image(encode_layer(*writer, job, job.layer_pixels[0]), 2), 0);

        // Nothing open: every call of the writing order is taken and writes nothing.
        auto closed = make("lumoras");
        // The directory does not exist, so opening for writing returns 0 and the object is left
        // without a stream.
        QCOMPARE(closed->open_file(QDir::temp().filePath("no/such/dir/x.lumoras").toStdString(), 1), 0);
        closed->set_machine_resin_paras(job.machine.toJsonString(), job.resin.toJsonString());
        closed->set_layers_paras(job.layers.toJsonString());
        closed->write_file_header();
        closed->write_preview_image();
        closed->write_layers_paras();
        QCOMPARE(closed->write_layer_image(image, 0), 0);
        closed->write_tails();
        closed->close_file();
    }

    // Through real files, with the resin record's own defaults (0 levels).
    void filesByPath_data()
    {
        QTest::addColumn<QString>("key");
        QTest::newRow("lumora") << "lumora";
        QTest::newRow("lumoras") << "lumoras";
    }

    void filesByPath()
    {
        QFETCH(QString, key);
        QTemporaryDir dir;
        const std::string path = dir.filePath("job." + key).toStdString();
        Job job = small_job(1, 0);
        job.machine.res_x = 1440;
        job.machine.res_y = 2560;
        job.preview = Bytes(4, 0);
        job.layer_pixels[0].assign(std::size_t(1440) * 2560, 255);
        const std::string bytes = write_file(key.toStdString(), job);
        {
            // The inner block closes the stream; without it, bytes still in its buffer could be
            // missing when the reader opens the file.
            std::ofstream out(path, std::ios::binary);
            out << bytes;
        }
        auto reader = make(key.toStdString());
        QCOMPARE(reader->open_file(path, 0), 1);
        QCOMPARE(reader->get_filepath(), path);
        QCOMPARE(reader->read_file_header(), 1);
        QCOMPARE(reader->read_preview_image(), 1);
        QCOMPARE(reader->read_sliced_paras(), 1);
        QCOMPARE(reader->read_layers_paras(), 1);
        auto layer = reader->get_layer_image_buffer(0);
        QVERIFY(layer);
        SlicedImageProperty p = layer->property;
        Bytes raw(layer->rawBufferSize(), 0);
        QCOMPARE(layer->Decoder(raw.data(), &p), 1);
        QCOMPARE(raw[0], uint8_t(255));
        QCOMPARE(reader->close_file(), 1);
        // The layer count stays available after the file is closed.
        QCOMPARE(reader->get_layers_count(), 1);
    }

    void suffixFromPath()
    {
        auto reader = make("lumora");
        // The suffix is taken from the path even when opening fails, so no file is needed. It is
        // the text behind the last dot, with its case kept, so the dot in dir.v2 does not count. A
        // name without a dot is used whole.
        QCOMPARE(reader->open_file("model", 0), 0);
        MachineLcd machine;
        QCOMPARE(machine.fromJsonString(reader->get_machine_jsonstr()).first, 0);
        QCOMPARE(machine.key_suffix, std::string("model"));
        reader->open_file("dir.v2/print.LUMORA", 0);
        QCOMPARE(machine.fromJsonString(reader->get_machine_jsonstr()).first, 0);
        QCOMPARE(machine.key_suffix, std::string("LUMORA"));
    }

    void lumorasLayout()
    {
        Job job = small_job(2, 1);
        job.machine.res_x = 1440;
        job.machine.res_y = 2560;
        job.resin.slicepara.zup_speed = 3;
        job.preview = Bytes(4, 0x5A);
        for (Bytes& pixels : job.layer_pixels) pixels.assign(std::size_t(1440) * 2560, 0);
        const std::string file = write_file("lumoras", job);
        QVERIFY(!file.empty());
        // lumoras numbers are stored high byte first. The file opens with a four-byte tag length,
        // here 2, and then the tag. The string needs an explicit size because the literal contains
        // zero bytes.
        QCOMPARE(file.substr(0, 6), std::string("\x00\x00\x00\x02\x00\x31", 6));
        QCOMPARE(at<double>(file, 6, true), 47.25);
        // Unlike in lumora, the speed is stored per second, as it stands in the record.
        QCOMPARE(at<double>(file, 56 + 2, true), 3.0);
        QCOMPARE(at<uint32_t>(file, 82, true), 2u);
        QCOMPARE(at<uint32_t>(file, 86, true), 42u);
        QCOMPARE(at<uint32_t>(file, 94, true), 10u);
        QCOMPARE(file.substr(98, 4), std::string(4, '\x5A'));
        QCOMPARE(at<uint32_t>(file, 102, true), 2u);  // layer count
        // A layer record is a 24-byte head followed by the image bytes. The field at 20 gives the
        // image length in bits and includes the four size bytes, so the next record starts 24 +
        // bits / 8 behind this one.
        const uint32_t bits = at<uint32_t>(file, 106 + 20, true);
        QCOMPARE(at<uint32_t>(file, 106 + 12, true), 1440u);
        QCOMPARE(file.substr(106 + 24, 4), std::string("\xA0\x05\x50\x00", 4));
        QCOMPARE(at<uint32_t>(file, 106 + 24 + bits / 8 + 16, true), 2560u);  // next record's res y
    }

    void lumorasReading()
    {
        Job job = small_job(3, 1);
        job.machine.res_x = 1440;
        job.machine.res_y = 2560;
        job.resin.slicepara.zthick = 0.05f;
        job.resin.slicepara.bott_layers = 1;
        job.preview = Bytes(4, 1);
        for (Bytes& pixels : job.layer_pixels) pixels.assign(std::size_t(1440) * 2560, 255);
        job.print.volume = 0;
        const std::string written = write_file("lumoras", job);
        // A longer tag moves every field behind it.
        std::string file = written;
        // The tag length goes from 2 to 5, and the three new bytes go in at 6, right behind the
        // old tag.
        put<uint32_t>(file, 0, 5, true);
        file.insert(6, "abc");
        bool ok = false;
        auto reader = open_reader("lumoras", file, &ok);
        QVERIFY(ok);
        MachineLcd machine;
        QCOMPARE(machine.fromJsonString(reader->get_machine_jsonstr()).first, 0);
        // 1440 pixels of 47.25 micrometres make 68.04 mm.
        QCOMPARE(machine.print_xsize, float(1440 * 47.25 * 0.001));
        QCOMPARE(reader->get_layers_count(), 3);

        MachinePrintInfo print;
        QCOMPARE(print.fromJsonString(reader->get_print_info()).first, 0);
        // All pixels of the three layers are lit, and the print record gave no volume. The product
        // is formed in double and rounded to float once; double(0.05f) is used because the
        // thickness is stored as a float first.
        QCOMPARE(print.volume, float(3 * 1440 * 2560 * 0.04725 * 0.04725 * double(0.05f) * 0.001));
        QCOMPARE(print.cost, 0.0f);  // the format keeps none
        QVERIFY(print.print_time > 0);

        MachineLayersPara layers;
        QCOMPARE(layers.fromJsonString(reader->get_layers_paras_jsonstr()).first, 0);
        // With one bottom layer, layer 0 comes back with the bottom time and layer 1 with the
        // normal one.
        QCOMPARE(layers.paras[0].exposure_time, job.resin.slicepara.bott_time);
        QCOMPARE(layers.paras[1].exposure_time, job.resin.slicepara.exposure_time);
        QCOMPARE(layers.paras[2].layer_minheight, 0.05f + 0.05f);

        auto image = reader->get_layer_image_buffer(2);
        QVERIFY(image);
        SlicedImageProperty p = image->property;
        Bytes raw(std::size_t(p.line_bytes) * std::size_t(p.height), 0);
        QCOMPARE(image->Decoder(raw.data(), &p), 1);
        QCOMPARE(raw[123456], uint8_t(255));
        QVERIFY(!reader->get_layer_image_buffer(3));
    }

    void lumorasRecordsFollowTheirBits()
    {
        Job job = small_job(0, 1);
        job.machine.res_x = 1440;
        job.machine.res_y = 2560;
        job.preview = Bytes(4, 1);
        std::string file = write_file("lumoras", job);
        QCOMPARE(reader_count(file), 0);

        // Two hand-made records: 800 bits give 100 image bytes.
        put<uint32_t>(file, file.size() - 4, 2, true);
        for (int r = 0; r < 2; ++r) {
            std::string record(24, '\0');
            // The field at 0 is the lit count, 7 for the first record and 8 for the second. The
            // reader finds the 8 only if it steps over 24 + 800 / 8 = 124 bytes from the first
            // record.
            put<uint32_t>(record, 0, uint32_t(7 + r), true);
            put<uint32_t>(record, 20, 800, true);
            file += record + std::string(100, '\x01');
        }
        bool ok = false;
        auto reader = open_reader("lumoras", file, &ok);
        QVERIFY(ok);
        QCOMPARE(reader->get_layers_count(), 2);
        QCOMPARE(reader->get_layer_image_buffer(1)->property.lit_count, 8);
        QCOMPARE(reader->get_layer_image_buffer(1)->encoded.size(), std::size_t(100));

        // The last record now has 99 of its 100 image bytes, which is enough to fail the reading.
        std::string cut = file.substr(0, file.size() - 1);
        open_reader("lumoras", cut, &ok);
        QVERIFY(!ok);
        std::string huge = file;
        // A tag length far beyond the end of the file has to fail as well.
        put<uint32_t>(huge, 0, 0x7FFFFFFF, true);
        open_reader("lumoras", huge, &ok);
        QVERIFY(!ok);
    }

private:
    static int reader_count(const std::string& file)
    {
        bool ok = false;
        auto reader = open_reader("lumoras", file, &ok);
        // -1 tells a failed read from a file that holds no layers.
        return ok ? reader->get_layers_count() : -1;
    }
};

QTEST_APPLESS_MAIN(tst_LumoraFiles)
#include "tst_LumoraFiles.moc"
