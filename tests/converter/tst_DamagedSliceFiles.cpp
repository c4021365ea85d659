// Slice files damaged the way fuzzing found harmful: each must be refused by
// the reader step that finds the damage, or read in full with pictures whose
// sizes the file can hold, as a conversion reads them.

#include <QtTest>

#include "driver/CreateInstance.h"
#include "driver/RawPictures.h"
#include "formats/sliced_file_interface.h"

#include <fstream>
#include <iterator>
#include <sstream>

namespace {

std::string sliceFixture(const QString& name)
{
    std::ifstream file(VOLMIRAX_SOURCE_DIR "/tests/converter/fixtures/damaged/" + name.toStdString(),
                       std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The index of the first reading step that refuses the file, 4 when none does.
int firstRefusingStep(sliced_file_interface& reader)
{
    int (sliced_file_interface::*const steps[])() = {
        &sliced_file_interface::read_file_header, &sliced_file_interface::read_preview_image,
        &sliced_file_interface::read_sliced_paras, &sliced_file_interface::read_layers_paras};
    for (int i = 0; i < 4; ++i)
        if (!(reader.*steps[i])())
            return i;
    return 4;
}

} // namespace

class tst_DamagedSliceFiles : public QObject
{
    Q_OBJECT

private slots:
    void readAsAConversionReads_data();
    void readAsAConversionReads();
};

void tst_DamagedSliceFiles::readAsAConversionReads_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("refusedBy"); // reading step; 4: read in full
    QTest::addColumn<int>("previewBytesPerPixel");
    QTest::addColumn<bool>("layersRefused"); // decoding refuses the layers

    // A preview of no rows but a width whose line length overflows.
    QTest::newRow("gf preview width") << "gf-preview-width-overflow.gf" << "gf" << 1 << 3 << false;
    QTest::newRow("lumora preview width") << "lumora-preview-width-overflow.lumora" << "lumora" << 1 << 2 << false;
    QTest::newRow("lumoras preview width") << "lumoras-preview-width-overflow.lumoras" << "lumoras" << 1 << 2 << false;
    QTest::newRow("qfs preview width") << "qfs-preview-width-overflow.qfs" << "qfsImg" << 1 << 2 << false;
    // 8192 x 8192 preview pixels from 96 bytes of runs: 256 MB to decode.
    QTest::newRow("lumora preview larger than its runs") << "lumora-preview-beyond-data.lumora" << "lumora" << 1 << 2 << false;
    // Layers of no pixels: nothing to decode, nothing to write into.
    // 31744 x 2048 pixels from layers of some 50 bytes of 2-byte runs: each
    // would have taken 65 MB to decode.
    QTest::newRow("qfs layers shorter than their size") << "qfs-layers-shorter-than-their-size.qfs" << "qfsImg" << 4
                                                         << 2 << true;
    QTest::newRow("qfs layer without pixels") << "qfs-layer-without-pixels.qfs" << "qfsImg" << 4 << 2 << false;
}

void tst_DamagedSliceFiles::readAsAConversionReads()
{
    QFETCH(QString, file);
    QFETCH(QString, key);
    QFETCH(int, refusedBy);
    QFETCH(int, previewBytesPerPixel);
    QFETCH(bool, layersRefused);
    const std::string bytes = sliceFixture(file);
    QVERIFY(!bytes.empty());
    std::shared_ptr<sliced_file_interface> reader = CreateInstance::newSlicedFile(key.toStdString());
    QVERIFY(reader);
    const std::string suffix = file.section('.', -1).toStdString();
    QVERIFY(reader->set_filemem(std::make_shared<std::stringstream>(bytes), suffix, 0));
    QCOMPARE(firstRefusingStep(*reader), refusedBy);
    if (refusedBy < 4)
        return;

    // The parameter texts come first: readers pick the layer codec there.
    reader->get_machine_jsonstr();
    reader->get_sliced_paras_jsonstr();
    reader->get_print_info();
    reader->get_layers_paras_jsonstr();
    std::vector<unsigned char> raw;
    if (std::shared_ptr<PrevImage> preview = reader->get_preview_image_buffer(1)) {
        const PrevImage::Property& p = preview->property;
        QVERIFY(PrevImage::acceptableSize(p.width, p.height));
        QVERIFY(int64_t(p.line_bytes) >= int64_t(previewBytesPerPixel) * p.width);
        PrevImage::Property description;
        QVERIFY(RawPictures::decodePreview(*preview, raw, description));
    }
    for (int i = 0; i < reader->get_layers_count(); ++i) {
        // A layer the reader cannot give ends the conversion with its message.
        std::shared_ptr<SlicedImage> layer = reader->get_layer_image_buffer(i);
        if (!layer)
            break;
        QCOMPARE(RawPictures::decodeLayer(*layer, layer->property, raw), !layersRefused);
    }
}

QTEST_APPLESS_MAIN(tst_DamagedSliceFiles)
#include "tst_DamagedSliceFiles.moc"
