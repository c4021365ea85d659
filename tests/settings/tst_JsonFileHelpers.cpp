#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

#include "settings/JsonFileHelpers.h"
#include "support/SettingsFixture.h"

class TestJsonFileHelpers : public QObject
{
    Q_OBJECT
private slots:
    void readCreatesMissingFile();
    void readRefusesWhatIsNoObject_data();
    void readRefusesWhatIsNoObject();
    void walk_data();
    void walk();
    void setAtPath_data();
    void setAtPath();
    void emptyObjectIsNotWritten();

private:
    QTemporaryDir dir;
};

namespace {

QJsonObject parse(const char* text)
{
    return QJsonDocument::fromJson(text).object();
}

} // namespace

void TestJsonFileHelpers::readCreatesMissingFile()
{
    const QString path = dir.filePath("new.json");
    QJsonObject out{{"kept", 1}};
    QVERIFY(!readJsonFileAt(path, out, false));
    QVERIFY(!QFile::exists(path));
    QVERIFY(readJsonFileAt(path, out, true));
    QVERIFY(out.isEmpty());
    QCOMPARE(QJsonDocument::fromJson(SettingsFixture::readFile(path)).object(), QJsonObject());
}

void TestJsonFileHelpers::readRefusesWhatIsNoObject_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("array") << QByteArray("[1, 2]");
    QTest::newRow("broken") << QByteArray("{\"a\": ");
    QTest::newRow("empty") << QByteArray();
}

void TestJsonFileHelpers::readRefusesWhatIsNoObject()
{
    QFETCH(QByteArray, content);
    const QString path = dir.filePath("bad.json");
    SettingsFixture::writeFile(path, content);
    QJsonObject out{{"kept", 1}};
    QVERIFY(!readJsonFileAt(path, out, true));
    QCOMPARE(out, QJsonObject({{"kept", 1}}));
    QCOMPARE(SettingsFixture::readFile(path), content);
}

void TestJsonFileHelpers::walk_data()
{
    QTest::addColumn<QByteArray>("root");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QByteArray>("reached");
    QTest::newRow("empty path is the root") << QByteArray("{\"a\":{}}") << "" << true << QByteArray("{\"a\":{}}");
    QTest::newRow("two levels, empty parts skipped")
        << QByteArray("{\"a\":{\"b\":{\"c\":1}}}") << "a..b" << true << QByteArray("{\"c\":1}");
    QTest::newRow("missing member keeps what was reached")
        << QByteArray("{\"other\":1}") << "ignorePlugin" << false << QByteArray("{\"other\":1}");
    QTest::newRow("member that is no object")
        << QByteArray("{\"ignorePlugin\":\"text\"}") << "ignorePlugin" << false
        << QByteArray("{\"ignorePlugin\":\"text\"}");
}

void TestJsonFileHelpers::walk()
{
    QFETCH(QByteArray, root);
    QFETCH(QString, path);
    QFETCH(bool, found);
    QFETCH(QByteArray, reached);
    QJsonObject out;
    QCOMPARE(jsonObjectAtPath(parse(root), path, out), found);
    QCOMPARE(out, parse(reached));
}

void TestJsonFileHelpers::setAtPath_data()
{
    QTest::addColumn<QByteArray>("root");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("done");
    QTest::addColumn<QByteArray>("after");
    QTest::newRow("one part inserts") << QByteArray("{}") << "a" << true << QByteArray("{\"a\":{\"v\":1}}");
    QTest::newRow("deep set") << QByteArray("{\"a\":{\"x\":2}}") << "a.b" << true
                              << QByteArray("{\"a\":{\"x\":2,\"b\":{\"v\":1}}}");
    QTest::newRow("missing first key changes nothing") << QByteArray("{\"z\":1}") << "a.b" << false
                                                       << QByteArray("{\"z\":1}");
    QTest::newRow("number becomes an object") << QByteArray("{\"a\":5}") << "a.b" << true
                                              << QByteArray("{\"a\":{\"b\":{\"v\":1}}}");
    QTest::newRow("missing middle key changes nothing") << QByteArray("{\"a\":{}}") << "a.b.c" << false
                                                        << QByteArray("{\"a\":{}}");
}

void TestJsonFileHelpers::setAtPath()
{
    QFETCH(QByteArray, root);
    QFETCH(QString, path);
    QFETCH(bool, done);
    QFETCH(QByteArray, after);
    QJsonObject object = parse(root);
    QCOMPARE(setJsonValueAtPath(object, path, QJsonObject{{"v", 1}}), done);
    QCOMPARE(object, parse(after));
}

void TestJsonFileHelpers::emptyObjectIsNotWritten()
{
    const QString path = dir.filePath("keep.json");
    SettingsFixture::writeFile(path, "{\"old\": true}");
    QVERIFY(!writeJsonFile(path, QJsonObject()));
    QCOMPARE(SettingsFixture::readFile(path), QByteArray("{\"old\": true}"));
    QVERIFY(writeJsonFile(path, QJsonObject{{"new", 1}}));
    QCOMPARE(QJsonDocument::fromJson(SettingsFixture::readFile(path)).object(), QJsonObject({{"new", 1}}));
    QVERIFY(!writeJsonFile(dir.filePath("no/folder.json"), QJsonObject{{"new", 1}}));
}

QTEST_GUILESS_MAIN(TestJsonFileHelpers)
#include "tst_JsonFileHelpers.moc"
