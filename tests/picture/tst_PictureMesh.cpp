/*
 * Feeds small pictures, written to a temporary directory or drawn in memory, to the picture loader
 * and the designer model and checks what comes out. A file travels through PictureMesh::load into
 * PictureLayerListModel, where it waits as a base64 PNG data URL with its path beside it. The
 * preview tests skip that route and call the static thresholdPreview with an image of their own.
 * Loader and designer are single shared instances, so a picture opened earlier in a test is still
 * there when later files are refused.
 */
#include <QBuffer>
#include <QFile>
#include <QImage>

#include <cmath>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "common/PatientWaits.h"
#include "io/MeshLoaderProxy.h"
#include "picture/PictureLayerListModel.h"
#include "picture/PictureMesh.h"
#include "picture/SvgMesh.h"
#include "settings/CurrentMachinePara.h"

namespace {
// Encodes in memory so that a test can shorten the bytes before they reach a file.
QByteArray pngBytes(const QImage& picture)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return bytes;
}

// Gives false when the file can't be opened or the write falls short. An empty array succeeds,
// since 0 bytes written equal its size, and leaves an empty file. The file closes on return, so a
// loader can read it at once.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}
} // namespace

class TestPictureMesh : public QObject
{
    Q_OBJECT
public:
    // Runs before the first getInstance call in the tests, so settings looked up through
    // XDG_CONFIG_HOME come from the temporary directory and not from the user's own.
    TestPictureMesh() { qputenv("XDG_CONFIG_HOME", home.path().toUtf8()); }

private slots:
    void designerFilesFindTheirLoader_data();
    void designerFilesFindTheirLoader();
    void picturesOpenIntoTheDesigner();
    void previewMarksLightPixels_data();
    void previewMarksLightPixels();
    void previewOfEveryKindOfPicture_data();
    void previewOfEveryKindOfPicture();

private:
    QTemporaryDir home;
};

void TestPictureMesh::designerFilesFindTheirLoader_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("drawing");
    for (const char* suffix : {"bmp", "gif", "png", "jpg", "jpeg"})
        QTest::newRow(suffix) << QStringLiteral("logo.%1").arg(QLatin1String(suffix)) << false;
    QTest::newRow("svg") << QStringLiteral("logo.svg") << true;
}

void TestPictureMesh::designerFilesFindTheirLoader()
{
    QFETCH(QString, path);
    QFETCH(bool, drawing);
    MeshLoaderBase* expected = drawing ? static_cast<MeshLoaderBase*>(SvgMesh::getInstance())
                                       : static_cast<MeshLoaderBase*>(PictureMesh::getInstance());
    // Compares pointers: the very instance must come back. The test creates no logo file, so the
    // path alone has to decide.
    QCOMPARE(MeshLoaderProxy::getInstance()->loaderForPath(path), expected);
}

void TestPictureMesh::picturesOpenIntoTheDesigner()
{
    QCOMPARE(PictureMesh::getInstance()->suffixList,
             (QStringList{"bmp", "gif", "png", "jpg", "jpeg"}));
    const QString path = home.filePath(QStringLiteral("logo.png"));
    QImage white(40, 20, QImage::Format_RGB32);
    white.fill(Qt::white);
    QVERIFY(white.save(path));
    PictureLayerListModel* designer = PictureLayerListModel::getInstance();
    QSignalSpy preview(designer, &PictureLayerListModel::importImageBase_Notify);
    QCOMPARE(PictureMesh::getInstance()->load(path, nullptr), 0);
    // Waits in the event loop, because the designer may announce the picture after load has
    // returned.
    QTRY_COMPARE(preview.count(), 1);
    QCOMPARE(designer->imageFilePath, path);
    QVERIFY(designer->importImageBase.startsWith(QStringLiteral("data:image/png;base64,")));

    const QString shown = designer->importImageBase;

    // A file that gives no picture is refused, and the picture waiting in
    // the designer stays there to be placed.
    const struct
    {
        const char* name;
        QByteArray bytes;
        int code;
    } refused[] = {{"missing.jpg", QByteArray(), MeshLoaderBase::errOpen},
                   {"empty.png", QByteArray(""), MeshLoaderBase::errInvalid},
                   {"notes.png", QByteArray("solid part\nendsolid part\n"), MeshLoaderBase::errInvalid},
                   {"cut.png", pngBytes(white).left(40), MeshLoaderBase::errInvalid}};
    for (const auto& file : refused) {
        const QString other = home.filePath(QLatin1String(file.name));
        // A null array means that no file is written, which gives errOpen. QByteArray("") is empty
        // but not null, so empty.png does get created and fails as invalid instead.
        if (!file.bytes.isNull())
            QVERIFY(writeFile(other, file.bytes));
        QCOMPARE(PictureMesh::getInstance()->load(other, nullptr), file.code);
        // Delivers queued signals first; a late notification would otherwise slip past the count
        // below.
        QCoreApplication::processEvents();
        QCOMPARE(preview.count(), 1);
        QCOMPARE(designer->imageFilePath, path);
        QCOMPARE(designer->importImageBase, shown);
    }
}

