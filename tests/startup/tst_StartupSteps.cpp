#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "io/MyFileDialog.h"
#include "settings/ConfigSet.h"
#include "startup/CommandLineFiles.h"
#include "startup/GraphicsQuality.h"
#include "startup/SplashScreen.h"

#include <vector>

// The start-up steps that can be checked apart from the window: the command
// line, the multisampling setting and the splash picture.
class TestStartupSteps : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void commandLineKeepsEachArgumentOnce_data();
    void commandLineKeepsEachArgumentOnce();
    void commandLineNamesTheLastExistingFile();
    void graphicsQualityFallsBackToTheFactoryValue_data();
    void graphicsQualityFallsBackToTheFactoryValue();
    void splashIsFramedByItsShadow();

private:
    QTemporaryDir dir;
};

namespace {
// argv for the given texts, the program path first.
struct Argv
{
    explicit Argv(const std::vector<QByteArray>& texts) : storage(texts)
    {
        storage.insert(storage.begin(), QByteArray("VOLMIRAX"));
        for (QByteArray& text : storage)
            pointers.push_back(text.data());
        pointers.push_back(nullptr);
    }
    int count() const { return int(storage.size()); }
    char** values() { return pointers.data(); }

    std::vector<QByteArray> storage;
    std::vector<char*> pointers;
};
} // namespace

void TestStartupSteps::initTestCase()
{
    QVERIFY(dir.isValid());
}

void TestStartupSteps::commandLineKeepsEachArgumentOnce_data()
{
    QTest::addColumn<QByteArray>("argument");
    QTest::addColumn<int>("texts");
    QTest::newRow("plain name") << QByteArray("/tmp/part.stl") << 1;
    // UTF-8 bytes read as local text, as UTF-8 and as GBK give more than one reading.
    QTest::newRow("non-ASCII name") << QByteArray("/tmp/t\xc3\xa9st.stl") << 2;
    QTest::newRow("empty argument") << QByteArray() << 0;
}

void TestStartupSteps::commandLineKeepsEachArgumentOnce()
{
    QFETCH(QByteArray, argument);
    QFETCH(int, texts);
    Argv argv({argument});
    const CommandLineFiles files(argv.count(), argv.values());
    QCOMPARE(files.texts().size(), texts);
    if (texts > 0)
        QVERIFY(files.texts().contains(QString::fromUtf8(argument)));
}

void TestStartupSteps::commandLineNamesTheLastExistingFile()
{
    ConfigSet* settings = ConfigSet::getInstance();
    settings->setGlobalConfParaS(QStringLiteral("lastFileName"), QStringLiteral("untouched"));
    MyFileDialog* dialogs = MyFileDialog::getInstance();
    dialogs->argumentFileGiven = false;

    Argv none({});
    CommandLineFiles(none.count(), none.values()).handTo(dialogs);
    QVERIFY(dialogs->argumentFiles.isEmpty());
    QVERIFY(!dialogs->argumentFileGiven);
    QCOMPARE(settings->getGlobalConfParaS(QStringLiteral("lastFileName")), QString("untouched"));

    const QString existing = dir.filePath("part.stl");
    QFile file(existing);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    Argv some({QFile::encodeName(dir.filePath("missing.stl")), QFile::encodeName(existing)});
    CommandLineFiles(some.count(), some.values()).handTo(dialogs);
    QCOMPARE(dialogs->argumentFiles.size(), 2);
    QVERIFY(dialogs->argumentFileGiven);
    QCOMPARE(settings->getGlobalConfParaS(QStringLiteral("lastFileName")), existing);
}

void TestStartupSteps::graphicsQualityFallsBackToTheFactoryValue_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("samples");
    const int factory = ConfigSet::getInstance()->getDefaultGlobalConfParaS("graphicsQuality").toInt();
    QTest::newRow("in range") << "2" << 2;
    QTest::newRow("four") << "4" << 4;
    QTest::newRow("zero") << "0" << factory;
    QTest::newRow("seven") << "7" << factory;
    QTest::newRow("not a number") << "many" << factory;
}

void TestStartupSteps::graphicsQualityFallsBackToTheFactoryValue()
{
    QFETCH(QString, stored);
    QFETCH(int, samples);
    ConfigSet* settings = ConfigSet::getInstance();
    settings->setGlobalConfParaS(QStringLiteral("graphicsQuality"), stored);
    QCOMPARE(GraphicsQuality::sampleCount(settings), samples);
    // The factory value replaces what was out of range; a good value stays.
    QCOMPARE(settings->getGlobalConfParaS(QStringLiteral("graphicsQuality")).toInt(), samples);
}

void TestStartupSteps::splashIsFramedByItsShadow()
{
    // 1.5 x (855, 513) gives a 1282 x 769 picture; the border adds
    // max(int(1.01 x 769) - 769, int(1.01 x 1282) - 1282) = 12 pixels.
    QImage picture(1282, 769, QImage::Format_ARGB32);
    picture.fill(QColor(10, 200, 30));
    const QImage framed = SplashScreen::withShadowBorder(picture);
    QCOMPARE(framed.size(), QSize(1294, 781));
    QCOMPARE(framed.pixelColor(6 + 500, 6 + 300), QColor(10, 200, 30));
    // The shade fades outwards: darker next to the picture than at the edge.
    const int nearEdge = qAlpha(framed.pixel(5, 390));
    const int outside = qAlpha(framed.pixel(0, 390));
    QVERIFY(nearEdge > outside);
    QVERIFY(nearEdge <= 0x50);
    QCOMPARE(SplashScreen::render(QStringLiteral(":/images/vexilFreeSplash.svg"), 1.5).size(), QSize(1294, 781));
}

QTEST_MAIN(TestStartupSteps)
#include "tst_StartupSteps.moc"
