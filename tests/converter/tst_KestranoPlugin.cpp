#include <QtTest>

#include "common/PatientWaits.h"
#include "driver/CreateInstance.h"
#include "driver/LumoraMachines.h"
#include "driver/LumoraResins.h"
#include "driver/MachineLayersPara.h"
#include "driver/MachinePrintInfo.h"
#include "formats/sliced_file_interface.h"

#include <nlohmann/json.hpp>

#include <csignal>
#include <cstring>
#include <limits>
#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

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
    nlohmann::json sliced;
    nlohmann::json layerParas;
    std::vector<std::vector<unsigned char>> pixels;
};

ReadBack readSliceFile(const QString& path, const std::string& key)
{
    ReadBack result;
    std::shared_ptr<sliced_file_interface> reader = CreateInstance::newSlicedFile(key);
    if (!reader || !reader->open_file(path.toStdString(), 0))
        return result;
    // A file that does not read back leaves a layer count of -1.
    if (!reader->read_file_header() || !reader->read_preview_image() || !reader->read_sliced_paras() ||
        !reader->read_layers_paras())
        return result;
    result.layers = reader->get_layers_count();
    result.print = nlohmann::json::parse(reader->get_print_info());
    result.machine = nlohmann::json::parse(reader->get_machine_jsonstr());
    result.sliced = nlohmann::json::parse(reader->get_sliced_paras_jsonstr());
    result.layerParas = nlohmann::json::parse(reader->get_layers_paras_jsonstr());
    for (int i = 0; i < result.layers; ++i)
        result.pixels.push_back(decoded(reader->get_layer_image_buffer(i)));
    (void)reader->close_file(); // a reader has nothing left to report
    return result;
}

// What a gf file converted back lacks of the source writeGf made for the
// printer: empty when it has the source's layers and printer.
QString differsFromTheSource(const QString& path, const QString& printer)
{
    const ReadBack back = readSliceFile(path, "gf");
    if (back.layers != layerCount)
        return QString("%1 layers").arg(back.layers);
    const QString name = QString::fromStdString(back.machine["name"].get<std::string>());
    if (name != printer)
        return "the printer " + name;
    for (int i = 0; i < layerCount; ++i)
        if (back.pixels[size_t(i)] != layerPixels(i))
            return QString("layer %1").arg(i);
    return QString();
}

struct Run
{
    int status = -1;
    QProcess::ExitStatus exit = QProcess::CrashExit;
    QString out;
    QString err;
};

