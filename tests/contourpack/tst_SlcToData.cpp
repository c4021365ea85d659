/*
 * Calls SlcToData() and Result() directly on SLC files built for the purpose, then checks the
 * return code, the .qdt read back through QdtFile and what is left in the target folder. Each test
 * function and data row starts in an empty folder of its own, while one large source is built once
 * and shared by the two tests that watch or cancel a conversion running on a worker thread. Tests
 * that expect a conversion to fail first put an old target in place and afterwards check that it
 * is unchanged and that no partial output lies beside it.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>

#include <unistd.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <thread>

#include "common/SaveTargetCases.h"
#include "contourpack.h"
#include "contourpack/support/QdtFile.h"
#include "contourpack/support/SlcFileBuilder.h"

using Boundary = SlcFileBuilder::Boundary;

class TestSlcToData : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void convertsEveryLayer();
    void sectionsOfAScanComeThroughAlike();
    void writesTheLongestNameTheFolderTakes();
    void usersPartialDownloadStays();
    void headerCarriesCallerValues_data();
    void headerCarriesCallerValues();
    void toleratedFiles_data();
    void toleratedFiles();
    void argumentErrors_data();
    void argumentErrors();
    void damagedFiles_data();
    void damagedFiles();
    void printsArgumentLines();
    void reportsProgress();
    void cancelStopsConversion();
    void resultAnswersOnlyKnownCommands();
    void targetAsUsersPointIt_data();
    void targetAsUsersPointIt();

private:
    QString path(const QString& name) const { return dir_->filePath(name); }
    QString target() const { return path("part.qdt"); }
    QString source() const { return path("in.slc"); }
    QString usersPartialDownload() const { return target() + ".part"; }
    bool writeSource(const QByteArray& bytes) const;
    int convert(const QString& source, int inLayers, int inThick = 50, int rotate = 0, int ylength = 8000);
    void writeOldTarget();
    void checkOldTargetKept();

    std::unique_ptr<QTemporaryDir> dir_;
    // Separate from dir_, which is replaced before each test, so the large source lasts for the
    // whole run.
    QTemporaryDir largeDir_;
    QString largeSource_;
    int largeLayers_ = 0;
};

namespace {

// Deliberately no valid .qdt content, so any write to the target shows as a difference.
const QByteArray oldTarget = "an older conversion";

// Layers lie at 0, 0.05, 0.1 mm and so on, each with one square from -5 to 5 mm. Zero layers give
// a header, a sampling table and an end marker.
QByteArray simpleFile(int layers)
{
    SlcFileBuilder slc;
    slc.header().samplingTable();
    for (int i = 0; i < layers; ++i)
        slc.layer(float(i * 0.05), {SlcFileBuilder::square(0, 0, 5)});
    return slc.endMarker().bytes();
}

// Swaps the file descriptor behind stdout for a temporary file while action runs, so output from
// the library is caught as well. If the file cannot be opened, the result is empty and action has
// not run.
QByteArray captureStdout(const std::function<void()>& action)
{
    QTemporaryFile capture;
    if (!capture.open())
        return {};
    // Text still buffered from before would otherwise be flushed into the capture.
    std::fflush(stdout);
    const int saved = dup(STDOUT_FILENO);
    dup2(capture.handle(), STDOUT_FILENO);
    action();
    // Must come before the descriptor is put back, or buffered output of the action would go to
    // the real stdout and be missing from the capture.
    std::fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(saved);
    // The redirected writes moved the file offset that both descriptors share, so reading has to
    // start over from the front.
    capture.seek(0);
    return capture.readAll();
}

} // namespace

void TestSlcToData::initTestCase()
{
    // Large enough that a conversion is still running when the test polls it.
    QVERIFY(largeDir_.isValid());
    Boundary circle;
    const int vertices = 4000;
    for (int i = 0; i <= vertices; ++i) {
        // The modulo brings the last step back to angle 0, so the closing vertex equals the first
        // bit for bit; the sine of a computed full turn would be slightly off zero.
        const double angle = 2.0 * M_PI * (i % vertices) / vertices;
        circle << float(40.0 * std::cos(angle)) << float(40.0 * std::sin(angle));
    }
    // 1000 layers of 4001 vertices at 8 bytes each make about 32 MB of vertex data.
    largeLayers_ = 1000;
    SlcFileBuilder slc;
    slc.header().samplingTable();
    for (int i = 0; i < largeLayers_; ++i)
        slc.layer(float(i * 0.05), {circle});
    largeSource_ = largeDir_.filePath("large.slc");
    QVERIFY(slc.endMarker().save(largeSource_));
}

// Replacing the pointer also deletes the previous folder with its files, so no output carries over
// from one data row to the next.
void TestSlcToData::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
}

// The target is always part.qdt in the test folder. The encoded names are temporaries that live
// until the call has returned, so their pointers hold for the whole conversion.
int TestSlcToData::convert(const QString& source, int inLayers, int inThick, int rotate, int ylength)
{
    return SlcToData(QFile::encodeName(source).constData(), QFile::encodeName(dir_->path()).constData(), "part",
                     ylength, inThick, inLayers, rotate);
}

bool TestSlcToData::writeSource(const QByteArray& bytes) const
{
    QFile file(source());
    // WriteOnly alone truncates, so a second call in the same test replaces the source, even by a
    // shorter one.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A failing QVERIFY returns from this helper, not from the test that called it; the test is still
// marked as failed.
void TestSlcToData::writeOldTarget()
{
    QFile file(target());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(oldTarget);
}

// Needs writeOldTarget() first. Hidden files are listed too, so a partial file with a leading dot
// is also found.
void TestSlcToData::checkOldTargetKept()
{
    QFile file(target());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), oldTarget);
    // Only the source, the target and what the user keeps beside them.
    QStringList left = QDir(dir_->path()).entryList(QDir::Files | QDir::Hidden);
    // Removing a name that is not in the list does nothing, so the check also fits tests without a
    // source in the folder or without a user's download.
    left.removeAll(QFileInfo(source()).fileName());
    left.removeAll(QFileInfo(target()).fileName());
    left.removeAll(QFileInfo(usersPartialDownload()).fileName());
    QVERIFY2(left.isEmpty(), qPrintable("partial output left behind: " + left.join(", ")));
}

// A browser names the partial download of part.qdt "part.qdt.part": a
// conversion to part.qdt, done or failed, leaves it as it is.
void TestSlcToData::usersPartialDownloadStays()
{
    const QByteArray download("half a download");
    {
        // The block closes the file, which puts its bytes on disk before the conversion starts.
        QFile file(usersPartialDownload());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(download);
    }
    const auto downloadKept = [&] {
        QFile file(usersPartialDownload());
        return file.open(QIODevice::ReadOnly) && file.readAll() == download;
    };
    QVERIFY(writeSource(simpleFile(1)));
    QCOMPARE(convert(source(), 1), int(CONTOURPACK_OK));
    QVERIFY2(downloadKept(), "a finished conversion took the user's file");
    // Overwrites the result of the first conversion, so that the failing one has an old target to
    // preserve.
    writeOldTarget();
    // 40 bytes end within the header text, before its terminator, so the conversion has to fail.
    QVERIFY(writeSource(simpleFile(1).left(40)));
    QVERIFY(convert(source(), 1) != int(CONTOURPACK_OK));
    QVERIFY2(downloadKept(), "a failed conversion took the user's file");
    checkOldTargetKept();
}

void TestSlcToData::convertsEveryLayer()
{
    const Boundary outer = {-10.5f, -3.25f, 12.0f, -3.25f, 12.0f, 7.125f, -10.5f, 7.125f, -10.5f, -3.25f};
    const Boundary hole = {1.0f, 1.0f, 1.0f, 2.0f, 2.0f, 2.0f, 2.0f, 1.0f, 1.0f, 1.0f};
    // Chosen around the rounding step: 0.4 um becomes 0, -0.6 becomes -1 and 1.5 becomes 2.
    const Boundary small = {0.0004f, -0.0006f, 0.0015f, 0.0f, 0.0f, 0.0015f, 0.0004f, -0.0006f};
    SlcFileBuilder slc;
    slc.header().samplingTable();
    slc.layer(0.0f, {outer, hole});
    slc.layer(0.05f, {Boundary(), small}); // a boundary without vertices is dropped
    slc.layer(0.1f, {});
    // The source carries a name that could be taken for the target's temporary file. A converter
    // writing its partial output there would destroy its own input.
    QVERIFY(slc.endMarker().save(path("part.qdt.tmp")));
    // With a target already present, success also means replacing it.
    writeOldTarget();

    QCOMPARE(convert(path("part.qdt.tmp"), 3), int(CONTOURPACK_OK));

    QdtFile qdt;
    QVERIFY(qdt.read(target()));
    QCOMPARE(qdt.magic, QByteArray("QDTC"));
    QCOMPARE(qdt.version, 1u);
    // Eight words of 4 bytes, the same eight that QdtFile::read() takes before the first layer.
    QCOMPARE(qdt.headerSize, 32u);
    QCOMPARE(qdt.reserved, 0u);
    QCOMPARE(qdt.layerCount, 3u);
    QCOMPARE(qdt.layers.size(), 3);
    QCOMPARE(qdt.layers[0].minZUm, 0);
    QCOMPARE(qdt.layers[1].minZUm, 50);
    QCOMPARE(qdt.layers[2].minZUm, 100);
    const QVector<qint32> outerUm = {-10500, -3250, 12000, -3250, 12000, 7125, -10500, 7125, -10500, -3250};
    const QVector<qint32> holeUm = {1000, 1000, 1000, 2000, 2000, 2000, 2000, 1000, 1000, 1000};
    QCOMPARE(qdt.layers[0].contours, (QVector<QVector<qint32>>{outerUm, holeUm}));
    // Sub-micrometre values round to the nearest micrometre.
    QCOMPARE(qdt.layers[1].contours, (QVector<QVector<qint32>>{{0, -1, 2, 0, 0, 2, 0, -1}}));
    QVERIFY(qdt.layers[2].contours.isEmpty());

    // Only the source and the finished target remain.
    QCOMPARE(QDir(dir_->path()).entryList(QDir::Files), (QStringList{"part.qdt", "part.qdt.tmp"}));
}

namespace {

// A loop of the given number of vertices around (cx, cy), closed by
// repeating its first vertex; clockwise ones are holes, as a slicer's are.
Boundary ring(double cx, double cy, double radius, int vertices, bool clockwise)
{
    Boundary loop;
    for (int i = 0; i <= vertices; ++i) {
        // A negative angle runs the loop clockwise. At i == vertices the modulo gives angle 0
        // again, so the last vertex repeats the first exactly.
        const double angle = (clockwise ? -2.0 : 2.0) * M_PI * (i % vertices) / vertices;
        // The wobble of a scanned surface, so that no two vertices line up.
        const double r = radius * (1.0 + 0.03 * std::sin(7.0 * angle + cx));
        loop << float(cx + r * std::cos(angle)) << float(cy + r * std::sin(angle));
    }
    return loop;
}

// Widens the float to double before scaling, because a product rounded to float could fall on the
// other side of half a micrometre and give a different integer.
QVector<qint32> micrometres(const Boundary& loop)
{
    QVector<qint32> out;
    for (float v : loop)
        out << qint32(std::lround(double(v) * 1000.0));
    return out;
}

} // namespace

// Sections as a scan gives them: islands in holes in islands, loops a
// micrometre apart, a shell of thousands of small loops and a loop of many
// vertices. Every loop comes through in its order and orientation, and two
// runs write the same bytes.
void TestSlcToData::sectionsOfAScanComeThroughAlike()
{
    QVector<QVector<Boundary>> layers;
    // The radii leave room for the 3 percent wobble: the outermost ring never comes nearer than
    // 29.1 mm to its centre, and the next reaches at most 20.6.
    layers << QVector<Boundary>{ring(0, 0, 30, 400, false), ring(0, 0, 20, 300, true), ring(0, 0, 10, 200, false),
                                ring(0, 0, 5, 100, true)};
    // Two loops whose nearest points lie about a micrometre apart.
    layers << QVector<Boundary>{SlcFileBuilder::square(-5.0005f, 0, 5), SlcFileBuilder::square(5.0005f, 0, 5)};
    QVector<Boundary> grains;
    // A grid of 50 rows with 60 loops each, 2 mm apart, alternating in direction. Loop 61, for
    // instance, is column 1 of row 1, centred on (-58, -48) and clockwise.
    for (int i = 0; i < 3000; ++i)
        grains << ring(-60.0 + (i % 60) * 2.0, -50.0 + (i / 60) * 2.0, 0.4, 6, i % 2 == 1);
    layers << grains;
    // Around 440 mm of outline over 200000 vertices puts neighbours about 2.2 um apart, close to
    // the output's resolution. The exact comparison below fails if any of them are merged.
    layers << QVector<Boundary>{ring(12.345, -6.789, 70, 200000, false)};
    // An empty last layer still counts and must appear in the output with no contours.
    layers << QVector<Boundary>{};

    SlcFileBuilder slc;
    slc.header().samplingTable();
    for (int i = 0; i < layers.size(); ++i)
        slc.layer(float(i * 0.05), layers[i]);
    QVERIFY(slc.endMarker().save(source()));

    QCOMPARE(convert(source(), layers.size()), int(CONTOURPACK_OK));
    QFile first(target());
    QVERIFY(first.open(QIODevice::ReadOnly));
    // Read into memory now, since the second conversion writes to the same path.
    const QByteArray once = first.readAll();
    first.close();
    QCOMPARE(convert(source(), layers.size()), int(CONTOURPACK_OK));
    QFile second(target());
    QVERIFY(second.open(QIODevice::ReadOnly));
    QVERIFY2(second.readAll() == once, "two runs wrote different files");

    QdtFile qdt;
    QVERIFY(qdt.read(target()));
    QCOMPARE(qdt.layers.size(), layers.size());
    for (int i = 0; i < layers.size(); ++i) {
        // The height goes through float first, as it does when the builder writes it, so both
        // sides round the same stored value.
        QCOMPARE(qdt.layers[i].minZUm, qint32(std::lround(double(float(i * 0.05)) * 1000.0)));
        QCOMPARE(qdt.layers[i].contours.size(), layers[i].size());
        for (int b = 0; b < layers[i].size(); ++b)
            QVERIFY2(qdt.layers[i].contours[b] == micrometres(layers[i][b]),
                     qPrintable(QString("layer %1, loop %2").arg(i).arg(b)));
    }
    // The loops a micrometre apart stay apart.
    QCOMPARE(qdt.layers[1].contours[0][2], -1);
    // The facing edges lie just past half a micrometre either side of zero. They round outwards to
    // -1 and 1; truncation would put both at 0.
    QCOMPARE(qdt.layers[1].contours[1][0], 1);
}

// A target of the most bytes a name may have: its partial file cannot
// simply add ".part" to that name.
void TestSlcToData::writesTheLongestNameTheFolderTakes()
{
    // The limit counts bytes, not characters. 16 rounds of 15 bytes give 240, then 11 times "x"
    // makes 251, and ".qdt" brings the name to exactly 255.
    QByteArray name;
    while ((name + "Wü son \u6a21\u578b .qdt").size() <= 255)
        name += "Wü son \u6a21\u578b ";
    while ((name + "x.qdt").size() <= 255)
        name += "x";
    SlcFileBuilder slc;
    slc.header().samplingTable().layer(0.0f, {{0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f}});
    QVERIFY(slc.endMarker().save(source()));

    QCOMPARE(SlcToData(QFile::encodeName(source()).constData(), QFile::encodeName(dir_->path()).constData(),
                       name.constData(), 8000, 50, 1, 0),
             int(CONTOURPACK_OK));
    QdtFile qdt;
    QVERIFY(qdt.read(path(QString::fromUtf8(name + ".qdt"))));
    QCOMPARE(qdt.layers.size(), 1);
    QStringList left = QDir(dir_->path()).entryList(QDir::Files);
    // Both lists are sorted by the same rule, so the order in which the folder is listed does not
    // matter.
    left.sort();
    QStringList expected{QString::fromUtf8(name + ".qdt"), QFileInfo(source()).fileName()};
    expected.sort();
    QCOMPARE(left, expected);
}

// The three values differ from row to row, and the 10 mm square of simpleFile() fits the smallest
// window, so no row can fail on its vertices.
void TestSlcToData::headerCarriesCallerValues_data()
{
    QTest::addColumn<int>("thickness");
    QTest::addColumn<int>("rotate");
    QTest::addColumn<int>("ylength");
    QTest::newRow("normal projection, 50 um") << 50 << 0 << 8000;
    QTest::newRow("other projection, 25 um") << 25 << 1 << 300;
    QTest::newRow("thicker than a millimetre") << 1500 << 0 << 8000;
}

void TestSlcToData::headerCarriesCallerValues()
{
    QFETCH(int, thickness);
    QFETCH(int, rotate);
    QFETCH(int, ylength);
    QVERIFY(writeSource(simpleFile(1)));
    QCOMPARE(convert(source(), 1, thickness, rotate, ylength), int(CONTOURPACK_OK));
    QdtFile qdt;
    QVERIFY(qdt.read(target()));
    QCOMPARE(qdt.thicknessUm, quint32(thickness));
    QCOMPARE(qdt.rotate, quint32(rotate));
    QCOMPARE(qdt.windowMm, ylength);
}

// The layers column is both the count announced to the converter and the count expected in the
// output. Most rows use layers without boundaries, which leaves the file structure as the thing
// under test.
void TestSlcToData::toleratedFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("layers");
    QTest::addColumn<int>("ylength");

    // The longest header text accepted; damagedFiles_data() has the row with one byte more, which
    // is refused.
    QTest::newRow("header text of 2046 bytes")
        << SlcFileBuilder().header(2046).samplingTable().layer(0, {}).endMarker().bytes() << 1 << 8000;
    QTest::newRow("ends after the sampling table") << SlcFileBuilder().header().samplingTable().bytes() << 0 << 8000;
    QTest::newRow("no end marker after complete records")
        << SlcFileBuilder().header().samplingTable().layer(0, {}).layer(0.05f, {}).bytes() << 2 << 8000;
    // The extra word is 4 bytes where a layer's height and boundary count take 8. Such a remainder
    // ends the file quietly, whereas a cut after a complete record header is an error.
    QTest::newRow("a partial record header at the end")
        << SlcFileBuilder().header().samplingTable().layer(0, {}).uint32(7).bytes() << 1 << 8000;
    QTest::newRow("bytes after the end marker are ignored")
        << SlcFileBuilder().header().samplingTable().layer(0, {}).endMarker().uint32(1).bytes() << 1 << 8000;
    QTest::newRow("two sampling entries")
        << SlcFileBuilder().header().samplingTable({0.05f, 0.1f}).layer(0, {}).endMarker().bytes() << 1 << 8000;
    // A window of 20 reaches from -10 to 10, and the square's corners lie exactly on that limit,
    // so the comparison must include it.
    QTest::newRow("vertices on the window edge")
        << SlcFileBuilder().header().samplingTable().layer(0, {SlcFileBuilder::square(0, 0, 10)}).endMarker().bytes()
        << 1 << 20;
}

void TestSlcToData::toleratedFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, layers);
    QFETCH(int, ylength);
    QVERIFY(writeSource(bytes));

    QCOMPARE(convert(source(), layers, 50, 0, ylength), int(CONTOURPACK_OK));
    QdtFile qdt;
    QVERIFY(qdt.read(target()));
    QCOMPARE(qdt.layers.size(), layers);
}

void TestSlcToData::argumentErrors_data()
{
    // "<null>" stands for a null pointer, "<dir>" for the test folder,
    // "<slc>" for a valid source in it.
    QTest::addColumn<QByteArray>("srcFile");
    QTest::addColumn<QByteArray>("dstPath");
    QTest::addColumn<QByteArray>("fileName");
    QTest::addColumn<int>("thickness");
    QTest::addColumn<int>("rotate");
    QTest::addColumn<int>("code");

    QTest::newRow("empty source") << QByteArray("") << QByteArray("<dir>") << QByteArray("part") << 50 << 0 << 101;
    QTest::newRow("null source") << QByteArray("<null>") << QByteArray("<dir>") << QByteArray("part") << 50 << 0 << 101;
    QTest::newRow("missing source") << QByteArray("<dir>/none.slc") << QByteArray("<dir>") << QByteArray("part") << 50 << 0
                                    << 102;
    // A path that exists but is no regular file gets the same code as a missing one.
    QTest::newRow("source is a folder") << QByteArray("<dir>") << QByteArray("<dir>") << QByteArray("part") << 50 << 0
                                        << 102;
    QTest::newRow("missing target folder") << QByteArray("<slc>") << QByteArray("<dir>/none") << QByteArray("part")
                                           << 50 << 0 << 103;
    QTest::newRow("empty target folder") << QByteArray("<slc>") << QByteArray("") << QByteArray("part") << 50 << 0 << 103;
    QTest::newRow("null target folder") << QByteArray("<slc>") << QByteArray("<null>") << QByteArray("part") << 50 << 0
                                        << 103;
    QTest::newRow("target folder is a file") << QByteArray("<slc>") << QByteArray("<slc>") << QByteArray("part") << 50
                                             << 0 << 103;
    QTest::newRow("empty file name") << QByteArray("<slc>") << QByteArray("<dir>") << QByteArray("") << 50 << 0 << 104;
    QTest::newRow("null file name") << QByteArray("<slc>") << QByteArray("<dir>") << QByteArray("<null>") << 50 << 0
                                    << 104;
    QTest::newRow("zero thickness") << QByteArray("<slc>") << QByteArray("<dir>") << QByteArray("part") << 0 << 0 << 112;
    QTest::newRow("negative thickness") << QByteArray("<slc>") << QByteArray("<dir>") << QByteArray("part") << -50 << 0
                                        << 112;
    QTest::newRow("rotate 2") << QByteArray("<slc>") << QByteArray("<dir>") << QByteArray("part") << 50 << 2 << 113;
    QTest::newRow("rotate -1") << QByteArray("<slc>") << QByteArray("<dir>") << QByteArray("part") << 50 << -1 << 113;
}

void TestSlcToData::argumentErrors()
{
    QFETCH(QByteArray, srcFile);
    QFETCH(QByteArray, dstPath);
    QFETCH(QByteArray, fileName);
    QFETCH(int, thickness);
    QFETCH(int, rotate);
    QFETCH(int, code);
    // Written for every row, so a bad target, name or number is not masked by a missing source.
    QVERIFY(writeSource(simpleFile(1)));
    writeOldTarget();
    // Takes its text by value, so replacing the markers leaves the fetched column alone. "<null>"
    // matches neither marker and comes through unchanged for pointer() to handle.
    const auto resolve = [this](QByteArray text) {
        text.replace("<slc>", QFile::encodeName(source()));
        return text.replace("<dir>", QFile::encodeName(dir_->path()));
    };
    // These two must stay named variables: pointer() hands out their internal data, which has to
    // remain valid during the call.
    const QByteArray src = resolve(srcFile);
    const QByteArray dst = resolve(dstPath);
    const auto pointer = [](const QByteArray& text) { return text == "<null>" ? nullptr : text.constData(); };

    QCOMPARE(SlcToData(pointer(src), pointer(dst), pointer(fileName), 8000, thickness, 1, rotate), code);
    checkOldTargetKept();
}

// Codes 301 and 302 tell a bad x from a bad y, and the remaining rows expect 303. The old target
// has to survive all of them, including those where the damage comes after valid layers.
void TestSlcToData::damagedFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("layers");
    QTest::addColumn<int>("ylength");
    QTest::addColumn<int>("code");
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The lambda returns by value, so the builder is copied before the temporary it was chained on
    // is gone. Each row therefore starts from its own valid header and sampling table.
    const auto start = [] { return SlcFileBuilder().header().samplingTable(); };

    QTest::newRow("header text of 2047 bytes")
        << SlcFileBuilder().header(2047).samplingTable().layer(0, {}).endMarker().bytes() << 1 << 8000 << 303;
    QTest::newRow("no header terminator") << SlcFileBuilder().headerWithoutTerminator(3000).bytes() << 0 << 8000 << 303;
    QTest::newRow("empty file") << QByteArray() << 0 << 8000 << 303;
    QTest::newRow("sampling table count 0") << SlcFileBuilder().header().uint8(0).endMarker().bytes() << 0 << 8000 << 303;
    // Drops the last float of the table's single 16-byte entry.
    QTest::newRow("sampling table cut short") << start().cut(4).bytes() << 0 << 8000 << 303;
    QTest::newRow("ends inside the reserved bytes") << SlcFileBuilder().header().cut(100).bytes() << 0 << 8000 << 303;
    // A huge count that is still not 0xFFFFFFFF, since that value would be read as the end marker.
    QTest::newRow("boundary count beyond the file size")
        << start().float32(0).uint32(0xFFFFFFF0u).uint32(5).uint32(0).bytes() << 1 << 8000 << 303;
    // At 8 bytes a vertex this count needs about 17 GB. In 32 bits the product would wrap to
    // 0xFFFFFFF8, so the size check must not be done in that width.
    QTest::newRow("vertex count beyond the file size")
        << start().float32(0).uint32(1).uint32(0x7FFFFFFFu).uint32(0).float32(1).float32(1).endMarker().bytes() << 1
        << 8000 << 303;
    // The end marker's bit pattern has no special meaning in a boundary head; there it is just an
    // impossible count.
    QTest::newRow("largest vertex count") << start().float32(0).uint32(1).uint32(0xFFFFFFFFu).uint32(0).bytes() << 1
                                          << 8000 << 303;
    QTest::newRow("vertex list cut short")
        << start().layer(0, {SlcFileBuilder::square(0, 0, 1)}).cut(4).bytes() << 1 << 8000 << 303;
    // Two boundaries are announced. The first is complete with no vertices, and the second stops
    // after its vertex count, without the word that should follow.
    QTest::newRow("boundary head cut short") << start().float32(0).uint32(2).uint32(0).uint32(0).uint32(3).bytes()
                                             << 1 << 8000 << 303;
    // The announced layer count has to match exactly: this row has one layer too few, the next one
    // too many.
    QTest::newRow("fewer layers than announced") << simpleFile(2) << 3 << 8000 << 303;
    QTest::newRow("more layers than announced") << simpleFile(3) << 2 << 8000 << 303;
    QTest::newRow("negative layer count") << simpleFile(0) << -1 << 8000 << 303;
    QTest::newRow("x is not a number") << start().layer(0, {{nan, 0, 1, 1, 0, 1}}).endMarker().bytes() << 1 << 8000
                                       << 303;
    QTest::newRow("y is infinite") << start().layer(0, {{0, inf, 1, 1, 0, 1}}).endMarker().bytes() << 1 << 8000 << 303;
    QTest::newRow("z is not a number") << start().layer(nan, {}).endMarker().bytes() << 1 << 8000 << 303;
    // 3.0e6 mm are 3000000000 um, more than the 2147483647 a signed 32-bit height can hold.
    QTest::newRow("z beyond the micrometre range") << start().layer(3.0e6f, {}).endMarker().bytes() << 1 << 8000 << 303;
    // Just outside the limit of 10 that the window of 20 allows; the row on the window edge in
    // toleratedFiles_data() is its accepted counterpart.
    QTest::newRow("x beyond the window") << start().layer(0, {{10.001f, 0, 1, 1, 0, 1}}).endMarker().bytes() << 1 << 20
                                         << 301;
    QTest::newRow("negative x beyond the window")
        << start().layer(0, {{-10.001f, 0, 1, 1, 0, 1}}).endMarker().bytes() << 1 << 20 << 301;
    QTest::newRow("y beyond the window") << start().layer(0, {{0, -10.001f, 1, 1, 0, 1}}).endMarker().bytes() << 1 << 20
                                         << 302;
    // The window is as large as an int allows, so the vertex lies well inside it and is refused
    // for the micrometre range alone. For x this gives 301, while the same overflow in z gives
    // 303.
    QTest::newRow("x beyond the micrometre range")
        << start().layer(0, {{3.0e6f, 0, 1, 1, 0, 1}}).endMarker().bytes() << 1 << std::numeric_limits<int>::max()
        << 301;
    // The vertex (1, 1) is outside a window of 0 on both axes, and the code for x is the one
    // returned.
    QTest::newRow("no window admits no vertex") << start().layer(0, {{0, 0, 1, 1, 0, 1}}).endMarker().bytes() << 1 << 0
                                                << 301;
}

void TestSlcToData::damagedFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, layers);
    QFETCH(int, ylength);
    QFETCH(int, code);
    QVERIFY(writeSource(bytes));
    writeOldTarget();

    QCOMPARE(convert(source(), layers, 50, 0, ylength), code);
    checkOldTargetKept();
}

// Compares the entire output, so an added, missing or reordered line fails. Although rotate is
// passed as 1, no line for it is expected.
void TestSlcToData::printsArgumentLines()
{
    QVERIFY(writeSource(simpleFile(1)));
    int code = 0;
    // The code is carried out of the lambda and compared afterwards, because a failure message
    // printed during the capture would end up in the captured text.
    const QByteArray out = captureStdout([&] { code = convert(source(), 1, 50, 1, 8000); });
    QCOMPARE(code, int(CONTOURPACK_OK));
    const QByteArray expected = "srcFile = " + QFile::encodeName(source()) + "\n" + "dstPath = "
                                + QFile::encodeName(dir_->path()) + "\n" + "fileName = part\n" + "ylength = 8000\n"
                                + "inThick = 50\n" + "inLayers = 1\n" + "slcData res = 200\n";
    QCOMPARE(out, expected);
}

void TestSlcToData::reportsProgress()
{
    std::atomic<bool> done{false};
    int code = 0;
    std::thread worker([&] {
        code = convert(largeSource_, largeLayers_);
        // Set after code, so the polling loop cannot end before the result is in place.
        done = true;
    });
    QVector<int> seen; // each value once, as it changes
    // Polls without pausing to catch as many steps as it can; readings of 0, 0, 1, 1, 2 are kept
    // as 0, 1, 2.
    while (!done) {
        const int percent = Result("1");
        if (seen.isEmpty() || seen.last() != percent)
            seen << percent;
    }
    // Joined before the first check, since a failing check returns from the function and
    // destroying a thread that is still joinable ends the program.
    worker.join();
    QCOMPARE(code, int(CONTOURPACK_OK));
    QCOMPARE(Result("1"), 100);

    // A poll before the conversion began may still see the previous one's 100.
    if (!seen.isEmpty() && seen.first() == 100)
        seen.removeFirst();
    // Which values the polling catches depends on timing, so one reading strictly between the ends
    // is enough.
    bool between = false;
    for (int i = 0; i < seen.size(); ++i) {
        QVERIFY2(seen[i] >= 0 && seen[i] <= 100, qPrintable(QString::number(seen[i])));
        if (i > 0)
            QVERIFY2(seen[i] >= seen[i - 1], "progress went backwards");
        between = between || (seen[i] > 0 && seen[i] < 100);
    }
    QVERIFY2(between, "no progress seen between 0 and 100");
}

void TestSlcToData::cancelStopsConversion()
{
    // The large source lies in another folder, so the old target is the one file expected here
    // after the cancel.
    writeOldTarget();
    std::atomic<bool> done{false};
    int code = 0;
    std::thread worker([&] {
        code = convert(largeSource_, largeLayers_);
        done = true;
    });
    bool accepted = false;
    // A request made before the worker has begun is not accepted, so it is repeated until one is.
    // Watching done as well keeps the loop from running forever if the conversion finishes first.
    while (!done && !accepted)
        accepted = Result("0") == CONTOURPACK_CANCELLED;
    worker.join();
    QVERIFY2(accepted, "the conversion ended before the cancel request got through");
    QCOMPARE(code, int(CONTOURPACK_CANCELLED));
    checkOldTargetKept();

    // The request ended with that conversion; the next one runs to its end.
    QCOMPARE(Result("0"), int(CONTOURPACK_NOTHING_TO_CANCEL));
    // A cancel request left over from the stopped conversion would make this one fail.
    QVERIFY(writeSource(simpleFile(1)));
    QCOMPARE(convert(source(), 1), int(CONTOURPACK_OK));
}

void TestSlcToData::resultAnswersOnlyKnownCommands()
{
    QCOMPARE(Result("0"), int(CONTOURPACK_NOTHING_TO_CANCEL));
    QCOMPARE(Result("2"), int(CONTOURPACK_UNKNOWN_COMMAND));
    // Starts with the valid command "1", so the whole string must be compared and not just its
    // first character.
    QCOMPARE(Result("10"), int(CONTOURPACK_UNKNOWN_COMMAND));
    QCOMPARE(Result(""), int(CONTOURPACK_UNKNOWN_COMMAND));
    QCOMPARE(Result(nullptr), int(CONTOURPACK_UNKNOWN_COMMAND));
}

void TestSlcToData::targetAsUsersPointIt_data()
{
    SaveTargetCases::addRows();
}

// An ordinary conversion first supplies the reference bytes; SaveTargetCases::check() then gets a
// callback that converts the same source to whatever path it is given.
void TestSlcToData::targetAsUsersPointIt()
{
    QVERIFY(writeSource(simpleFile(2)));
    QCOMPARE(convert(source(), 2), int(CONTOURPACK_OK));
    QFile reference(target());
    QVERIFY(reference.open(QIODevice::ReadOnly));
    const QByteArray converted = reference.readAll();
    // The account without rights reads the source.
    QVERIFY(QFile::setPermissions(dir_->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                    | QFile::ReadOther | QFile::ExeOther));
    QVERIFY(QFile::setPermissions(source(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
    const QByteArray slc = QFile::encodeName(source());
    SaveTargetCases::check(
        [&slc](const QString& path) {
            const QFileInfo info(path);
            // The arguments 8000, 50, 2 and 0 must stay equal to those of the reference conversion
            // above, or the bytes would differ. The complete base name drops just the last suffix,
            // turning "a.b.qdt" into "a.b", because SlcToData() adds ".qdt" itself.
            return SlcToData(slc.constData(), QFile::encodeName(info.path()).constData(),
                             QFile::encodeName(info.completeBaseName()).constData(), 8000, 50, 2, 0)
                   == CONTOURPACK_OK;
        },
        converted, QStringLiteral("qdt"));
}

QTEST_GUILESS_MAIN(TestSlcToData)
#include "tst_SlcToData.moc"
