/*
 * Exercises the manifest lookups, the version check, packing and unpacking of plug-in folders, and
 * the replacing of a finished file, all against real files in a temporary directory. QtTest runs a
 * test function once for each row that the function of the same name ending in _data has added,
 * and QFETCH reads the columns of the current row. The packing tests share one directory and keep
 * apart by file name. The refusal tests check both the message and that the target folder stayed
 * empty, so a package that was partly unpacked before its refusal also fails them.
 */
#include <QDir>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

#include <quazip.h>
#include <quazipfile.h>
#include <quazipnewinfo.h>

#include "common/SaveTargetCases.h"
#include "plugin/PluginManifest.h"
#include "support/PluginFolders.h"

// The package and manifest format: dotted keys, version requirements, and
// packing and unpacking a plug-in folder.
class TestPluginManifest : public QObject
{
    Q_OBJECT
private slots:
    void dottedKeysFindTheirValue_data();
    void dottedKeysFindTheirValue();
    void absentKeysLeaveTheField();
    void requiredVersions_data();
    void requiredVersions();
    void packedFolderUnpacksTheSame();
    void entryLeavingTheFolderRefusesThePackage_data();
    void entryLeavingTheFolderRefusesThePackage();
    void hostilePackageRefused_data();
    void hostilePackageRefused();
    void packageNameLosesOnlyItsSuffix();
    void finishedFileReplacesTargetAsUsersPointIt_data();
    void finishedFileReplacesTargetAsUsersPointIt();

private:
    // Text that does not parse gives an empty object and no error, so a typing mistake in a test
    // manifest shows up as absent keys.
    static QJsonObject json(const char* text) { return QJsonDocument::fromJson(text).object(); }
    // Shared by the tests and their rows until the test object goes, so a new test needs file
    // names of its own.
    QTemporaryDir dir;
};

void TestPluginManifest::dottedKeysFindTheirValue_data()
{
    // The last three columns are what manifestText(), manifestTextList() and manifestInt() have to
    // return for the same key.
    QTest::addColumn<QString>("manifest");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("list");
    QTest::addColumn<int>("number");
    QTest::newRow("nested") << R"({"info":{"name":"acme"}})" << "info.name" << "acme" << QStringList{"acme"} << 0;
    // There is no "info" object here, so the last part of the key, "name", is looked up at the top
    // level.
    QTest::newRow("top level when no object") << R"({"name":"top"})" << "info.name" << "top" << QStringList{"top"}
                                              << 0;
    // The step through "machine" meets an array: its first object lacks "machineCfg", so the
    // search has to go on to the second.
    QTest::newRow("object in an array") << R"({"machine":[{"x":1},{"machineCfg":["M1:a.cfg","M2:b.cfg"]}]})"
                                        << "machine.machineCfg" << "" << QStringList{"M1:a.cfg", "M2:b.cfg"} << 0;
    // 2.6 has to come back as 3, so the number is rounded and not cut off. As it is no string, the
    // list stays empty.
    QTest::newRow("number") << R"({"pluginVersion":2.6})" << "pluginVersion" << "2.6" << QStringList() << 3;
    QTest::newRow("number as text") << R"({"pluginVersion":"4"})" << "pluginVersion" << "4" << QStringList{"4"}
                                    << 4;
    QTest::newRow("bool") << R"({"a":true})" << "a" << "true" << QStringList() << 0;
}

void TestPluginManifest::dottedKeysFindTheirValue()
{
    QFETCH(QString, manifest);
    QFETCH(QString, key);
    QFETCH(QString, text);
    QFETCH(QStringList, list);
    QFETCH(int, number);
    const QJsonObject m = QJsonDocument::fromJson(manifest.toUtf8()).object();
    // A start value that no row expects: the second comparison then proves that the result was
    // also written to the field, not just returned.
    QString field = "old";
    QCOMPARE(manifestText(m, key, field), text);
    QCOMPARE(field, text);
    QStringList l{"old"};
    QCOMPARE(manifestTextList(m, key, l), list);
    // Only the return value is compared, and -7 would show a lookup that handed back the old
    // value.
    int n = -7;
    QCOMPARE(manifestInt(m, key, n), number);
}