// The converter started in process, once it has ended.
Run runIn(QProcess& process, const QStringList& arguments)
{
    process.start(KESTRANO_PLUGIN_PATH, arguments);
    Run run;
    if (!process.waitForFinished(kPatientWaitMs))
        return run;
    run.exit = process.exitStatus();
    run.status = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

Run runConverter(const QStringList& arguments, const QString& workingDirectory = QString())
{
    QProcess process;
    process.setWorkingDirectory(workingDirectory);
    return runIn(process, arguments);
}

// Exit status of a converter that could not give up the super-user's rights.
const int kNoUnprivilegedUser = 126;

// The converter run as a user without the super-user's rights, who may
// write only what the files' modes allow: the account "nobody" when the test
// runs as root. That user must still reach the converter and its input: a
// checkout inside a private folder (a clone under mktemp -d) keeps them out.
class UnprivilegedConverter : public QProcess
{
public:
    explicit UnprivilegedConverter(const QString& input) : input_(QFile::encodeName(input)) {}

protected:
    void setupChildProcess() override
    {
        if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(kNoUnprivilegedUser);
        if (::access(KESTRANO_PLUGIN_PATH, X_OK) != 0 || ::access(input_.constData(), R_OK) != 0)
            ::_exit(kNoUnprivilegedUser);
    }

private:
    const QByteArray input_;
};

Run runUnprivileged(const QStringList& arguments)
{
    UnprivilegedConverter process(arguments.value(0));
    return runIn(process, arguments);
}

// Whether the process is stopped (state T in /proc), waiting up to a second.
bool waitUntilStopped(qint64 pid)
{
    for (int i = 0; i < 1000; ++i) {
        QFile stat(QString("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            return false;
        const QByteArray fields = stat.readAll();
        const int end = fields.lastIndexOf(')');
        if (end >= 0 && fields.mid(end + 2, 1) == "T")
            return true;
        QThread::usleep(1000);
    }
    return false;
}

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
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

// A signal the test program was started with ignored (a job a script put in
// the background ignores SIGINT) would stay ignored in the converter, which
// rightly keeps it so: the converter starts with the signal at its default.
class SignalAtDefaultForChildren
{
public:
    explicit SignalAtDefaultForChildren(int signal)
        : signal_(signal)
    {
        struct sigaction byDefault;
        std::memset(&byDefault, 0, sizeof byDefault);
        byDefault.sa_handler = SIG_DFL;
        sigemptyset(&byDefault.sa_mask);
        sigaction(signal_, &byDefault, &previous_);
    }
    ~SignalAtDefaultForChildren() { sigaction(signal_, &previous_, nullptr); }
    SignalAtDefaultForChildren(const SignalAtDefaultForChildren&) = delete;
    SignalAtDefaultForChildren& operator=(const SignalAtDefaultForChildren&) = delete;

private:
    int signal_;
    struct sigaction previous_;
};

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
    void unreadableValuesRefuseTheConversion_data();
    void unreadableValuesRefuseTheConversion();
    void unusableArgumentsAreRefused_data();
    void unusableArgumentsAreRefused();
    void keepsWhatTheUserMayNotWrite_data();
    void keepsWhatTheUserMayNotWrite();
    void writesThroughLinksAndKeepsTheMode_data();
    void writesThroughLinksAndKeepsTheMode();
    void signalsRemoveTheTemporaryFile_data();
    void signalsRemoveTheTemporaryFile();
    void warnsOfASuffixThePrinterDoesNotWrite();
    void warnsOnlyOfNamesThatMisleadTheReader_data();
    void warnsOnlyOfNamesThatMisleadTheReader();
    void convertsNamesAsUsersTypeThem_data();
    void convertsNamesAsUsersTypeThem();
    void killedRunsLeaveNothingAfterTheNextRun();
    void heldTemporaryFilesStay();
    void writesNamesAsLongAsTheFolderTakes_data();
    void writesNamesAsLongAsTheFolderTakes();
    void cutSourcesAreRefused_data();
    void cutSourcesAreRefused();

private:
    QString path(const QString& name) const { return m_dir->filePath(name); }
    // "job.gf", or "job.qfs" converted from it, alone in the folder.
    void writeSource(const QString& name);

    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_KestranoPlugin::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void tst_KestranoPlugin::writeSource(const QString& name)
{
    writeGf(path("job.gf"), "Kestrano Lumora Tovern", 100);
    if (name == "job.qfs") {
        QCOMPARE(runConverter({path("job.gf"), path("job.qfs")}).status, 0);
        QVERIFY(QFile::remove(path("job.gf")));
    }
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
    // Every layer's height, thickness, exposure and lift, and the print's
    // exposures and moves, come back as the source had them.
    const ReadBack source = readSliceFile(gf, "gf");
    QCOMPARE(written.layerParas, source.layerParas);
    QCOMPARE(written.sliced["slicepara"], source.sliced["slicepara"]);
    QCOMPARE(result.layerParas, source.layerParas);
    QCOMPARE(result.sliced, source.sliced);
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
    QTest::addColumn<QString>("message"); // DIR/ stands for the test's folder
    const QString missing = ": No such file or directory\n";
    QTest::newRow("missing gf") << "absent.gf" << "out.qfs" << 2 << "input file \"DIR/absent.gf\"" + missing;
    QTest::newRow("missing qfs") << "absent.qfs" << "out.gf" << 2
                                 << "open qfs file error!!\ninput file \"DIR/absent.qfs\"" + missing;
    QTest::newRow("folder as input") << "folder.gf" << "out.qfs" << 2
                                     << "input file \"DIR/folder.gf\": Is a directory\n";
    const QString damaged = "\" is damaged or of an unknown kind\n";
    QTest::newRow("foreign qfs") << "junk.qfs" << "out.gf" << 2
                                 << "conversion failed: the input file \"DIR/junk.qfs" + damaged;
    QTest::newRow("foreign gf") << "junk.gf" << "out.qfs" << 2
                                << "conversion failed: the input file \"DIR/junk.gf" + damaged;
    QTest::newRow("no output folder") << "job.gf" << "none/out.qfs" << 1
                                      << "output file \"DIR/none/out.qfs\"" + missing;
    QTest::newRow("no output folder, qfs input") << "job.qfs" << "none/out.gf" << 1
                                                 << "open vexil file error!!\noutput file \"DIR/none/out.gf\"" + missing;
    // The input would be replaced by its own conversion.
    const QString itself = "\": this is the input file, which the conversion reads\n";
    QTest::newRow("output is the input") << "job.gf" << "job.gf" << 1 << "output file \"DIR/job.gf" + itself;
    QTest::newRow("output is the input, qfs") << "job.qfs" << "job.qfs" << 1 << "output file \"DIR/job.qfs" + itself;
    QTest::newRow("output names the input another way") << "job.gf" << "folder.gf/../job.gf" << 1
                                                         << "output file \"DIR/folder.gf/../job.gf" + itself;
    QTest::newRow("output is a hard link to the input") << "job.gf" << "hard.qfs" << 1
                                                        << "output file \"DIR/hard.qfs" + itself;
    QTest::newRow("output links to the input") << "job.gf" << "soft.qfs" << 1 << "output file \"DIR/soft.qfs" + itself;
    // Something that is no regular file is never replaced by one.
    QTest::newRow("output is a pipe") << "job.gf" << "pipe.qfs" << 1
                                      << "output file \"DIR/pipe.qfs\": not a regular file, so it is not replaced\n";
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
    QVERIFY(QDir(m_dir->path()).mkdir("folder.gf"));
    QCOMPARE(::link(qPrintable(path("job.gf")), qPrintable(path("hard.qfs"))), 0);
    QVERIFY(QFile::link(path("job.gf"), path("soft.qfs")));
    QCOMPARE(::mkfifo(qPrintable(path("pipe.qfs")), 0644), 0);
    const QByteArray gf = contents(path("job.gf"));
    const QByteArray qfs = contents(path("job.qfs"));

    const QStringList before = QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::System);
    const Run run = runConverter({path(input), path(output)});
    QCOMPARE(run.exit, QProcess::NormalExit);
    QCOMPARE(run.status, status);
    message.replace("DIR/", m_dir->path() + "/");
    QVERIFY2(run.err.contains("------------------------------------------------\n" + message), qPrintable(run.err));
    QVERIFY(!run.err.contains("converter write ok."));
    // Nothing is created, and an existing target stays as it was.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::System), before);
    QCOMPARE(contents(path("job.gf")), gf);
    QCOMPARE(contents(path("job.qfs")), qfs);
    QVERIFY(QFileInfo(path("soft.qfs")).isSymLink());
    QVERIFY(!QFileInfo(path("pipe.qfs")).isFile());
    QFile target(path("out.qfs"));
    QVERIFY(target.open(QIODevice::ReadOnly));
    QCOMPARE(target.readAll(), QByteArray("old"));
}

void tst_KestranoPlugin::unreadableValuesRefuseTheConversion_data()
{
    // A value that is not a number (NaN in the file) reaches the writer as a
    // JSON null; the writer once dropped the whole text and wrote its own
    // defaults instead.
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("offset"); // of the float made NaN; from "HEADER" for a qfs source
    QTest::addColumn<QString>("message");
    const QString notNumber = ": type must be number, but is nullid302\n";
    QTest::newRow("gf layer height") << "job.gf" << "out.qfs" << 8
                                     << "the sliced-parameters text cannot be read: [json.exception.type_error.302] "
                                        "member \"slicepara.zthick\"" + notNumber;
    QTest::newRow("gf printer width") << "job.gf" << "out.qfmb" << 84
                                      << "the machine text cannot be read: [json.exception.type_error.302] "
                                         "member \"print_xsize\"" + notNumber;
    QTest::newRow("gf print volume") << "job.gf" << "out.qfs" << 100
                                     << "the print-information text cannot be read: [json.exception.type_error.302] "
                                        "member \"volume\"" + notNumber;
    QTest::newRow("qfs exposure") << "job.qfs" << "out.gf" << 24
                                  << "the sliced-parameters text cannot be read: [json.exception.type_error.302] "
                                     "member \"slicepara.exposure_time\"" + notNumber;
}

void tst_KestranoPlugin::unreadableValuesRefuseTheConversion()
{
    QFETCH(QString, source);
    QFETCH(QString, target);
    QFETCH(int, offset);
    QFETCH(QString, message);
    writeSource(source);
    QVERIFY(QFileInfo::exists(path(source)));
    if (source.endsWith(".qfs"))
        offset += int(contents(path(source)).indexOf(QByteArray("HEADER", 7)));
    QFile file(path(source));
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.seek(offset));
    const float notANumber = std::numeric_limits<float>::quiet_NaN();
    file.write(reinterpret_cast<const char*>(&notANumber), sizeof notANumber);
    file.close();

    const Run run = runConverter({path(source), path(target)});
    QCOMPARE(run.exit, QProcess::NormalExit);
    QCOMPARE(run.status, 2);
    QVERIFY2(run.err.endsWith("conversion failed: the output refused the print parameters: " + message),
             qPrintable(run.err));
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{source});
}

