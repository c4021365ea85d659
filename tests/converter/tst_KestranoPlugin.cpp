#include <QtTest>

#include "driver/CreateInstance.h"
#include "driver/LumoraMachines.h"
#include "driver/LumoraResins.h"
#include "driver/MachineLayersPara.h"
#include "driver/MachinePrintInfo.h"
#include "formats/sliced_file_interface.h"

#include <nlohmann/json.hpp>

namespace {

const int layerWidth = 64;
const int layerHeight = 40;
const int layerCount = 5;

const char* const banner =
    "----- Kestrano File Format Converter. ---------\n"
    "Used For Change Gf File to Kestrano machine file.\n"
    "Support Format:   qfs, qf0, qfx, qfmo, qfms, qfmx, qfsq, qfma, qfmb, qn3, qn3m, dlp, \n";

int lineBytes()
{
    return (layerWidth + 3) / 4 * 4;
}

// Dark and lit only, so that every layer codec keeps it exactly (the gf
// codec keeps 7 bits, so lit is 254): a block that moves with the layer.
std::vector<unsigned char> layerPixels(int layer)
{
    std::vector<unsigned char> raw(size_t(lineBytes()) * layerHeight, 0);
    for (int y = 5 + layer; y < 25 + layer; ++y)
        for (int x = 10 + 3 * layer; x < 40; ++x)
            raw[size_t(y * lineBytes() + x)] = 254;
    return raw;
}

std::vector<unsigned char> decoded(const std::shared_ptr<SlicedImage>& image)
{
    std::vector<unsigned char> raw(size_t(lineBytes()) * layerHeight, 0);
    if (image && image->property.width == layerWidth && image->property.height == layerHeight &&
        image->property.line_bytes == lineBytes())
        image->Decoder(raw.data(), &image->property);
    for (int y = 0; y < layerHeight; ++y) // the row padding is nobody's pixel
        for (int x = layerWidth; x < lineBytes(); ++x)
            raw[size_t(y * lineBytes() + x)] = 0;
    return raw;
}

std::string machineText(const std::string& printer)
{
    MachineLcd row = LumoraMachineMap.at(printer);
    row.res_x = layerWidth;
    row.res_y = layerHeight;
    return row.toJsonString();
}

std::string resinText(const std::string& printer)
{
    ResinPara resin;
    resin.property = BasicResinProperty;
    resin.slicepara = LumoraBasicResinMap.at(printer);
    return resin.toJsonString();
}

std::string layersText(int count)
{
    MachineLayersPara layers;
    layers.count = count;
    for (int i = 0; i < count; ++i)
        layers.paras.push_back({i, 6, 3, i < 2 ? 30.0f : 2.5f, 0.05f, 0.05f * float(i)});
    return layers.toJsonString();
}

void setPreview(sliced_file_interface& writer, const std::string& machine)
{
    std::shared_ptr<PrevImage> preview = CreateInstance::newPrevImage(writer.get_previmage_info(machine));
    QVERIFY(preview);
    preview->property = {32, 24, 32 * 4, 1};
    std::vector<unsigned char> raw(32 * 24 * 4, 255);
    for (size_t i = 0; i < raw.size(); i += 4)
        raw[i] = (unsigned char)(i % 251);
    preview->Encoder(raw.data(), &preview->property);
    QVERIFY(writer.set_preview_image_buffer(preview));
}

// The gf file as the main program hands it over, with or without a print
// time.
void writeGf(const QString& path, const std::string& printer, uint32_t printTime, int layers = layerCount)
{
    std::shared_ptr<sliced_file_interface> writer = CreateInstance::newSlicedFile("gf");
    QVERIFY(writer);
    QVERIFY(writer->open_file(path.toStdString(), 1));
    const std::string machine = machineText(printer);
    setPreview(*writer, machine);
    QVERIFY(writer->set_machine_resin_paras(machine, resinText(printer)));
    QVERIFY(writer->set_layers_paras(layersText(layers)));
    MachinePrintInfo info{printTime, 0, 0, "$"};
    QVERIFY(writer->set_print_info(info.toJsonString()));
    QVERIFY(writer->write_file_header() && writer->write_preview_image() && writer->write_layers_paras());
    const generate_imageinfo layerInfo = writer->get_layerimage_info(machine);
    for (int i = 0; i < layers; ++i) {
        std::shared_ptr<SlicedImage> layer = CreateInstance::newSlicedImage(layerInfo);
        QVERIFY(layer);
        layer->property = writer->get_slicedimage_property();
        const std::vector<unsigned char> raw = layerPixels(i);
        layer->Encoder(raw.data(), &layer->property);
        QVERIFY(writer->write_layer_image(layer, i));
    }
    QVERIFY(writer->write_tails());
    QVERIFY(writer->close_file());
    if (printTime == 0) {
        // The gf writer estimates a missing time itself; take it out again.
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.seek(52));
        file.write(QByteArray(4, '\0'));
    }
}