void TestPluginManifest::absentKeysLeaveTheField()
{
    const QJsonObject m = json(R"({"info":{"name":"acme"}})");
    QString field = "kept";
    // The return value and the field differ on a miss: the call returns an empty text while the
    // caller's default stays in the field.
    QCOMPARE(manifestText(m, "info.detail", field), QString());
    QCOMPARE(field, QString("kept"));
    int n = 5;
    QCOMPARE(manifestInt(m, "pluginVersion", n), 0);
    QCOMPARE(n, 5);
}

void TestPluginManifest::requiredVersions_data()
{
    QTest::addColumn<QString>("require");
    QTest::addColumn<bool>("ok");
    // The rows assume a program version of 1.9.5. "equal" passes and "newer" fails only around
    // that number, so raising the version means adapting them.
    QTest::newRow("equal") << "v1.9.5" << true;
    QTest::newRow("newer") << "v1.9.6" << false;
    QTest::newRow("short") << "V1.9" << true;
    // Parts compare as numbers: 10 is more than 9, although "1.10" sorts before "1.9" as text.
    QTest::newRow("numeric per part") << "v1.10.0" << false;
    QTest::newRow("carry") << "v1.9.5000" << false;
    QTest::newRow("fourth part ignored") << "v1.9.5.7" << true;
    // Only the "basic" entry counts. 1.9.0 is met by 1.9.5, and the 3.0.0 asked for by "pro" does
    // not matter.
    QTest::newRow("editions") << "basic:v1.9.0;pro:v3.0.0" << true;
    QTest::newRow("no basic") << "pro:v1.0.0" << false;
    QTest::newRow("key case") << "BASIC:v1.0.0" << true;
    // The second "basic" replaces the first, so 9.0.0 is what has to be met.
    QTest::newRow("later wins") << "basic:v1.0.0;basic:v9.0.0" << false;
    // The blank belongs to the key, which therefore is not "basic", and the row ends like "no
    // basic".
    QTest::newRow("untrimmed key") << "basic :v1.0.0" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("bare number") << "1.9.5" << false;
}

void TestPluginManifest::requiredVersions()
{
    QFETCH(QString, require);
    QFETCH(bool, ok);
    QCOMPARE(requireVersionSatisfied(require), ok);
}

void TestPluginManifest::packedFolderUnpacksTheSame()
{
    const QString folder = dir.filePath("acme");
    QVERIFY(PluginFolders::writeFile(folder + "/plugin.json", "{}"));
    QVERIFY(PluginFolders::writeFile(folder + "/bin/conv", "program"));
    // This is the path packPluginFolder() writes to, so packing has to replace an existing
    // package.
    QVERIFY(PluginFolders::writeFile(folder + ".VXplugin", "an older package"));
    QVERIFY(packPluginFolder(folder));
    QVERIFY(!packPluginFolder(dir.filePath("missing")));

    const QString target = dir.filePath("unpacked");
    QVERIFY(QDir().mkpath(target));
    QString error;
    QVERIFY2(unpackPluginPackage(folder + ".VXplugin", target, &error), qPrintable(error));
    QFile program(target + "/bin/conv");
    QVERIFY(program.open(QIODevice::ReadOnly));
    QCOMPARE(program.readAll(), QByteArray("program"));
    QCOMPARE(locateManifest(target), target + "/plugin.json");
    // "bin" holds only "conv" so far. The plugin.json one level up must not be found from here.
    QCOMPARE(locateManifest(target + "/bin"), QString());
    // Without a "plugin.json" the first by name, whatever the listing order.
    for (const char* name : {"zz.json", "b.json", "a.json", "m.json"})
        QVERIFY(PluginFolders::writeFile(target + "/bin/" + name, "{}"));
    QCOMPARE(locateManifest(target + "/bin"), target + "/bin/a.json");
}

void TestPluginManifest::entryLeavingTheFolderRefusesThePackage_data()
{
    QTest::addColumn<QString>("entry");
    // Seen from evil-target/inner, this entry would land at evil-target/outside.txt. The next row
    // reaches the same place, since "bin/.." cancels out.
    QTest::newRow("parent") << "../outside.txt";
    QTest::newRow("deeper parent") << "bin/../../outside.txt";
    QTest::newRow("absolute") << "/tmp/outside.txt";
}

