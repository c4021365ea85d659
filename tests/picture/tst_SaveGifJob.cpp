/*
 * Checks palette building, the common frame size and the written GIF. The first two tests call
 * static functions on small one-colour frames, while the last two run a whole job with exec() and
 * then read errorText, where an empty text means success. The finished file is judged by a
 * separate program, so a mistake in the writer cannot be hidden by a reader that shares it;
 * without that program the test is skipped.
 */
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "common/PatientWaits.h"
#include "picture/SaveGifJob.h"

// The GIF of a recording, read back by giflib's own dump tool.
class TestSaveGifJob : public QObject
{
    Q_OBJECT
private slots:
    void paletteHasFrequentThenInterfaceColours();
    void framesShareTheSmallestSize();
    void writtenGifDecodesIndependently();
    void unwritableTargetIsReported();
};

namespace {
QImage filled(QSize size, QRgb colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}
} // namespace

void TestSaveGifJob::paletteHasFrequentThenInterfaceColours()
{
    QImage frame = filled(QSize(4, 1), qRgb(10, 20, 30));
    frame.setPixel(1, 0, qRgb(200, 0, 0));
    frame.setPixel(2, 0, qRgb(0, 0, 200));
    frame.setPixel(3, 0, qRgb(200, 0, 0));
    const QVector<QRgb> palette = SaveGifJob::buildPalette({frame});
    // The frame has three distinct colours, and 15 fixed ones follow. So index 3 is the first
    // fixed colour and index 17 the last.
    QCOMPARE(palette.size(), 3 + 15);
    QCOMPARE(palette[0], qRgb(200, 0, 0)); // twice, then the single ones
    QCOMPARE(palette[3], qRgb(0, 0, 0));
    QCOMPARE(palette.last(), qRgb(0, 255, 0));
}

void TestSaveGifJob::framesShareTheSmallestSize()
{
    // Width and height are taken separately: 700 comes from the second frame and 500 from the
    // third, so the result is the size of no single frame.
    QCOMPARE(SaveGifJob::commonSize({filled({800, 600}, 0), filled({700, 650}, 0), filled({900, 500}, 0)}),
             QSize(700, 500));
}

void TestSaveGifJob::writtenGifDecodesIndependently()
{
    const QString giftext = QStandardPaths::findExecutable(QStringLiteral("giftext"));
    if (giftext.isEmpty())
        QSKIP("giftext (giflib-tools) is not installed");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("rec.gif"));
    // The first frame is larger than the others on purpose: the file must still have one screen of
    // 70 by 50.
    SaveGifJob job(path, {filled({80, 60}, qRgb(255, 0, 0)), filled({70, 50}, qRgb(0, 255, 0)),
                          filled({70, 50}, qRgb(0, 0, 255))},
                   250);
    job.exec();
    QVERIFY2(job.errorText.isEmpty(), qPrintable(job.errorText));

    QProcess dump;
    dump.start(giftext, {path});
    QVERIFY(dump.waitForFinished(kPatientWaitMs));
    QCOMPARE(dump.exitCode(), 0);
    const QString text = QString::fromLatin1(dump.readAllStandardOutput());
    QVERIFY2(text.contains(QStringLiteral("Screen Size - Width = 70, Height = 50")), qPrintable(text));
    QCOMPARE(text.count(QStringLiteral("Image #")), 3);
    // Hundredths of a second: 250 ms is 25.
    QCOMPARE(text.count(QStringLiteral("DelayTime: 25")), 3);
    QVERIFY(text.contains(QStringLiteral("application block")));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().contains("NETSCAPE2.0")); // the animation loops
}

void TestSaveGifJob::unwritableTargetIsReported()
{
    // The folder does not exist, so the file cannot be created and the failure has to arrive
    // through errorText.
    SaveGifJob job(QStringLiteral("/nonexistent-folder/rec.gif"), {filled({4, 4}, 0)}, 100);
    job.exec();
    QVERIFY(!job.errorText.isEmpty());
}

QTEST_MAIN(TestSaveGifJob)
#include "tst_SaveGifJob.moc"
