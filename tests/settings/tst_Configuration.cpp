/*
 * Checks how Configuration reads, inherits, merges, filters and writes settings files, which hold
 * one key:value entry per line and keep profile values under keys such as @@name@@key. Reading
 * tests write raw bytes to a numbered file in a temporary folder and load it; writing tests fill
 * the values by hand, save, and compare the bytes on disk or load them again. For inheritance a
 * parent is loaded first and passed in a candidate list, where the child's __inherit value is
 * matched against the key named in the call. The Configuration objects are local to each test, so
 * the tests share little more than the folder and the file counter.
 */
#include <QTemporaryDir>
#include <QTest>

#include "common/FileSizeLimit.h"
#include "settings/ConfigSet.h"
#include "settings/Configuration.h"
#include "support/SettingsFixture.h"

class TestConfiguration : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void readingRules_data();
    void readingRules();
    void readingKeepsLineOrderRules();
    void legacyKeysAreRenamed();
    void profileNamesComeFromOwnKeysOnly();
    void roundTrip_data();
    void roundTrip();
    void longLineStaysOneEntry();
    void damagedFilesKeepReadableEntries_data();
    void damagedFilesKeepReadableEntries();
    void writtenOrderAndForm();
    void factoryFilterLeavesOutFactoryValues();
    void onlyCurrentProfile();
    void includeKeysRestrictWriting();
    void inheritanceFillsMissingKeys();
    void inheritanceCanSkipProfileKeys();
    void mergeRules();
    void missingFileKeepsEntries();
    void failedSaveLeavesTargetUntouched();

private:
    QString write(const QByteArray& content);

    SettingsFixture fixture;
    QTemporaryDir dir;
    int fileCounter = 0;
};

void TestConfiguration::initTestCase()
{
    QVERIFY(dir.isValid());
}

// Returns the path of a new file on each call, so no test reads what another has written.
QString TestConfiguration::write(const QByteArray& content)
{
    const QString path = dir.filePath(QString("f%1.cfg").arg(fileCounter++));
    SettingsFixture::writeFile(path, content);
    return path;
}

void TestConfiguration::readingRules_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");

    QTest::newRow("blanks and tabs around key, colon and end") << QByteArray(" \tkey \t:\t value \t\r\n") << "key"
                                                               << "value";
    QTest::newRow("comment after a bare value") << QByteArray("key:value  # note") << "key"
                                                << "value";
    // An unquoted hash starts a comment, which leaves nothing of this value. The key still gets an
    // entry, with an empty string.
    QTest::newRow("colour with its hash is a comment") << QByteArray("colour:#ff0000") << "colour" << "";
    QTest::newRow("colour without hash") << QByteArray("colour:ff0000") << "colour"
                                         << "ff0000";
    // The quotes end the value and keep its inner blanks, but a raw hash is dropped even there: a,
    // blank, hash, blank, b becomes a, two blanks, b.
    QTest::newRow("double-quoted value loses only its hash")
        << QByteArray("k:\"a # b\"  trailing") << "k"
        << "a  b";
    QTest::newRow("bare percent is dropped") << QByteArray("k:50%") << "k"
                                             << "50";
    QTest::newRow("single-quoted key with blanks") << QByteArray("'my key':v") << "my key"
                                                   << "v";
    // With no closing quote the value takes the rest of the line, less the blanks at its end.
    QTest::newRow("unclosed quote runs to the end") << QByteArray("k:\"open  ") << "k"
                                                    << "open";
    // The colon makes this an entry and not a comment. The hash goes, while the blank behind it
    // stays as part of the key.
    QTest::newRow("hash line with a colon is an entry") << QByteArray("# note:x") << " note"
                                                        << "x";
    QTest::newRow("value keeps later colons") << QByteArray("url:http://a:80/") << "url"
                                              << "http://a:80/";
    // The backslash and the n stay two characters; only the outer quotes are removed.
    QTest::newRow("legacy G-code keeps its own escapes")
        << QByteArray("startGcode:\"G28\\nM106\"") << "startGcode"
        << "G28\\nM106";
}

