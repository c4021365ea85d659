/*
 * Runs conversions between two scripted slice files and checks what reaches the writer, the disk
 * and stderr; worker counts, direction detection and command line errors are tested apart from
 * that. One class plays both ends: as reader it makes layers computed from their index, as writer
 * it keeps what it is given. A test sets fields on the fresh pair made by init(), calls convert(),
 * then looks at the returned status, the captured stderr text, the recorded calls and the files
 * left in the temporary folder. Failures are scripted by operation name, so the names in the data
 * tables must match those the scripted file passes to step_().
 */
#include <QtTest>

#include "converter/support/CapturedOutput.h"
#include "driver/ConversionPipeline.h"
#include "driver/DynamicCreate.h"
#include "driver/KestranoCommandLine.h"
#include "formats/sliced_file_interface.h"

#include <fstream>
#include <mutex>
#include <stdexcept>

// Codecs that keep raw pixels as they are, so a conversion through them
// must hand every byte from the reader to the writer.
class TestRawLayer : public SlicedImage, public DynamicCreate<TestRawLayer>
{
public:
    // Copied from the slice file's decoderThrows when a layer is made, so the exception comes from
    // decoding and not from reading the file.
    bool throwOnDecode = false;
    int Encoder(const unsigned char* raw, SlicedImageProperty* p) override
    {
        // The byte count comes from the caller's property, not from the buffer: 2 rows of 8 bytes
        // make 16. Padding at the end of a row is kept too.
        encoded.assign(raw, raw + size_t(p->height) * size_t(p->line_bytes));
        return 1;
    }
    int Decoder(unsigned char* raw, SlicedImageProperty*) override
    {
        if (throwOnDecode)
            throw std::runtime_error("decoder broke");
        // Copies as many bytes as are stored and ignores the property, so raw must have room for
        // all of them.
        std::copy(encoded.begin(), encoded.end(), raw);
        return 1;
    }
    int DecoderBinary(unsigned char* raw, SlicedImageProperty* p) override { return Decoder(raw, p); }
    // The copy constructor takes throwOnDecode along, so a clone of a throwing layer throws as
    // well.
    std::shared_ptr<SlicedImage> Clone() const override { return std::make_shared<TestRawLayer>(*this); }
};

class TestRawPreview : public PrevImage, public DynamicCreate<TestRawPreview>
{
public:
    int Encoder(const unsigned char* raw, Property* p) override
    {
        encoded.assign(raw, raw + size_t(p->height) * size_t(p->line_bytes));
        return 1;
    }
    int Decoder(unsigned char* raw, Property*) override
    {
        std::copy(encoded.begin(), encoded.end(), raw);
        return 1;
    }
};

// A slice file that plays reader or writer, records what it is asked, and
// fails or throws at a named operation.
class ScriptedSliceFile : public sliced_file_interface
{
public:
    int32_t layerCount = 3;
    // 5 x 2 pixels in rows of 8 bytes, so a layer takes 16 bytes and its rows are wider than its
    // pixels.
    SlicedImageProperty layout{5, 2, 8, 1, 0};
    // Name of the operation that returns 0. While it is empty it matches no operation, and the
    // same holds for throwAt.
    std::string failAt;
    std::string throwAt;
    bool decoderThrows = false;

    // Operations in the order they were asked for, with direct repeats folded into one entry by
    // step_().
    std::vector<std::string> calls;
    // Parameter texts in order of arrival. They are stored before step_() runs, so a call scripted
    // to fail still leaves its text here.
    std::vector<std::string> texts;
    std::vector<std::vector<unsigned char>> writtenLayers;
    std::vector<unsigned char> writtenPreview;

