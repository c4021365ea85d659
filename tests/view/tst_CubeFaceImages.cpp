/*
 * Asks CubeFaceImages for pictures by language suffix and face name and compares each with the PNG
 * read straight from the resources. The tests vary the order of calls: asking with nothing
 * prepared, after one picture was started ahead, after the rest were started, and while background
 * work may still run. Each test makes its own object, and its first request for a picture may come
 * before or after a background call.
 */
#include <QGuiApplication>
#include <QTest>

#include "view/CubeFaceImages.h"

// The orientation cube's pictures: each known pair of language and face
// is the picture of the resources, whether it was decoded when asked or in
// the background; unknown pairs have none.
class TestCubeFaceImages : public QObject
{
    Q_OBJECT
private slots:
    void picturesOfTheResources_data();
    void picturesOfTheResources();
    void unknownPairsHaveNone_data();
    void unknownPairsHaveNone();
    void onePictureAheadIsTheOneAskedFor();
    void backgroundDecodingGivesTheSamePictures();
    void goesWhileTheBackgroundRuns();
};

namespace {

// Gives the expected picture. The path is built from the arguments as they stand, so the suffix
// must be in lower case and the file name may differ from the face name; a path that matches
// nothing gives a null image.
QImage resourcePicture(const QString& suffix, const QString& file)
{
    return QImage(QStringLiteral(":/imagesPro/SixRect/%1/%2.png").arg(suffix, file));
}

} // namespace

void TestCubeFaceImages::picturesOfTheResources_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("file");
    QTest::newRow("plain, English") << "_en" << "normal" << "normal";
    QTest::newRow("a face, Chinese") << "_cn" << "top" << "top";
    // The face name and the file name differ only here: "all" is stored as all_hover. The unknown
    // pairs below check the reverse, that all_hover is not accepted as a face name.
    QTest::newRow("whole cube lit, traditional Chinese") << "_trcn" << "all" << "all_hover";
    QTest::newRow("upper case asked") << "_EN" << "Back" << "back";
}

void TestCubeFaceImages::picturesOfTheResources()
{
    QFETCH(QString, suffix);
    QFETCH(QString, name);
    QFETCH(QString, file);
    CubeFaceImages faces;
    const QImage picture = faces.image(suffix, name);
    // Two null images compare as equal, so the fixed size also proves that a picture was really
    // decoded.
    QCOMPARE(picture.size(), QSize(1200, 800));
    QCOMPARE(picture, resourcePicture(suffix.toLower(), file));
}

void TestCubeFaceImages::unknownPairsHaveNone_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("name");
    QTest::newRow("unknown face") << "_en" << "side";
    QTest::newRow("unknown language") << "_de" << "normal";
    QTest::newRow("file name of the lit cube") << "_en" << "all_hover";
    QTest::newRow("empty") << "" << "";
}

void TestCubeFaceImages::unknownPairsHaveNone()
{
    QFETCH(QString, suffix);
    QFETCH(QString, name);
    CubeFaceImages faces;
    QVERIFY(faces.image(suffix, name).isNull());
    // Asked again after the background call, since decoding the rest must not make an unknown pair
    // known.
    faces.decodeRestInBackground();
    QVERIFY(faces.image(suffix, name).isNull());
}

void TestCubeFaceImages::onePictureAheadIsTheOneAskedFor()
{
    CubeFaceImages faces;
    faces.decodeInBackground("_TRCN", "normal");
    faces.decodeInBackground("_en", "top");
    // An unknown face started ahead must not disturb the two valid requests before it. The first
    // of those used an upper case suffix and is fetched below in lower case.
    faces.decodeInBackground("_en", "nothing");
    QCOMPARE(faces.image("_en", "top"), resourcePicture("_en", "top"));
    QCOMPARE(faces.image("_trcn", "normal"), resourcePicture("_trcn", "normal"));
    faces.decodeRestInBackground();
    QCOMPARE(faces.image("_trcn", "normal"), resourcePicture("_trcn", "normal"));
    QCOMPARE(faces.image("_cn", "all"), resourcePicture("_cn", "all_hover"));
}

void TestCubeFaceImages::backgroundDecodingGivesTheSamePictures()
{
    CubeFaceImages faces;
    const QImage first = faces.image("_cn", "normal");
    faces.decodeRestInBackground();
    // The second call may come while the first one's work is still running; it must change
    // nothing.
    faces.decodeRestInBackground();
    QCOMPARE(faces.image("_cn", "normal"), first);
    // These are 21 pairs. "all" is left out because the face name doubles as the file name in the
    // comparison.
    for (const char* suffix : {"_en", "_cn", "_trcn"})
        for (const char* name : {"normal", "back", "bottom", "front", "right", "left", "top"}) {
            const QImage picture = faces.image(suffix, name);
            QVERIFY2(!picture.isNull(), name);
            QCOMPARE(picture, resourcePicture(suffix, name));
        }
}

// The workers decode into their own results: the pictures may go first.
void TestCubeFaceImages::goesWhileTheBackgroundRuns()
{
    // Each object is destroyed right after its work was started, three times over, so that a late
    // worker has a chance to meet a picture set that is gone.
    for (int i = 0; i < 3; ++i) {
        CubeFaceImages faces;
        faces.decodeRestInBackground();
    }
    {
        CubeFaceImages faces;
        faces.decodeInBackground("_en", "normal");
    }
    CubeFaceImages faces;
    faces.decodeRestInBackground();
    QVERIFY(!faces.image("_en", "left").isNull());
}

QTEST_MAIN(TestCubeFaceImages)
#include "tst_CubeFaceImages.moc"