void TestConfiguration::readingRules()
{
    QFETCH(QByteArray, line);
    QFETCH(QString, key);
    QFETCH(QString, value);
    Configuration conf;
    QVERIFY(conf.load(write(line)));
    QCOMPARE(conf.values.size(), 1);
    // firstKey() must not be called on an empty map, and the message is built even when the check
    // passes, so the size check has to stand before this line.
    QVERIFY2(conf.values.contains(key), qPrintable(conf.values.firstKey()));
    QCOMPARE(conf.values.value(key), value);
}

void TestConfiguration::readingKeepsLineOrderRules()
{
    Configuration conf;
    // Lines without a colon, the empty one included, add nothing. The map keeps the later "k",
    // while keyOrder gets one item for each entry line and so lists "k" twice.
    conf.load(write("no colon here\nk:first\nk:second\n\n"), nullptr, QString(), true, false);
    QCOMPARE(conf.values.size(), 1);
    QCOMPARE(conf.values.value("k"), QString("second"));
    QCOMPARE(conf.keyOrder, QStringList({"k", "k"}));
    QVERIFY(!conf.modified);
}

void TestConfiguration::legacyKeysAreRenamed()
{
    Configuration conf;
    // An old key name is replaced in the plain key and also behind a profile prefix, and the value
    // moves with it.
    conf.load(write("bottomLayCount:5\n@@P@@bottomLayExposureTime:30\n"));
    QCOMPARE(conf.values.value("bottomLayerCount"), QString("5"));
    QCOMPARE(conf.values.value("@@P@@bottomLayerExposureTime"), QString("30"));
    QVERIFY(!conf.values.contains("bottomLayCount"));
}

void TestConfiguration::profileNamesComeFromOwnKeysOnly()
{
    const QString parentPath = write("machineType:base\n@@Inherited@@layerHeight:0.1\n");
    Configuration parent;
    parent.load(parentPath);
    QList<Configuration*> candidates{&parent};
    Configuration child;
    // Two of these keys give no profile name: @@@@a has an empty one and @@x@@y@@z has too many
    // parts. "Inherited" is missing from the names as well, since it comes from the parent,
    // although its value is taken over.
    child.load(write("__inherit:BASE\n@@Zeta@@a:1\n@@Alpha@@a:2\n@@@@a:3\n@@x@@y@@z:4\n"), &candidates,
               "machineType");
    QCOMPARE(QStringList(child.profileNames.begin(), child.profileNames.end()), QStringList({"Alpha", "Zeta"}));
    QCOMPARE(child.values.value("@@Inherited@@layerHeight"), QString("0.1"));
}

void TestConfiguration::roundTrip_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::newRow("plain") << "k" << "value";
    QTest::newRow("hash") << "colour" << "#4eaeee";
    QTest::newRow("percent") << "ratio" << "50% of 100%";
    // A percent sign in a value has to be escaped itself when saved, or reading would take %41 for
    // an escape and change the text.
    QTest::newRow("percent that looks like an escape") << "k" << "%41%2";
    QTest::newRow("double quotes") << "k" << "\"quoted\" and \"more";
    QTest::newRow("leading single quote") << "k" << "'x";
    QTest::newRow("colon") << "k" << "C:/models/a:b.stl";
    // Unescaped, these line feeds would split the value, and "next:line" would come back as an
    // entry of its own.
    QTest::newRow("line feeds") << "startGcode" << "G28\nM106\r\nnext:line";
    // Here the outer quotes belong to the value and must return, although reading strips quotes
    // written raw in a file.
    QTest::newRow("G-code in its own escaping") << "startGcode" << "\"G28\\nM106\"";
    QTest::newRow("blanks at both ends") << "k" << "  padded\t ";
    QTest::newRow("empty") << "k" << "";
    QTest::newRow("unicode") << "k" << QString::fromUtf8("Größe µm 打印");
    QTest::newRow("key with colon, hash and blanks") << " odd:key #1 " << "v";
    QTest::newRow("profile key") << "@@Fast 50%@@layerHeight" << "0.05";
}