    // A nonzero mode means writing. Success depends on the real file system, because the result of
    // step_() is not used here: throwAt works for this operation, failAt does not.
    int open_file(const std::string& path, int mode) override
    {
        // Comes first, so a scripted throw leaves no file behind and no path for close_file() to
        // write to.
        step_("open_file");
        filepath_ = path;
        m_writing = mode != 0;
        if (m_writing) {
            // Creates the file or empties an existing one. A missing parent folder makes this
            // fail, which unwritableOutputFolder() relies on.
            std::ofstream create(path, std::ios::binary);
            return create ? 1 : 0;
        }
        return std::ifstream(path).good() ? 1 : 0;
    }
    int set_filemem(std::shared_ptr<std::stringstream>, const std::string&, int) override { return 0; }
    generate_imageinfo get_layerimage_info(const std::string&) override
    {
        // The last value names the codec by its class name in lower case; TestRawLayer must stay
        // registered for the writer's layers to be made.
        return {layout.width, layout.height, layout.line_bytes, "testrawlayer"};
    }
    // Differs on purpose from the 3 x 2 preview that the reader hands out, so a preview resized to
    // these numbers would fail the pixel comparison.
    generate_imageinfo get_previmage_info(const std::string&) override { return {224, 168, 448, "testrawpreview"}; }
    SlicedImageProperty get_slicedimage_property() const override { return layout; }
    std::string get_print_info() override { return "print"; }
    int read_file_header() override { return step_("read_file_header"); }
    int read_preview_image() override { return step_("read_preview_image"); }
    int read_sliced_paras() override { return step_("read_sliced_paras"); }
    int read_layers_paras() override { return step_("read_layers_paras"); }
    std::string get_machine_jsonstr() override { return "machine"; }
    std::string get_sliced_paras_jsonstr() override { return "sliced"; }
    std::string get_layers_paras_jsonstr() override { return "layers"; }
    generate_softwareinfo get_software_info() override { return {}; }
    generate_slicedmodel_info get_slicedmodel_info() override { return {}; }
    std::shared_ptr<PrevImage> get_preview_image_buffer(int order) override
    {
        auto preview = std::make_shared<TestRawPreview>();
        preview->property = {3, 2, 0, order};
        // Four bytes for each of the 3 x 2 pixels, 24 in all, with the values 100 to 123.
        for (int i = 0; i < 3 * 2 * 4; ++i)
            preview->encoded.push_back((unsigned char)(100 + i));
        return preview;
    }
    std::shared_ptr<SlicedImage> get_layer_image_buffer(int index) override
    {
        // A scripted failure shows up as a null layer, since this operation has no status to
        // return.
        if (!step_("get_layer_image_buffer"))
            return nullptr;
        auto layer = std::make_shared<TestRawLayer>();
        layer->throwOnDecode = decoderThrows;
        layer->property = layout;
        // The bytes follow from the index, so a test can make the expected layer again later.
        // Layer 1 holds 16 to 31 and layer 2 holds 32 to 47; the cast wraps at 256, so layer 16
        // starts at 0 again.
        for (int i = 0; i < layout.height * layout.line_bytes; ++i)
            layer->encoded.push_back((unsigned char)(index * 16 + i));
        return layer;
    }
    int get_layers_count() const override { return layerCount; }
    int set_machine_resin_paras(const std::string& machine, const std::string& resin) override
    {
        texts.push_back(machine);
        texts.push_back(resin);
        return step_("set_machine_resin_paras");
    }
    int set_preview_image_buffer(std::shared_ptr<PrevImage> preview) override
    {
        writtenPreview = preview->encoded;
        return step_("set_preview_image_buffer");
    }
    int set_layers_paras(const std::string& layers) override
    {
        texts.push_back(layers);
        return step_("set_layers_paras");
    }
    int set_print_info(const std::string& print) override
    {
        texts.push_back(print);
        return step_("set_print_info");
    }
    // This setter and the next one bypass step_(), so they do not appear in calls and cannot be
    // scripted to fail.
    int set_software_info(const generate_softwareinfo&) override { return 1; }
    int set_slicedmodel_info(const generate_slicedmodel_info&) override { return 1; }
    int write_file_header() override { return step_("write_file_header"); }
    int write_preview_image() override { return step_("write_preview_image"); }
    int write_layers_paras() override { return step_("write_layers_paras"); }
    int write_layer_image(std::shared_ptr<SlicedImage> image, int index) override
    {
        // Accepts a layer only when its index equals the number already stored. After layers 0 and
        // 1 just index 2 passes; a skipped, repeated or early layer returns 0 and so counts as a
        // failed write.
        if (index != int(writtenLayers.size()))
            return 0;
        // Stored before the scripted result is known, so a write told to fail still adds its
        // layer.
        writtenLayers.push_back(image->encoded);
        return step_("write_layer_image");
    }
    int write_tails() override { return step_("write_tails"); }
    int close_file() override
    {
        // Reading leaves the file alone, and closing before any open has no path to write to.
        if (m_writing && !filepath_.empty()) {
            // Appends, so a second close would write the word twice and the comparison with
            // "converted" would notice. The text is written before step_(), so a failing close
            // leaves a finished-looking file that still must not replace the target.
            std::ofstream out(filepath_, std::ios::binary | std::ios::app);
            out << "converted";
        }
        return step_("close_file");
    }

private:
    // Records first, then throws or returns, so the failing operation is itself found in calls.
    // Returns 1 for success and 0 for failure, like the operations that pass its result on.
    int step_(const std::string& name)
    {
        // Forty layer writes in a row become one entry, which keeps the expected list independent
        // of the layer count. An operation that comes back after a different one is listed again.
        if (calls.empty() || calls.back() != name)
            calls.push_back(name);
        if (name == throwAt)
            throw std::runtime_error("scripted failure");
        return name == failAt ? 0 : 1;
    }