void tst_KestranoPlugin::unusableArgumentsAreRefused_data()
{
    QTest::addColumn<QStringList>("arguments"); // DIR/ stands for the test's folder
    QTest::addColumn<QString>("said");
    QTest::newRow("a third path") << QStringList{"DIR/job.gf", "DIR/out.qfs", "third"} << "Unexpected argument: third";
    // An option would otherwise become the name of the output.
    QTest::newRow("an option as the output") << QStringList{"DIR/job.gf", "-o"} << "Unknown option: -o";
    QTest::newRow("an option first") << QStringList{"--verbose", "DIR/job.gf", "DIR/out.qfs"}
                                     << "Unknown option: --verbose";
    QTest::newRow("an option alone") << QStringList{"-h"} << "Unknown option: -h";
}

void tst_KestranoPlugin::unusableArgumentsAreRefused()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, said);
    writeGf(path("job.gf"), "Kestrano Lumora Tovern", 100);
    arguments.replaceInStrings("DIR/", m_dir->path() + "/");
    // Run in the test's folder, so that a file named after an option shows.
    const Run run = runConverter(arguments, m_dir->path());
    QCOMPARE(run.exit, QProcess::NormalExit);
    QCOMPARE(run.status, 1);
    QVERIFY2(run.err.endsWith("------------------------------------------------\n" + said +
                              "\nPlease check commandline information.\nUsage: " KESTRANO_PLUGIN_PATH
                              " infile outfile\n"),
             qPrintable(run.err));
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{"job.gf"});
}