void TestConfiguration::roundTrip()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    Configuration out;
    out.values.insert(key, value);
    // A second entry shows whether the tested one spills over its line: a lost marker or an extra
    // key makes the maps differ.
    out.values.insert("after", "marker");
    const QString path = dir.filePath(QString("rt%1.cfg").arg(fileCounter++));
    QVERIFY(out.save(path));

    Configuration in;
    QVERIFY(in.load(path));
    QCOMPARE(in.values, out.values);
}

void TestConfiguration::longLineStaysOneEntry()
{
    // Far longer than a usual line. A reader that takes lines in pieces would cut the value, and
    // the rest, having no colon, would be lost.
    const QString longValue(200000, QChar('x'));
    Configuration out;
    out.values.insert("long", longValue);
    const QString path = dir.filePath("long.cfg");
    QVERIFY(out.save(path));
    Configuration in;
    in.load(path);
    QCOMPARE(in.values.size(), 1);
    QCOMPARE(in.values.value("long"), longValue);
}

void TestConfiguration::damagedFilesKeepReadableEntries_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("expected"); // key=value, ascending keys

    // The UTF-8 byte order mark. Left in place it would become part of the first key, and a lookup
    // of "__inherit" would fail.
    const QByteArray bom("\xEF\xBB\xBF");
    QTest::newRow("byte order mark before the first key")
        << bom + "__inherit:Default\nlayerHeight:0.05\n" << QStringList{"__inherit=Default", "layerHeight=0.05"};
    QTest::newRow("byte order mark and CRLF")
        << bom + "a:1\r\nb:2\r\n" << QStringList{"a=1", "b=2"};
    QTest::newRow("byte order mark alone") << bom << QStringList{};
    QTest::newRow("empty file") << QByteArray() << QStringList{};
    // A line cut before its colon is dropped, since its key may be incomplete; one cut after the
    // colon, as in the next row, keeps its key with an empty value.
    QTest::newRow("cut in the middle of the last line") << QByteArray("a:1\nb:2\nlayerHei")
                                                        << QStringList{"a=1", "b=2"};
    QTest::newRow("cut after the colon") << QByteArray("a:1\nb:") << QStringList{"a=1", "b="};
    QTest::newRow("lines without a colon between entries")
        << QByteArray("a:1\nnoise\n\n   \nb:2\n") << QStringList{"a=1", "b=2"};
    // The length is given because the content holds a zero byte, where the constructor would
    // otherwise stop. 13 bytes end right after "b:2", so this last line has no line feed.
    QTest::newRow("binary noise line") << QByteArray("a:1\n\x01\xff\xfe\x00\x80\nb:2\n", 13)
                                       << QStringList{"a=1", "b=2"};
    QTest::newRow("duplicate key, the later wins") << QByteArray("a:1\na:2\n") << QStringList{"a=2"};
}

void TestConfiguration::damagedFilesKeepReadableEntries()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, expected);
    Configuration conf;
    // Loading succeeds for each of these contents, even an empty file; only the entries differ.
    QVERIFY(conf.load(write(content)));
    QStringList entries;
    for (auto it = conf.values.constBegin(); it != conf.values.constEnd(); ++it)
        entries << it.key() + "=" + it.value();
    QCOMPARE(entries, expected);
}

void TestConfiguration::writtenOrderAndForm()
{
    Configuration conf;
    // Inserted out of order on purpose. Plain keys are written first, then those with &@, then
    // those with @@ anywhere in them, each group ascending; "x@@y" therefore comes last and not
    // beside "z".
    conf.values.insert("@@P@@b", "1");
    conf.values.insert("z", "2");
    conf.values.insert("&@S&@c", "3");
    conf.values.insert("a", "4");
    conf.values.insert("x@@y", "5");
    const QString path = dir.filePath("order.cfg");
    QVERIFY(conf.save(path));
    QCOMPARE(SettingsFixture::readFile(path), QByteArray("a:4\nz:2\n&@S&@c:3\n@@P@@b:1\nx@@y:5\n"));
}