void TestPictureMesh::previewMarksLightPixels_data()
{
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<int>("threshold");
    QTest::addColumn<int>("alpha");
    QTest::newRow("white") << QColor(Qt::white) << 127 << 255;
    QTest::newRow("black") << QColor(Qt::black) << 127 << 0;
    // Brightness has to exceed the threshold: 127 against 127 stays unmarked, and at 255 not even
    // white is marked.
    QTest::newRow("grey at the threshold") << QColor(127, 127, 127) << 127 << 0;
    QTest::newRow("white at 255") << QColor(Qt::white) << 255 << 0;
}

void TestPictureMesh::previewMarksLightPixels()
{
    QFETCH(QColor, colour);
    QFETCH(int, threshold);
    QFETCH(int, alpha);
    QImage picture(10, 10, QImage::Format_RGB32);
    picture.fill(colour);
    const QImage preview = PictureLayerListModel::thresholdPreview(picture, 270, threshold);
    QCOMPARE(preview.height(), 270);
    QCOMPARE(qAlpha(preview.pixel(5, 5)), alpha);
}

void TestPictureMesh::previewOfEveryKindOfPicture_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<bool>("clearBackground");
    QTest::addColumn<int>("height");
    const struct
    {
        const char* name;
        QImage::Format format;
        bool clear;
    } kinds[] = {{"grey", QImage::Format_Grayscale8, false},
                 {"16-bit grey", QImage::Format_Grayscale16, false},
                 {"palette", QImage::Format_Indexed8, false},
                 {"16-bit colour", QImage::Format_RGBA64, false},
                 {"colour", QImage::Format_RGB32, false},
                 {"transparent white around", QImage::Format_ARGB32, true},
                 {"16-bit transparent white around", QImage::Format_RGBA64, true}};
    for (const auto& kind : kinds) {
        // At its own height the picture is not scaled at all.
        QTest::addRow("%s at its own height", kind.name) << int(kind.format) << kind.clear << 40;
        // From 40 to 100 is a factor of 2.5, so source pixels do not map onto whole preview
        // pixels.
        QTest::addRow("%s scaled", kind.name) << int(kind.format) << kind.clear << 100;
    }
}

// A light square on a dark or transparent ground: the preview marks the
// square alone, whatever the kind of picture and whether it is scaled.
void TestPictureMesh::previewOfEveryKindOfPicture()
{
    QFETCH(int, format);
    QFETCH(bool, clearBackground);
    QFETCH(int, height);
    QImage drawn(40, 40, QImage::Format_ARGB32);
    // The clear ground is white like the square, so only alpha tells them apart. A preview that
    // ignored alpha would mark the whole picture, a share of 1.
    drawn.fill(clearBackground ? qRgba(255, 255, 255, 0) : qRgba(0, 0, 0, 255));
    for (int y = 10; y < 30; ++y)
        for (int x = 10; x < 30; ++x)
            drawn.setPixel(x, y, qRgba(255, 255, 255, 255));
    // The explicit table holds just black and white, so the palette picture keeps exactly the two
    // colours drawn.
    const QImage picture = format == QImage::Format_Indexed8
                               ? drawn.convertToFormat(QImage::Format_Indexed8, {qRgb(0, 0, 0), qRgb(255, 255, 255)})
                               : drawn.convertToFormat(QImage::Format(format));
    const QImage preview = PictureLayerListModel::thresholdPreview(picture, height, 127);
    QCOMPARE(preview.height(), height);
    int marked = 0;
    for (int y = 0; y < preview.height(); ++y)
        for (int x = 0; x < preview.width(); ++x)
            marked += qAlpha(preview.pixel(x, y)) == 255 ? 1 : 0;
    const double share = double(marked) / (preview.width() * preview.height());
    // The square covers 20 x 20 of 40 x 40 pixels, 400 / 1600 = 0.25. Scaled to 100 it is 50 x 50
    // of 10000; the tolerance of 0.03 admits a soft edge, as 52 x 52 gives 0.2704.
    QVERIFY2(std::abs(share - 0.25) < 0.03, qPrintable(QString::number(share)));
}

QTEST_MAIN(TestPictureMesh)
#include "tst_PictureMesh.moc"