void tst_KestranoPlugin::keepsWhatTheUserMayNotWrite_data()
{
    QTest::addColumn<QString>("output");
    QTest::newRow("a read-only file") << "old.qfs";
    QTest::newRow("a new file in a read-only folder") << "locked/out.qfs";
    QTest::newRow("a file in a read-only folder") << "locked/old.qfs";
}

// Writing into a read-only file is refused, and so is replacing it by a new
// file, which its folder would allow.
void tst_KestranoPlugin::keepsWhatTheUserMayNotWrite()
{
    QFETCH(QString, output);
    writeGf(path("job.gf"), "Kestrano Lumora Tovern", 100);
    QVERIFY(QDir(m_dir->path()).mkdir("locked"));
    for (const QString& name : {QString("old.qfs"), QString("locked/old.qfs")}) {
        QFile old(path(name));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    QCOMPARE(::chmod(qPrintable(path("old.qfs")), 0444), 0);
    QCOMPARE(::chmod(qPrintable(path("locked")), 0555), 0);
    QCOMPARE(::chmod(qPrintable(path("job.gf")), 0644), 0);
    QCOMPARE(::chmod(qPrintable(m_dir->path()), 0777), 0); // the other user works in it
    const QStringList before = QDir(m_dir->path()).entryList(QDir::AllEntries, QDir::Name) +
                               QDir(path("locked")).entryList(QDir::AllEntries, QDir::Name);

    const Run run = runUnprivileged({path("job.gf"), path(output)});
    QCOMPARE(::chmod(qPrintable(path("locked")), 0755), 0); // so that the folder can go
    if (run.status == kNoUnprivilegedUser)
        QSKIP("the converter cannot run as a user without privileges here");
    QCOMPARE(run.exit, QProcess::NormalExit);
    QCOMPARE(run.status, 1);
    QVERIFY2(run.err.contains("output file \"" + path(output) + "\": Permission denied\n"), qPrintable(run.err));
    QVERIFY(!run.err.contains("converter begin"));
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries, QDir::Name) +
                 QDir(path("locked")).entryList(QDir::AllEntries, QDir::Name),
             before);
    QCOMPARE(contents(path("old.qfs")), QByteArray("old"));
    QCOMPARE(contents(path("locked/old.qfs")), QByteArray("old"));
}