void TestConfiguration::factoryFilterLeavesOutFactoryValues()
{
    // The shipped "Default" definition is the factory parent here.
    const Configuration* factory = ConfigSet::getInstance()->findMachineConfByType("Default");
    QVERIFY(factory);
    Configuration printer;
    // Lower case, while the type is "Default": the parent is found regardless of case. This key is
    // written in any event, as the file could not find its parent without it.
    printer.values.insert("__inherit", "default");
    printer.values.insert("resolutionX", factory->values.value("resolutionX"));
    // A profile value is compared with the factory's plain value here, so it is left out just like
    // the plain key above.
    printer.values.insert("@@Mine@@resolutionX", factory->values.value("resolutionX"));
    printer.values.insert("resolutionY", "1");
    // An empty value for a key the factory lacks counts as equal to it and is left out.
    printer.values.insert("notInFactory", "");
    const QString path = dir.filePath("filtered.cfg");
    QVERIFY(printer.save(path, false));
    QCOMPARE(SettingsFixture::readFile(path), QByteArray("__inherit:default\nresolutionY:1\n"));
}

void TestConfiguration::onlyCurrentProfile()
{
    Configuration conf;
    conf.values.insert("currProfile", "P");
    conf.values.insert("@@P@@a", "1");
    conf.values.insert("@@Q@@a", "2");
    conf.values.insert("&@S&@a", "3");
    const QString path = dir.filePath("current.cfg");
    // The last argument keeps profile keys of "P", named by currProfile, and drops those of "Q".
    // Keys with &@ are not profile keys and stay.
    QVERIFY(conf.save(path, true, nullptr, true));
    QCOMPARE(SettingsFixture::readFile(path), QByteArray("currProfile:P\n&@S&@a:3\n@@P@@a:1\n"));
}

void TestConfiguration::includeKeysRestrictWriting()
{
    Configuration conf;
    conf.values.insert("layerHeight", "0.05");
    conf.values.insert("@@P@@layerHeight", "0.03");
    conf.values.insert("machineWide", "1");
    // The set names plain keys, and a profile key is matched by the part behind its prefix.
    const QHash<QString, int> keys{{"layerHeight", 1}};
    const QString path = dir.filePath("include.cfg");
    QVERIFY(conf.save(path, true, &keys));
    QCOMPARE(SettingsFixture::readFile(path), QByteArray("layerHeight:0.05\n@@P@@layerHeight:0.03\n"));
}

void TestConfiguration::inheritanceFillsMissingKeys()
{
    Configuration parent;
    parent.load(write("machineType:Base\na:parent\nb:parent\n@@P@@c:parent\n"), nullptr, QString(), true);
    QList<Configuration*> candidates{&parent};
    Configuration child;
    // The __inherit line stands second, and "a" before it still wins over the parent: a child's
    // own entries have precedence wherever they are. "base" finds "Base" regardless of case.
    child.load(write("a:child\n__inherit:base\nd:child\n"), &candidates, "machineType", true);
    QCOMPARE(child.parent, &parent);
    QCOMPARE(child.values.value("a"), QString("child"));
    QCOMPARE(child.values.value("b"), QString("parent"));
    QCOMPARE(child.values.value("@@P@@c"), QString("parent"));
    // Filling in inherited keys is no edit, so the flag stays clear.
    QVERIFY(!child.modified);
    QVERIFY(child.keyOrder.contains("b"));

    Configuration orphan;
    // An unknown parent leaves the entries as read.
    orphan.load(write("__inherit:unknown\n"), &candidates, "machineType");
    QVERIFY(!orphan.parent);
    QCOMPARE(orphan.values.keys(), QStringList({"__inherit"}));
}