void TestPluginManifest::entryLeavingTheFolderRefusesThePackage()
{
    QFETCH(QString, entry);
    const QString package = dir.filePath("evil.VXplugin");
    {
        QuaZip zip(package);
        QVERIFY(zip.open(QuaZip::mdCreate));
        // The harmless entry comes first, so the test also shows that nothing unpacked before the
        // bad entry stays in the target.
        for (const QString& name : {QString("plugin.json"), entry}) {
            QuaZipFile f(&zip);
            QVERIFY(f.open(QIODevice::WriteOnly, QuaZipNewInfo(name)));
            f.write("x");
            // A zip being written takes one open entry at a time, so this one is closed before the
            // next is opened.
            f.close();
        }
        // Closing writes the central directory. Without it the package would be unreadable and
        // refused for another reason than the entry's name.
        zip.close();
    }
    // One folder deeper than needed, so that an entry going up one level lands inside the
    // temporary directory, where the checks below can look for it.
    const QString target = dir.filePath("evil-target/inner");
    QVERIFY(QDir().mkpath(target));
    QString error;
    QVERIFY(!unpackPluginPackage(package, target, &error));
    QVERIFY(error.contains("leaves"));
    QVERIFY(QDir(target).isEmpty());
    QVERIFY(!QFileInfo::exists(dir.filePath("evil-target/outside.txt")));
    QVERIFY(!QFileInfo::exists(dir.filePath("outside.txt")));
}

void TestPluginManifest::hostilePackageRefused_data()
{
    QTest::addColumn<QString>("trick");
    QTest::addColumn<QString>("refusal");
    // The refusal text names the limit that has to stop the package, so a refusal for some other
    // reason does not pass.
    QTest::newRow("bomb of many parts") << "bomb" << "the package unpacks to more than 256 MB";
    QTest::newRow("one huge entry") << "huge entry" << "unpacks to more than 128 MB";
    QTest::newRow("too many entries") << "many entries" << "the package holds more than 2000 files";
    QTest::newRow("symbolic link") << "symlink" << "is a symbolic link";
}

void TestPluginManifest::hostilePackageRefused()
{
    QFETCH(QString, trick);
    QFETCH(QString, refusal);
    const QString package = dir.filePath("hostile.VXplugin");
    QVERIFY(PluginFolders::writePackage(package, PluginFolders::hostileEntries(trick)));
    // The package itself stays below 2 MB, so its size on disk gives no hint of what it unpacks
    // to.
    QVERIFY(QFileInfo(package).size() < 2 * 1024 * 1024);
    const QString target = dir.filePath("hostile-target");
    QVERIFY(QDir().mkpath(target));
    QString error;
    QVERIFY(!unpackPluginPackage(package, target, &error));
    QVERIFY2(error.contains(refusal), qPrintable(error));
    QVERIFY(QDir(target).isEmpty());
    QFile::remove(package);
}

void TestPluginManifest::packageNameLosesOnlyItsSuffix()
{
    QCOMPARE(packageFolderName("/in/acme.vxPLUGIN"), QString("acme"));
    // Only the suffix at the end is cut; the same text in the middle belongs to the name.
    QCOMPARE(packageFolderName("/in/a.VXplugin.b.VXplugin"), QString("a.VXplugin.b"));
    QCOMPARE(producerIdentifier(""), QString("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"));
}

void TestPluginManifest::finishedFileReplacesTargetAsUsersPointIt_data()
{
    SaveTargetCases::addRows();
}

// The converted file is finished beside the name the user gave; a caller
// whose replacement fails removes it.
void TestPluginManifest::finishedFileReplacesTargetAsUsersPointIt()
{
    // The function passed in stands for one save: it returns true only once the finished file has
    // taken the place of the path.
    SaveTargetCases::check(
        [](const QString& path) {
            const QString finished = scratchPathBeside(path);
            QFile file(finished);
            // 9 is the length of "converted", so a short write counts as a failure too.
            if (finished.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write("converted") != 9)
                return false;
            // QFile buffers its writes. The file is closed first so that the replacement moves
            // complete contents.
            file.close();
            if (replaceWithSynced(finished, path))
                return true;
            QFile::remove(finished);
            return false;
        },
        "converted");
}

// The class with Q_OBJECT is declared in a .cpp file, so its moc output has to be included after
// it.
QTEST_MAIN(TestPluginManifest)
#include "tst_PluginManifest.moc"