void tst_KestranoPlugin::writesThroughLinksAndKeepsTheMode_data()
{
    QTest::addColumn<bool>("targetExists");
    QTest::addColumn<int>("mode");
    QTest::newRow("link to a private file") << true << 0600;
    QTest::newRow("link to a shared file") << true << 0664;
    QTest::newRow("link to a file still to make") << false << 0;
}

void tst_KestranoPlugin::writesThroughLinksAndKeepsTheMode()
{
    QFETCH(bool, targetExists);
    QFETCH(int, mode);
    writeGf(path("job.gf"), "Kestrano Lumora Tovern", 100);
    QVERIFY(QDir(m_dir->path()).mkdir("store"));
    const QString target = path("store/real.qfs");
    if (targetExists) {
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
        old.close();
        QCOMPARE(::chmod(qPrintable(target), mode_t(mode)), 0);
    }
    // A relative link, resolved from the link's folder.
    QVERIFY(QFile::link("store/real.qfs", path("out.qfs")));

    const Run run = runConverter({path("job.gf"), path("out.qfs")});
    QCOMPARE(run.status, 0);
    QVERIFY(QFileInfo(path("out.qfs")).isSymLink());
    QCOMPARE(QFileInfo(path("out.qfs")).symLinkTarget(), target);
    QCOMPARE(readSliceFile(target, "qfsImg").layers, layerCount);
    struct stat info;
    QCOMPARE(::stat(qPrintable(target), &info), 0);
    if (targetExists)
        QCOMPARE(int(info.st_mode & 07777), mode);
    QCOMPARE(QDir(path("store")).entryList(QDir::Files), QStringList{"real.qfs"});
}

void tst_KestranoPlugin::signalsRemoveTheTemporaryFile_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
}