void TestConfiguration::inheritanceCanSkipProfileKeys()
{
    Configuration parent;
    parent.load(write("machineType:Base\na:parent\n@@P@@c:parent\n"));
    QList<Configuration*> candidates{&parent};
    Configuration child;
    // The last argument leaves the parent's profile keys out, while its plain keys still come
    // over.
    child.load(write("__inherit:Base\n"), &candidates, "machineType", false, true);
    QVERIFY(child.values.contains("a"));
    QVERIFY(!child.values.contains("@@P@@c"));
}

void TestConfiguration::mergeRules()
{
    Configuration parent;
    parent.values = {{"__name", "N"}, {"resinModel", "R"}, {"layerHeight", "0.1"}, {"@@P@@layerHeight", "0.2"},
                     {"other", "o"}, {"same", "s"}};
    Configuration conf;
    conf.values = {{"layerHeight", "old"}, {"same", "s"}};
    const QHash<QString, int> keys{{"layerHeight", 1}, {"__name", 1}, {"same", 1}};
    // Overwriting is on, so "old" becomes 0.1, and the listed key brings its profile form along.
    // "other" is not listed; "__name" is, yet it is never taken over, as it would rename the
    // receiver.
    conf.mergeFrom(&parent, true, &keys, true, false);
    QCOMPARE(conf.values.value("layerHeight"), QString("0.1"));
    QCOMPARE(conf.values.value("@@P@@layerHeight"), QString("0.2"));
    QVERIFY(!conf.values.contains("__name"));
    QVERIFY(!conf.values.contains("other"));
    QVERIFY(conf.modified);

    Configuration keep;
    keep.values = {{"layerHeight", "old"}};
    // Without overwriting, the receiver's value stays. No key set means no restriction by name, so
    // "other" comes over; the last argument holds profile keys back.
    keep.mergeFrom(&parent, false, nullptr, false, true);
    QCOMPARE(keep.values.value("layerHeight"), QString("old"));
    QVERIFY(!keep.values.contains("@@P@@layerHeight"));
    QCOMPARE(keep.values.value("other"), QString("o"));

    Configuration untouched;
    untouched.mergeFrom(nullptr, false, nullptr, true, false);
    QVERIFY(untouched.values.isEmpty());
    QVERIFY(!untouched.modified);
}

void TestConfiguration::missingFileKeepsEntries()
{
    Configuration conf;
    conf.values.insert("k", "v");
    conf.modified = true;
    // A failed load changes neither the entries nor the modified flag, but the path is taken over
    // all the same.
    QVERIFY(!conf.load(dir.filePath("missing.cfg")));
    QCOMPARE(conf.values.value("k"), QString("v"));
    QVERIFY(conf.modified);
    QCOMPARE(conf.filePath, dir.filePath("missing.cfg"));
}

void TestConfiguration::failedSaveLeavesTargetUntouched()
{
    Configuration conf;
    conf.values.insert("k", "v");
    // Saving does not create missing folders, and a folder in the file's place makes it fail too.
    QVERIFY(!conf.save(dir.filePath("no/such/folder/x.cfg")));
    QDir().mkpath(dir.filePath("aFolder.cfg"));
    QVERIFY(!conf.save(dir.filePath("aFolder.cfg")));

    // A write that fails halfway (the disk full, say) must leave the old
    // content; the file size limit stops root as well.
    const QString target = dir.filePath("x.cfg");
    SettingsFixture::writeFile(target, "old:1\n");
    // 8192 characters go well past the 1024 bytes allowed below, so the write breaks off partway.
    conf.values.insert("long", QString(8192, QLatin1Char('a')));
    {
        FileSizeLimit limit(1024);
        QVERIFY(!conf.save(target));
    }
    QCOMPARE(SettingsFixture::readFile(target), QByteArray("old:1\n"));
    // The pattern would also catch a partly written file left beside the target under a longer
    // name.
    QCOMPARE(QDir(dir.path()).entryList({"x.cfg*"}, QDir::Files | QDir::Hidden), QStringList{"x.cfg"});
}

QTEST_GUILESS_MAIN(TestConfiguration)
#include "tst_Configuration.moc"