    bool m_writing = false;
};

namespace {

QString readAll(const QString& path)
{
    QFile file(path);
    // The marker text tells a missing file from an empty one when a comparison fails.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString("<missing>");
}

void writeFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    // QVERIFY returns from this helper only; the calling test runs on, already marked as failed.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(data);
}

} // namespace

// The temporary folder lives as long as the test object and is shared by all tests, so init() has
// to empty it. The two slice files are replaced for each run, which keeps scripted failures and
// recorded calls from leaking into the next one.
class tst_ConversionPipeline : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void convertsEveryLayerInOrder();
    void emptyInputStillWritesTheOutput();
    void failuresKeepTheTarget_data();
    void failuresKeepTheTarget();
    void missingInputLeavesNoOutput();
    void unwritableOutputFolder();
    void layerSizesMustAgree();
    void workerCount_data();
    void workerCount();
    void direction_data();
    void direction();
    void commandLineErrors_data();
    void commandLineErrors();

private:
    int convert(const char* inputError = nullptr, const char* outputError = nullptr);

    QTemporaryDir m_dir;
    QString m_input;
    QString m_target;
    std::shared_ptr<ScriptedSliceFile> m_reader;
    std::shared_ptr<ScriptedSliceFile> m_writer;
    std::string m_stderr;
};

// Qt Test calls this before each test function and again before each data row.
void tst_ConversionPipeline::init()
{
    // Removes the folder itself along with its contents, so the next line has to make it again.
    QDir(m_dir.path()).removeRecursively();
    QDir().mkpath(m_dir.path());
    m_input = m_dir.filePath("in.gf");
    m_target = m_dir.filePath("out.qfs");
    writeFile(m_input, "source");
    m_reader = std::make_shared<ScriptedSliceFile>();
    m_writer = std::make_shared<ScriptedSliceFile>();
    m_stderr.clear();
}

// Runs one conversion with the current reader, writer and paths. The two optional texts are the
// lines expected on stderr ahead of the detailed message when the input or the output cannot be
// opened.
int tst_ConversionPipeline::convert(const char* inputError, const char* outputError)
{
    ConversionFiles files{m_reader, m_writer, inputError, outputError};
    // Not a status that any test expects, so a run that sets none fails the comparison.
    int status = -1;
    // Descriptor 2 is stderr. The status is passed out by reference because the lambda returns
    // nothing.
    m_stderr = captureOutput(2, [&] {
        status = ConversionPipeline(files, m_input.toStdString(), m_target.toStdString()).run();
    });
    return status;
}

void tst_ConversionPipeline::convertsEveryLayerInOrder()
{
    // Enough layers for decoding to overlap between workers, while the writer still insists on
    // rising indexes.
    m_reader->layerCount = 40;
    QCOMPARE(convert(), 0);
    QCOMPARE(readAll(m_target), QString("converted"));
    // The exact listing also proves that no working file is left beside the target.
    QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files), QStringList({"in.gf", "out.qfs"}));

    const std::vector<std::string> writerCalls = {
        "open_file",        "set_preview_image_buffer", "set_machine_resin_paras", "set_layers_paras",
        "set_print_info",   "write_file_header",        "write_preview_image",     "write_layers_paras",
        "write_layer_image", "write_tails",             "close_file"};
    QVERIFY(m_writer->calls == writerCalls);
    // The reader's sliced parameters arrive as the resin argument, hence "sliced" in second place.
    const std::vector<std::string> texts = {"machine", "sliced", "layers", "print"};
    QVERIFY(m_writer->texts == texts);

    QCOMPARE(m_writer->writtenLayers.size(), size_t(40));
    for (int i = 0; i < 40; ++i) {
        // Asks the reader for the layer again after the run; it is rebuilt from the index and does
        // not depend on what the pipeline did with the first one.
        auto expected = m_reader->get_layer_image_buffer(i)->encoded;
        QVERIFY2(m_writer->writtenLayers[size_t(i)] == expected, qPrintable(QString("layer %1").arg(i)));
    }
    // The preview keeps the source's size and pixels.
    QCOMPARE(m_writer->writtenPreview, m_reader->get_preview_image_buffer(1)->encoded);

    // One dot for each layer, then a line break.
    QCOMPARE(QString::fromStdString(m_stderr),
             QString("converter begin...\n") + QString(40, '.') + "\nconverter done.\nconverter write ok.\n");
}