void tst_KestranoPlugin::signalsRemoveTheTemporaryFile()
{
    QFETCH(int, signal);
    // Enough layers that the conversion runs for many of the short spells
    // it is given below.
    const int layers = 5000;
    writeGf(path("job.gf"), "Kestrano Lumora Tovern", 100, layers);
    QFile old(path("out.qfs"));
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();

    QProcess process;
    {
        SignalAtDefaultForChildren atDefault(signal);
        process.start(KESTRANO_PLUGIN_PATH, {path("job.gf"), path("out.qfs")});
        QVERIFY(process.waitForStarted());
    }
    const qint64 pid = process.processId();
    // The converter runs in short spells and is stopped in between, until a
    // stop finds its temporary file and the layers being converted; the
    // signal then arrives while the workers run.
    bool signalled = false;
    QString messages;
    for (int spell = 0; spell < 100000 && !signalled && process.state() == QProcess::Running; ++spell) {
        if (::kill(pid_t(pid), SIGSTOP) != 0 || !waitUntilStopped(pid))
            break;
        process.waitForReadyRead(0);
        messages += QString::fromUtf8(process.readAllStandardError());
        if (messages.contains("converter begin...\n.") &&
            QDir(m_dir->path()).entryList({"out.qfs.*"}, QDir::Files).size() == 1) {
            QCOMPARE(::kill(pid_t(pid), signal), 0);
            signalled = true;
        }
        ::kill(pid_t(pid), SIGCONT);
        if (!signalled)
            QThread::usleep(100);
    }
    QVERIFY2(signalled, "the temporary file was never seen");
    QVERIFY(process.waitForFinished(kPatientWaitMs));
    QCOMPARE(process.exitStatus(), QProcess::CrashExit);
    QStringList expected{"job.gf", "out.qfs"};
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files, QDir::Name), expected);
    QCOMPARE(contents(path("out.qfs")), QByteArray("old"));
}

void tst_KestranoPlugin::warnsOfASuffixThePrinterDoesNotWrite()
{
    // The printer's files end in qfs, lumora or lumoras.
    writeGf(path("job.gf"), "Kestrano Lumora Tovern", 100);
    const Run foreign = runConverter({path("job.gf"), path("out.qf0")});
    QCOMPARE(foreign.status, 0);
    QVERIFY2(foreign.err.contains("------------------------------------------------\nwarning: files of the printer "
                                  "\"Kestrano Lumora Tovern\" end in qfs, lumora, lumoras, not in \"qf0\"; a reader "
                                  "that picks the layer codec by suffix may misread \"" + path("out.qf0") + "\"\n"
                                  "converter begin...\n"),
             qPrintable(foreign.err));
    QCOMPARE(readSliceFile(path("out.qf0"), "qf0Img").layers, layerCount);

    const Run listed = runConverter({path("job.gf"), path("out.QFS")});
    QCOMPARE(listed.status, 0);
    QVERIFY2(!listed.err.contains("warning"), qPrintable(listed.err));
}

void tst_KestranoPlugin::warnsOnlyOfNamesThatMisleadTheReader_data()
{
    QTest::addColumn<QString>("printer");
    QTest::addColumn<QString>("output");
    QTest::addColumn<bool>("warned");
    // The reader knows the printer by the suffix as spelt, else takes it
    // for the first of the table, whose codec is not this printer's.
    QTest::newRow("capital letters, another codec") << "Kestrano Lumora Halvet" << "out.QF0" << true;
    QTest::newRow("mixed letters, version 2.3") << "Kestrano Lumora Quillon" << "out.Qfmo" << true;
    QTest::newRow("capital letters, version 2.5") << "Kestrano Lumora Nebbet" << "OUT.QFMB" << true;
    QTest::newRow("the printer's suffix") << "Kestrano Lumora Halvet" << "out.qf0" << false;
    QTest::newRow("no suffix, the first printer's codec") << "Kestrano Lumora Tovern" << "out" << false;
}

// Only a name that makes a reader going by the suffix decode with another
// codec is warned of. Either way the file converts back with the layers it
// was given: this converter reads a printer's suffix in other letters as
// that printer's.
void tst_KestranoPlugin::warnsOnlyOfNamesThatMisleadTheReader()
{
    QFETCH(QString, printer);
    QFETCH(QString, output);
    QFETCH(bool, warned);
    writeGf(path("job.gf"), printer.toStdString(), 100);
    const Run run = runConverter({path("job.gf"), path(output)});
    QCOMPARE(run.status, 0);
    QCOMPARE(run.err.contains("warning: files of the printer \"" + printer + "\""), warned);
    QCOMPARE(runConverter({path(output), path("back.gf")}).status, 0);
    const QString wrong = differsFromTheSource(path("back.gf"), printer);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
}