struct ReadBack
{
    int layers = -1;
    nlohmann::json print;
    nlohmann::json machine;
    std::vector<std::vector<unsigned char>> pixels;
};

ReadBack readSliceFile(const QString& path, const std::string& key)
{
    ReadBack result;
    std::shared_ptr<sliced_file_interface> reader = CreateInstance::newSlicedFile(key);
    if (!reader || !reader->open_file(path.toStdString(), 0))
        return result;
    reader->read_file_header();
    reader->read_preview_image();
    reader->read_sliced_paras();
    reader->read_layers_paras();
    result.layers = reader->get_layers_count();
    result.print = nlohmann::json::parse(reader->get_print_info());
    result.machine = nlohmann::json::parse(reader->get_machine_jsonstr());
    for (int i = 0; i < result.layers; ++i)
        result.pixels.push_back(decoded(reader->get_layer_image_buffer(i)));
    reader->close_file();
    return result;
}

struct Run
{
    int status = -1;
    QProcess::ExitStatus exit = QProcess::CrashExit;
    QString out;
    QString err;
};

Run runConverter(const QStringList& arguments)
{
    QProcess process;
    process.start(KESTRANO_PLUGIN_PATH, arguments);
    Run run;
    if (!process.waitForFinished(60000))
        return run;
    run.exit = process.exitStatus();
    run.status = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

QString conversionMessages(int layers = layerCount)
{
    return "converter begin...\n" + QString(layers, '.') + "\nconverter done.\nconverter write ok.\n";
}

uint32_t versionWord(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray head = file.read(16);
    if (head.size() < 16 || !head.startsWith("KESTRANO"))
        return 0;
    return uint32_t(uchar(head[12])) | uint32_t(uchar(head[13])) << 8 | uint32_t(uchar(head[14])) << 16 |
           uint32_t(uchar(head[15])) << 24;
}

} // namespace

class tst_KestranoPlugin : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void convertsToEveryVersionAndBack_data();
    void convertsToEveryVersionAndBack();
    void keepsAPrintTimeTheSourceHas();
    void convertsAJobWithoutLayers();
    void failuresEndWithTheirStatus_data();
    void failuresEndWithTheirStatus();

private:
    QString path(const QString& name) const { return m_dir->filePath(name); }

    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_KestranoPlugin::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void tst_KestranoPlugin::convertsToEveryVersionAndBack_data()
{
    QTest::addColumn<QString>("printer");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<uint>("version");
    QTest::newRow("2.0") << "Kestrano Lumora Tovern" << "qfs" << 1u; // 2.0 is stored as 1
    QTest::newRow("2.3") << "Kestrano Lumora Quillon" << "qfmo" << 0x0203u;
    QTest::newRow("2.4") << "Kestrano Lumora Bramwel" << "qfma" << 0x0204u;
    QTest::newRow("2.5") << "Kestrano Lumora Nebbet" << "qfmb" << 0x0205u;
}

void tst_KestranoPlugin::convertsToEveryVersionAndBack()
{
    QFETCH(QString, printer);
    QFETCH(QString, suffix);
    QFETCH(uint, version);
    const QString gf = path("job.gf");
    const QString kestrano = path("job." + suffix);
    const QString back = path("back.gf");
    writeGf(gf, printer.toStdString(), 0);
    QCOMPARE(readSliceFile(gf, "gf").print["print_time"].get<int64_t>(), int64_t(0));

    const Run there = runConverter({gf, kestrano});
    QCOMPARE(there.exit, QProcess::NormalExit);
    QCOMPARE(there.status, 0);
    QVERIFY2(there.err.startsWith(banner), qPrintable(there.err));
    QVERIFY2(there.err.endsWith("------------------------------------------------\n" + conversionMessages()),
             qPrintable(there.err));
    QCOMPARE(there.out, QString()); // progress, information and error lines: none

    QCOMPARE(versionWord(kestrano), uint32_t(version));
    const ReadBack written = readSliceFile(kestrano, suffix == "qfs" ? "qfsImg" : "qf0Img");
    QCOMPARE(written.layers, layerCount);
    QCOMPARE(QString::fromStdString(written.machine["name"].get<std::string>()), printer);
    const int64_t estimated = written.print["print_time"].get<int64_t>();
    QVERIFY2(estimated > 0, "the converter estimates a print time the source lacks");

    const Run home = runConverter({kestrano, back});
    QCOMPARE(home.exit, QProcess::NormalExit);
    QCOMPARE(home.status, 0);
    QVERIFY2(home.err.endsWith(conversionMessages()), qPrintable(home.err));
    QCOMPARE(home.out, QString());

    const ReadBack result = readSliceFile(back, "gf");
    QCOMPARE(result.layers, layerCount);
    QCOMPARE(result.print["print_time"].get<int64_t>(), estimated);
    for (int i = 0; i < layerCount; ++i) {
        std::vector<unsigned char> expected = layerPixels(i);
        QVERIFY2(result.pixels[size_t(i)] == expected, qPrintable(QString("layer %1").arg(i)));
    }
    QStringList expectedFiles{"back.gf", "job." + suffix, "job.gf"};
    expectedFiles.sort();
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files, QDir::Name), expectedFiles); // no temporary file left
}