void tst_ConversionPipeline::emptyInputStillWritesTheOutput()
{
    m_reader->layerCount = 0;
    QCOMPARE(convert(), 0);
    // Without layers the row of dots is empty but its line break stays.
    QCOMPARE(QString::fromStdString(m_stderr), QString("converter begin...\n\nconverter done.\nconverter write ok.\n"));
    QVERIFY(m_writer->writtenLayers.empty());
    QCOMPARE(m_writer->calls.back(), std::string("close_file"));
    QCOMPARE(readAll(m_target), QString("converted"));
}

void tst_ConversionPipeline::failuresKeepTheTarget_data()
{
    QTest::addColumn<QString>("side");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<bool>("throws");
    for (const char* step : {"read_file_header", "read_preview_image", "read_layers_paras", "get_layer_image_buffer"})
        QTest::newRow(step) << "reader" << step << false;
    for (const char* step : {"set_preview_image_buffer", "set_machine_resin_paras", "write_file_header",
                             "write_layers_paras", "write_layer_image", "write_tails", "close_file"})
        QTest::newRow(step) << "writer" << step << false;
    QTest::newRow("reader throws on open") << "reader" << "open_file" << true;
    QTest::newRow("reader throws reading") << "reader" << "read_sliced_paras" << true;
    QTest::newRow("writer throws") << "writer" << "set_layers_paras" << true;
    // The operation is empty, so no named step throws; the failure comes from decoderThrows alone.
    QTest::newRow("decoder throws on a worker") << "decoder" << "" << true;
}

void tst_ConversionPipeline::failuresKeepTheTarget()
{
    QFETCH(QString, side);
    QFETCH(QString, operation);
    QFETCH(bool, throws);
    // An earlier output must survive a failed conversion unchanged, even when the failure comes as
    // late as close_file.
    writeFile(m_target, "old");
    // The "decoder" side falls to the reader, which is the one that makes the throwing layers.
    ScriptedSliceFile& file = side == "writer" ? *m_writer : *m_reader;
    (throws ? file.throwAt : file.failAt) = operation.toStdString();
    m_reader->decoderThrows = side == "decoder";

    QCOMPARE(convert(), 2);
    QCOMPARE(readAll(m_target), QString("old"));
    QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files), QStringList({"in.gf", "out.qfs"}));
    QVERIFY(m_stderr.find("conversion failed: ") != std::string::npos);
    QVERIFY(m_stderr.find("converter write ok.") == std::string::npos);
}

void tst_ConversionPipeline::missingInputLeavesNoOutput()
{
    m_input = m_dir.filePath("absent.qfs");
    // Both texts are passed, yet just the one for the input may appear, as the exact comparison
    // below shows.
    QCOMPARE(convert("open qfs file error!!", "open vexil file error!!"), 2);
    QCOMPARE(QString::fromStdString(m_stderr),
             "open qfs file error!!\ninput file \"" + m_input + "\": No such file or directory\n");
    QVERIFY(!QFile::exists(m_target));
    // The output was never opened.
    QVERIFY(std::find(m_writer->calls.begin(), m_writer->calls.end(), "open_file") == m_writer->calls.end());
}

void tst_ConversionPipeline::unwritableOutputFolder()
{
    m_target = m_dir.filePath("no/such/folder/out.qfs");
    // An output that cannot be opened gives status 1, while a missing input or a failed conversion
    // gives 2.
    QCOMPARE(convert("open qfs file error!!", "open vexil file error!!"), 1);
    QCOMPARE(QString::fromStdString(m_stderr),
             "open vexil file error!!\noutput file \"" + m_target + "\": No such file or directory\n");
    QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files), QStringList({"in.gf"}));
}

void tst_ConversionPipeline::layerSizesMustAgree()
{
    writeFile(m_target, "old");
    // The reader's layers become 6 pixels wide and the writer's stay at 5. Both still take 16
    // bytes, so comparing byte counts would not notice; the width itself has to be checked.
    m_reader->layout = {6, 2, 8, 1, 0};
    QCOMPARE(convert(), 2);
    QVERIFY(m_stderr.find("layer 0 is 6 x 2 pixels, the output's layers are 5 x 2") != std::string::npos);
    QVERIFY(m_writer->writtenLayers.empty());
    QCOMPARE(readAll(m_target), QString("old"));
}

void tst_ConversionPipeline::workerCount_data()
{
    QTest::addColumn<unsigned>("threads");
    QTest::addColumn<int>("workers");
    // Zero is what the standard library reports when the thread count is unknown. Zero and one
    // both expect two workers, while two and eight expect one fewer than the threads.
    QTest::newRow("unknown") << 0u << 2;
    QTest::newRow("one") << 1u << 2;
    QTest::newRow("two") << 2u << 1;
    QTest::newRow("eight") << 8u << 7;
}

