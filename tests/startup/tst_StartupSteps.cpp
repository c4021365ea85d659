#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include "io/MyFileDialog.h"
#include "settings/ConfigSet.h"
#include "startup/CommandLineFiles.h"
#include "startup/GraphicsQuality.h"
#include "startup/SplashScreen.h"

#include <vector>

#include <fcntl.h>
#include <unistd.h>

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
    void commandLineFilesKeepTheirOrderAndFolder();
    void commandLineTellsOfNamesThatOpenNothing_data();
    void commandLineTellsOfNamesThatOpenNothing();
    void commandLineTellsOfUnreachableNames();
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

// Files named relative to the folder the program starts in are opened, and
// remembered, by their absolute paths, in the order they were named: the
// same command line gives the same plate every time.
void TestStartupSteps::commandLineFilesKeepTheirOrderAndFolder()
{
    const QString home = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));
    QVERIFY(QDir().mkpath(QStringLiteral("order/sub dir")));
    const QStringList made{"b.stl", "A.STL", "sub dir/c.obj", "z model.stl", QStringLiteral("\u00e9t\u00e9.stl"), "d.obj"};
    std::vector<QByteArray> named;
    for (const QString& name : made) {
        QFile file(QStringLiteral("order/") + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        named.push_back(QFile::encodeName(QStringLiteral("order/") + name));
    }
    // The last one named another way, through the sub folder.
    named.back() = "order/sub dir/../d.obj";
    Argv argv(named);
    MyFileDialog* dialogs = MyFileDialog::getInstance();
    CommandLineFiles(argv.count(), argv.values()).handTo(dialogs);
    QVERIFY(QDir::setCurrent(home));

    QStringList opened;
    for (const QString& text : qAsConst(dialogs->argumentFiles))
        if (QFileInfo(text).isFile())
            opened << text;
    QStringList expected;
    for (const QString& name : made)
        expected << dir.filePath(QStringLiteral("order/") + name);
    QCOMPARE(opened, expected);
    QCOMPARE(ConfigSet::getInstance()->getGlobalConfParaS(QStringLiteral("lastFileName")), expected.last());
    QVERIFY(dialogs->unopenedArguments.isEmpty());
}

void TestStartupSteps::commandLineTellsOfNamesThatOpenNothing_data()
{
    QTest::addColumn<QByteArray>("argument");
    QTest::addColumn<bool>("created");
    // Where it is told of: as the path it names, or nothing when it opens.
    QTest::addColumn<QByteArray>("told");
    QTest::addColumn<bool>("there");
    QTest::newRow("blanks, there") << QByteArray("with blanks.stl") << true << QByteArray() << false;
    QTest::newRow("blanks, not there") << QByteArray("no such part.stl") << false << QByteArray("no such part.stl")
                                       << false;
    QTest::newRow("relative, there") << QByteArray("sub dir/../sub dir/part.obj") << true << QByteArray() << false;
    QTest::newRow("relative, not there") << QByteArray("sub dir/gone.obj") << false << QByteArray("sub dir/gone.obj")
                                         << false;
    QTest::newRow("no model suffix, not there") << QByteArray("gone.3mf") << false << QByteArray("gone.3mf")
                                                << false;
    QTest::newRow("a folder") << QByteArray("sub dir") << false << QByteArray("sub dir") << true;
    // Latin-1 bytes, no UTF-8: told of once, not once for each reading.
    QTest::newRow("latin-1 bytes, not there") << QByteArray("cr\xe8me.stl") << false
                                              << QByteArray("cr\xe8me.stl") << false;
}

// An argument that names no file the program can open is handed on to be
// told of, by its absolute path, once for all its readings.
void TestStartupSteps::commandLineTellsOfNamesThatOpenNothing()
{
    QFETCH(QByteArray, argument);
    QFETCH(bool, created);
    QFETCH(QByteArray, told);
    QFETCH(bool, there);
    const QString home = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));
    QVERIFY(QDir().mkpath(QStringLiteral("sub dir")));
    if (created) {
        QFile file(QString::fromUtf8(argument));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    MyFileDialog* dialogs = MyFileDialog::getInstance();
    Argv argv({argument, QFile::encodeName(dir.filePath("with blanks.stl"))});
    CommandLineFiles(argv.count(), argv.values()).handTo(dialogs);
    QVERIFY(QDir::setCurrent(home));
    if (told.isEmpty()) {
        QVERIFY(dialogs->unopenedArguments.isEmpty());
        return;
    }
    QCOMPARE(dialogs->unopenedArguments.size(), 1);
    QCOMPARE(dialogs->unopenedArguments.first().path, QDir::cleanPath(dir.filePath(QFile::decodeName(told))));
    QCOMPARE(dialogs->unopenedArguments.first().there, there);
}

// A name in bytes no reading of the command line reaches is there all the
// same: it is told of as a file that cannot be read, not as a missing one.
void TestStartupSteps::commandLineTellsOfUnreachableNames()
{
    const QByteArray name = QFile::encodeName(dir.path()) + "/cr\xe8me br\xfbl\xe9e.stl";
    const int made = ::open(name.constData(), O_CREAT | O_WRONLY, 0644);
    QVERIFY(made >= 0);
    ::close(made);
    MyFileDialog* dialogs = MyFileDialog::getInstance();
    Argv argv({name});
    const CommandLineFiles files(argv.count(), argv.values());
    files.handTo(dialogs);
    bool reached = false;
    for (const QString& text : files.texts())
        reached = reached || QFileInfo(text).isFile();
    if (reached)
        QSKIP("a reading of the command line reaches the name in this locale");
    QCOMPARE(dialogs->unopenedArguments.size(), 1);
    QVERIFY(dialogs->unopenedArguments.first().there);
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
