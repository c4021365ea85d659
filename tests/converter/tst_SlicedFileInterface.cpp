/*
 * Writes and reads small sliced files through the common interface, once for each format key. The
 * helpers build the JSON inputs, and writeOneLayer feeds a writer in the converter's order:
 * preview, machine and resin, layers and print info first, then header, preview, layer table,
 * layer image and tails. The tests wrap open_file and close_file around that sequence, where mode
 * 1 opens for writing and 0 for reading. They cover a path that cannot be opened, a full round
 * trip, and the padding of image lines, which needs no file at all.
 */
#include <QTemporaryDir>
#include <QTest>

#include <fstream>

#include "driver/CreateInstance.h"
#include "driver/LumoraMachines.h"
#include "driver/MachineLayersPara.h"
#include "driver/MachinePrintInfo.h"
#include "driver/ResinPara.h"
#include "formats/sliced_file_interface.h"

namespace {

std::string machineJson(int width)
{
    // This is a copy of the table entry, so the changed resolution does not leak into other tests.
    // Three rows keep the images small.
    MachineLcd row = LumoraMachineMap.at(0);
    row.res_x = width;
    row.res_y = 3;
    return row.toJsonString();
}

std::string layersJson(int count)
{
    MachineLayersPara layers;
    layers.count = count;
    return layers.toJsonString();
}

// Every call of the converter's order on a writer, with one layer.
void writeOneLayer(sliced_file_interface& writer, int width)
{
    auto preview = CreateInstance::newPrevImage(writer.get_previmage_info(machineJson(width)));
    preview->property = {1, 1, 4, 1};
    const unsigned char pixel[4] = {1, 2, 3, 255};
    preview->Encoder(pixel, &preview->property);
    writer.set_preview_image_buffer(preview);
    writer.set_machine_resin_paras(machineJson(width), ResinPara().toJsonString());
    writer.set_layers_paras(layersJson(1));
    writer.set_print_info(MachinePrintInfo().toJsonString());
    writer.write_file_header();
    writer.write_preview_image();
    writer.write_layers_paras();
    auto layer = CreateInstance::newSlicedImage(writer.get_layerimage_info(machineJson(width)));
    // The layer takes its property from the writer, which has the machine values by now, before
    // its raw buffer is sized and encoded.
    layer->property = writer.get_slicedimage_property();
    std::vector<unsigned char> raw(layer->rawBufferSize(), 255);
    layer->Encoder(raw.data(), &layer->property);
    writer.write_layer_image(layer, 0);
    writer.write_tails();
}

}  // namespace

class TestSlicedFileInterface : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test does not run slots ending in _data as tests. The other _data slots call this one, so
    // each test runs once per format.
    void formats_data();
    void failedOpenWritesNothing();
    void failedOpenWritesNothing_data() { formats_data(); }
    void filesByPath();
    void filesByPath_data() { formats_data(); }
    void lineBytesArePadded();
    void lineBytesArePadded_data() { formats_data(); }
};

void TestSlicedFileInterface::formats_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("gf") << "gf" << "gf";
    QTest::newRow("qfs") << "qfsImg" << "qfs";
}

void TestSlicedFileInterface::failedOpenWritesNothing()
{
    QFETCH(QString, key);
    QFETCH(QString, suffix);
    QTemporaryDir dir;
    // The folder "missing" is never created, so opening fails in either mode.
    const std::string path = dir.filePath("missing/out." + suffix).toStdString();
    auto writer = CreateInstance::newSlicedFile(key.toStdString());
    QVERIFY(writer);
    QCOMPARE(writer->open_file(path, 1), 0);
    // A writer that failed to open must still take the whole sequence of calls without creating
    // the file.
    writeOneLayer(*writer, 8);
    writer->close_file();
    QVERIFY(!std::ifstream(path).good());

    auto reader = CreateInstance::newSlicedFile(key.toStdString());
    QCOMPARE(reader->open_file(path, 0), 0);
    QVERIFY(!reader->get_layer_image_buffer(0));
}

void TestSlicedFileInterface::filesByPath()
{
    QFETCH(QString, key);
    QFETCH(QString, suffix);
    QTemporaryDir dir;
    const std::string path = dir.filePath("job." + suffix).toStdString();
    auto writer = CreateInstance::newSlicedFile(key.toStdString());
    QCOMPARE(writer->open_file(path, 1), 1);
    QCOMPARE(writer->get_filepath(), path);
    writeOneLayer(*writer, 8);
    QCOMPARE(writer->close_file(), 1);

    auto reader = CreateInstance::newSlicedFile(key.toStdString());
    QCOMPARE(reader->open_file(path, 0), 1);
    // The sections are read in the order in which they were written, before any layer is asked
    // for.
    QCOMPARE(reader->read_file_header(), 1);
    QCOMPARE(reader->read_preview_image(), 1);
    QCOMPARE(reader->read_sliced_paras(), 1);
    QCOMPARE(reader->read_layers_paras(), 1);
    reader->get_machine_jsonstr();
    QCOMPARE(reader->get_layers_count(), 1);
    auto layer = reader->get_layer_image_buffer(0);
    QVERIFY(layer);
    // With one layer, index 1 is the first past the end and yields null.
    QVERIFY(!reader->get_layer_image_buffer(1));
    std::vector<unsigned char> raw(layer->rawBufferSize(), 0);
    layer->Decoder(raw.data(), &layer->property);
    // The layer was written with 255 throughout; the check lets the codec lose one level.
    QVERIFY(raw[0] >= 254);
    reader->close_file();
    // Closed objects still answer from what they hold.
    QCOMPARE(reader->get_layers_count(), 1);
}

// A width of 1439 needs lines of 1440 bytes, while the property still reports the true width. Both
// ways of asking, from the stored parameters and from JSON passed in, must agree.
void TestSlicedFileInterface::lineBytesArePadded()
{
    QFETCH(QString, key);
    auto writer = CreateInstance::newSlicedFile(key.toStdString());
    writer->set_preview_image_buffer(CreateInstance::newPrevImage(writer->get_previmage_info("{}")));
    writer->set_machine_resin_paras(machineJson(1439), ResinPara().toJsonString());
    const SlicedImageProperty property = writer->get_slicedimage_property();
    QCOMPARE(property.width, 1439);
    QCOMPARE(property.line_bytes, 1440);
    QCOMPARE(property.lit_count, 0);
    QCOMPARE(writer->get_layerimage_info(machineJson(1439)).line_bytes, 1440);
}

QTEST_APPLESS_MAIN(TestSlicedFileInterface)
#include "tst_SlicedFileInterface.moc"