void tst_KestranoPlugin::convertsNamesAsUsersTypeThem_data()
{
    QTest::addColumn<QString>("printer");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("there");
    QTest::addColumn<QString>("back");
    QTest::newRow("capitals, blanks and letters beyond ASCII")
        << "Kestrano Lumora Tovern" << QStringLiteral("Wü son \u6a21\u578b.GF") << QStringLiteral("Wü son.QFS")
        << QStringLiteral("zurück.Gf");
    QTest::newRow("a gf written without a suffix") << "Kestrano Lumora Halvet" << "job.gf" << "job.qf0" << "back";
    QTest::newRow("a dot in a folder's name") << "Kestrano Lumora Quillon" << "job.gf" << "v1.2/job.QFMO" << "v1.2/back.gf";
}

// The direction follows the input's suffix in any case; the way back gives
// the layers and the printer the source had.
void tst_KestranoPlugin::convertsNamesAsUsersTypeThem()
{
    QFETCH(QString, printer);
    QFETCH(QString, source);
    QFETCH(QString, there);
    QFETCH(QString, back);
    QVERIFY(QDir(m_dir->path()).mkdir("v1.2"));
    writeGf(path(source), printer.toStdString(), 100);
    QCOMPARE(runConverter({path(source), path(there)}).status, 0);
    QVERIFY(versionWord(path(there)) != 0);
    QCOMPARE(runConverter({path(there), path(back)}).status, 0);
    const QString wrong = differsFromTheSource(path(back), printer);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
}

// Runs killed at random moments (mostly while their temporary file is
// written) leave it behind; the next run to the same target removes it.
void tst_KestranoPlugin::killedRunsLeaveNothingAfterTheNextRun()
{
    writeGf(path("job.gf"), "Kestrano Lumora Tovern", 100, 400);
    const QStringList arguments{path("job.gf"), path("out.qfs")};
    int killedWithTemporary = 0;
    for (int kill = 0; kill < 15; ++kill) {
        QProcess process;
        process.start(KESTRANO_PLUGIN_PATH, arguments);
        QVERIFY(process.waitForStarted());
        const pid_t pid = pid_t(process.processId());
        // Until its temporary file shows, or it has ended.
        for (int i = 0; i < 20000 && process.state() == QProcess::Running; ++i) {
            if (!QDir(m_dir->path()).entryList({"out.qfs.*"}, QDir::Files).isEmpty())
                break;
            process.waitForFinished(1);
        }
        QThread::usleep(QRandomGenerator::global()->bounded(3000));
        // A run that ended by itself meanwhile has been reaped already, and
        // waiting for it again would report a failure.
        if (process.state() == QProcess::Running) {
            ::kill(pid, SIGKILL);
            killedWithTemporary += QDir(m_dir->path()).entryList({"out.qfs.*"}, QDir::Files).isEmpty() ? 0 : 1;
            QVERIFY(process.waitForFinished(kPatientWaitMs));
        }
    }
    QVERIFY2(killedWithTemporary > 0, "no run was killed while it wrote");
    const Run run = runConverter(arguments);
    QCOMPARE(run.status, 0);
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
             QStringList({"job.gf", "out.qfs"}));
    QCOMPARE(readSliceFile(path("out.qfs"), "qfsImg").layers, 400);
}

// Only the run's own leftovers go: a temporary file a running conversion
// holds, and files named otherwise, stay.
void tst_KestranoPlugin::heldTemporaryFilesStay()
{
    writeGf(path("job.gf"), "Kestrano Lumora Tovern", 100);
    const auto write = [&](const QString& name) {
        QFile f(path(name));
        return f.open(QIODevice::WriteOnly) && f.write("x") == 1;
    };
    QVERIFY(write("out.qfs.~vxconv-Held01.part"));
    QVERIFY(write("out.qfs.~vxconv-Left01.part"));
    QVERIFY(write("out.qfs.backup"));
    // The user's, named like a temporary file of old.
    QVERIFY(write("out.qfs.backup.part"));
    QVERIFY(write("out.qfs.Left01.part"));
    QVERIFY(write("other.qfs.~vxconv-Left02.part"));
    const int held = ::open(qPrintable(path("out.qfs.~vxconv-Held01.part")), O_RDONLY);
    QVERIFY(held >= 0);
    QCOMPARE(::flock(held, LOCK_EX), 0);
    const Run run = runConverter({path("job.gf"), path("out.qfs")});
    ::close(held);
    QCOMPARE(run.status, 0);
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
             QStringList({"job.gf", "other.qfs.~vxconv-Left02.part", "out.qfs", "out.qfs.Left01.part",
                          "out.qfs.backup", "out.qfs.backup.part", "out.qfs.~vxconv-Held01.part"}));
}