void tst_KestranoPlugin::keepsAPrintTimeTheSourceHas()
{
    writeGf(path("timed.gf"), "Kestrano Lumora Galder", 4321);
    const Run there = runConverter({path("timed.gf"), path("timed.qfmx")});
    QCOMPARE(there.status, 0);
    QCOMPARE(readSliceFile(path("timed.qfmx"), "qf0Img").print["print_time"].get<int64_t>(), int64_t(4321));
    QCOMPARE(runConverter({path("timed.qfmx"), path("back.gf")}).status, 0);
    QCOMPARE(readSliceFile(path("back.gf"), "gf").print["print_time"].get<int64_t>(), int64_t(4321));
}

void tst_KestranoPlugin::convertsAJobWithoutLayers()
{
    writeGf(path("empty.gf"), "Kestrano Lumora Nebbet", 0, 0);
    const Run there = runConverter({path("empty.gf"), path("empty.qfmb")});
    QCOMPARE(there.status, 0);
    QVERIFY2(there.err.endsWith(conversionMessages(0)), qPrintable(there.err));
    QCOMPARE(readSliceFile(path("empty.qfmb"), "qf0Img").layers, 0);
    const Run home = runConverter({path("empty.qfmb"), path("back.gf")});
    QCOMPARE(home.status, 0);
    QCOMPARE(readSliceFile(path("back.gf"), "gf").layers, 0);
}

void tst_KestranoPlugin::failuresEndWithTheirStatus_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("output");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    QTest::newRow("missing gf") << "absent.gf" << "out.qfs" << 2 << "";
    QTest::newRow("missing qfs") << "absent.qfs" << "out.gf" << 2 << "open qfs file error!!";
    QTest::newRow("foreign qfs") << "junk.qfs" << "out.gf" << 2 << "conversion failed: ";
    QTest::newRow("foreign gf") << "junk.gf" << "out.qfs" << 2 << "conversion failed: ";
    QTest::newRow("no output folder") << "job.gf" << "none/out.qfs" << 1 << "";
    QTest::newRow("no output folder, qfs input") << "job.qfs" << "none/out.gf" << 1 << "open vexil file error!!";
}

void tst_KestranoPlugin::failuresEndWithTheirStatus()
{
    QFETCH(QString, input);
    QFETCH(QString, output);
    QFETCH(int, status);
    QFETCH(QString, message);
    writeGf(path("job.gf"), "Kestrano Lumora Tovern", 100);
    QCOMPARE(runConverter({path("job.gf"), path("job.qfs")}).status, 0);
    QFile junk(path(input.startsWith("junk") ? input : "unused"));
    QVERIFY(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(3000, 'x'));
    junk.close();
    QFile old(path("out.qfs"));
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();

    const QStringList before = QDir(m_dir->path()).entryList(QDir::Files);
    const Run run = runConverter({path(input), path(output)});
    QCOMPARE(run.exit, QProcess::NormalExit);
    QCOMPARE(run.status, status);
    QVERIFY2(run.err.contains("------------------------------------------------\n" + message), qPrintable(run.err));
    QVERIFY(!run.err.contains("converter write ok."));
    // Nothing is created, and an existing target stays as it was.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), before);
    QFile target(path("out.qfs"));
    QVERIFY(target.open(QIODevice::ReadOnly));
    QCOMPARE(target.readAll(), QByteArray("old"));
}

QTEST_APPLESS_MAIN(tst_KestranoPlugin)
#include "tst_KestranoPlugin.moc"