void tst_ConversionPipeline::workerCount()
{
    QFETCH(unsigned, threads);
    QFETCH(int, workers);
    QCOMPARE(ConversionPipeline::workerCount(threads), workers);
}

// The flag follows the side that is not gf: the output's suffix when the input is gf, otherwise
// the input's. It is 1 for qfs and 0 for the other suffixes listed, in either letter case.
void tst_ConversionPipeline::direction_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("output");
    QTest::addColumn<bool>("gfInput");
    QTest::addColumn<int>("flag");
    QTest::newRow("gf to qfs") << "a.gf" << "b.qfs" << true << 1;
    // The dot in the folder name must not be taken for the start of the suffix.
    QTest::newRow("GF to QFS") << "dir.x/A.GF" << "B.QFS" << true << 1;
    QTest::newRow("gf to qf0") << "a.gf" << "b.qf0" << true << 0;
    QTest::newRow("gf to qfmb") << "a.gf" << "b.qfmb" << true << 0;
    QTest::newRow("qfs to gf") << "a.Qfs" << "b.gf" << false << 1;
    QTest::newRow("qf0 to gf") << "a.qf0" << "b.gf" << false << 0;
    QTest::newRow("bin") << "a.bin" << "b.gf" << false << 0;
    // A name without a dot counts as a suffix as a whole, so "qfs" gives 1.
    QTest::newRow("no dot") << "qfs" << "b.gf" << false << 1;
    QTest::newRow("gf inside a name") << "a.gf.qfs" << "b.gf" << false << 1;
}

void tst_ConversionPipeline::direction()
{
    QFETCH(QString, input);
    QFETCH(QString, output);
    QFETCH(bool, gfInput);
    QFETCH(int, flag);
    // Starts at a value no row expects, so read_helper() has to set the flag itself.
    int actualFlag = -1;
    QCOMPARE(read_helper(input.toStdString(), output.toStdString(), actualFlag), gfInput);
    QCOMPARE(actualFlag, flag);
}

void tst_ConversionPipeline::commandLineErrors_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("tail");
    QTest::newRow("no arguments") << QStringList{"conv"}
                                  << "Please check commandline information.\nUsage: conv infile outfile\n";
    QTest::newRow("one argument") << QStringList{"conv", "a.gf"}
                                  << "Please check commandline information.\nUsage: conv infile outfile\n";
    QTest::newRow("empty output") << QStringList{"conv", "a.gf", ""}
                                  << "------\nError: Please Check input filepath and output filepath!";
    QTest::newRow("empty input") << QStringList{"conv", "", "b.qfs"}
                                 << "------\nError: Please Check input filepath and output filepath!";
    QTest::newRow("extra argument") << QStringList{"conv", "a.gf", "b.qfs", "extra"}
                                    << "------\nUnexpected argument: extra\nPlease check commandline information.\n"
                                       "Usage: conv infile outfile\n";
}

void tst_ConversionPipeline::commandLineErrors()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, tail);
    // Owns the bytes that argv points to, so it is filled completely before pointers are taken and
    // must outlive the call.
    std::vector<QByteArray> texts;
    for (const QString& a : arguments)
        texts.push_back(a.toUtf8());
    std::vector<char*> argv;
    // The reference must not be const, because argv needs writable characters.
    for (QByteArray& t : texts)
        argv.push_back(t.data());
    // Ends the list with a null pointer as main() receives it; the count passed on leaves it out.
    argv.push_back(nullptr);
    int status = -1;
    const QString err = QString::fromStdString(
        captureOutput(2, [&] { status = runKestranoPlugin(int(texts.size()), argv.data()); }));
    QCOMPARE(status, 1);
    QVERIFY(err.startsWith("----- Kestrano File Format Converter. ---------\n"));
    QVERIFY2(err.endsWith(tail), qPrintable(err));
    QVERIFY(err.contains("\nversion:          2.2.15\n"));
    // Eight line breaks belong to the banner, including the dashed line. A tail that starts with
    // that line would count it twice, so one is taken off: no arguments gives 8 + 2 = 10, an extra
    // argument 8 + 4 - 1 = 11.
    QCOMPARE(err.count('\n'), 8 + tail.count('\n') - (tail.startsWith("------") ? 1 : 0));
}

// No application object is created. The test class is declared in this source file, so the moc
// output has to be included below it.
QTEST_APPLESS_MAIN(tst_ConversionPipeline)
#include "tst_ConversionPipeline.moc"