void tst_KestranoPlugin::writesNamesAsLongAsTheFolderTakes_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("key"); // the reader of the target
    const auto named = [](const QString& piece, const QString& suffix) {
        QString name;
        while ((name + piece + suffix).toUtf8().size() <= 255)
            name += piece;
        return name + suffix;
    };
    QTest::newRow("255 letters") << "job.gf" << named("a", ".qfs") << "qfsImg";
    QTest::newRow("blanks and two-byte letters") << "job.gf" << named("Wü son ", ".qfs") << "qfsImg";
    QTest::newRow("three-byte letters, back to gf") << "job.qfs" << named("\u6a21\u578b", ".gf") << "gf";
}

// A name of the most bytes the folder takes is written like any other: the
// temporary file beside it shortens its part of the name, and the next run
// finds the leftovers of a killed one under that shorter name.
void tst_KestranoPlugin::writesNamesAsLongAsTheFolderTakes()
{
    QFETCH(QString, source);
    QFETCH(QString, target);
    QFETCH(QString, key);
    writeSource(source);
    QVERIFY(QFileInfo::exists(path(source)));
    // The name less room for ".~vxconv-XXXXXX.part", cut before a whole
    // letter.
    const QByteArray name = target.toUtf8();
    int kept = 255 - 20;
    while (kept > 0 && (uchar(name[kept]) & 0xC0) == 0x80)
        --kept;
    QFile leftover(path(QString::fromUtf8(name.left(kept)) + ".~vxconv-Left01.part"));
    QVERIFY2(leftover.open(QIODevice::WriteOnly), qPrintable(leftover.fileName()));
    leftover.close();

    const Run run = runConverter({path(source), path(target)});
    QCOMPARE(run.status, 0);
    QVERIFY2(run.err.endsWith(conversionMessages()), qPrintable(run.err));
    QCOMPARE(readSliceFile(path(target), key.toStdString()).layers, layerCount);
    QStringList expected{source, target};
    expected.sort();
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), expected);
}

// A download or copy that stopped part-way: refused, and nothing written.
void tst_KestranoPlugin::cutSourcesAreRefused_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("target");
    QTest::addColumn<double>("kept"); // share of the source's bytes left
    for (const char* source : {"job.gf", "job.qfs"}) {
        const QString target = QString(source) == "job.gf" ? "out.qfs" : "out.gf";
        // Empty, inside the head, the preview, the layers, the last bytes.
        for (double kept : {0.0, 0.01, 0.2, 0.8, 0.999})
            QTest::newRow(qPrintable(QString("%1 %2").arg(source).arg(kept))) << QString(source) << target << kept;
    }
}

void tst_KestranoPlugin::cutSourcesAreRefused()
{
    QFETCH(QString, source);
    QFETCH(QString, target);
    QFETCH(double, kept);
    writeSource(source);
    QFile file(path(source));
    QVERIFY(file.resize(qint64(double(file.size()) * kept)));
    const Run run = runConverter({path(source), path(target)});
    QCOMPARE(run.exit, QProcess::NormalExit);
    QCOMPARE(run.status, 2);
    QVERIFY2(run.err.endsWith("conversion failed: the input file \"" + path(source) + "\" is damaged or of an unknown kind\n"),
             qPrintable(run.err));
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{source});
}

QTEST_APPLESS_MAIN(tst_KestranoPlugin)
#include "tst_KestranoPlugin.moc"
