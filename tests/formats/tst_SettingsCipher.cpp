#include <QTest>

#include "formats/SettingsCipher.h"
#include "formats/ZelDlpSecrets.h"

class TestSettingsCipher : public QObject
{
    Q_OBJECT
private slots:
    void knownVector();
    void paddedSizes_data();
    void paddedSizes();
    void everyOperationStartsFromTheIv();
    void refusesPartialBlocks();
    void secretsFallBackToDefaults();
};

void TestSettingsCipher::knownVector()
{
    // FIPS-197 / SP 800-38A F.2.5: AES-256-CBC, first block.
    const QByteArray key = QByteArray::fromHex(
        "603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
    const QByteArray iv = QByteArray::fromHex("000102030405060708090a0b0c0d0e0f");
    QByteArray block = QByteArray::fromHex("6bc1bee22e409f96e93d7e117393172a");
    SettingsCipher cipher(key, iv);
    QVERIFY(cipher.encipher(block.data(), 16));
    QCOMPARE(block.toHex(), QByteArray("f58c4c04d6e5f1ba779eabfb5f7bfbd6"));
    QVERIFY(cipher.decipher(block.data(), 16));
    QCOMPARE(block.toHex(), QByteArray("6bc1bee22e409f96e93d7e117393172a"));
}

void TestSettingsCipher::paddedSizes_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("expected");
    QTest::newRow("settings") << 288 << 288;
    QTest::newRow("signature") << 32 << 32;
    QTest::newRow("one byte") << 1 << 16;
    QTest::newRow("17") << 17 << 32;
}

void TestSettingsCipher::paddedSizes()
{
    QFETCH(int, length);
    QFETCH(int, expected);
    const ZelDlpSecrets s = ZelDlpSecrets::defaults();
    SettingsCipher cipher(s.cipherKey, s.cipherIv);
    const QByteArray source(length, 'x');
    QByteArray out = cipher.encryptBuffer(source.constData(), length);
    QCOMPARE(out.size(), expected);
    QVERIFY(cipher.decipher(out.data(), out.size()));
    QCOMPARE(out.left(length), source);
    QCOMPARE(out.mid(length), QByteArray(expected - length, '\0'));
}

void TestSettingsCipher::everyOperationStartsFromTheIv()
{
    const ZelDlpSecrets s = ZelDlpSecrets::defaults();
    SettingsCipher cipher(s.cipherKey, s.cipherIv);
    const QByteArray a = cipher.encryptBuffer("abc", 3);
    const QByteArray b = cipher.encryptBuffer("abc", 3);
    QCOMPARE(a, b);
}

void TestSettingsCipher::refusesPartialBlocks()
{
    const ZelDlpSecrets s = ZelDlpSecrets::defaults();
    SettingsCipher cipher(s.cipherKey, s.cipherIv);
    QByteArray data(20, 'y');
    QVERIFY(!cipher.encipher(data.data(), 20));
    QCOMPARE(data, QByteArray(20, 'y'));
}

void TestSettingsCipher::secretsFallBackToDefaults()
{
    const ZelDlpSecrets d = ZelDlpSecrets::defaults();
    QCOMPARE(d.cipherKey.size(), 32);
    QCOMPARE(d.cipherIv.size(), 16);
    QCOMPARE(d.notice.size(), 320);
    const ZelDlpSecrets bad = ZelDlpSecrets::fromTexts("12zz", "00", "1,2", "short");
    QCOMPARE(bad.cipherKey, d.cipherKey);
    QCOMPARE(bad.cipherIv, d.cipherIv);
    QCOMPARE(bad.scrambler.vxrKeyMul, d.scrambler.vxrKeyMul);
    QCOMPARE(bad.notice, d.notice);
    const QString key(64, QLatin1Char('a'));
    const ZelDlpSecrets chosen = ZelDlpSecrets::fromTexts(key, QString(32, QLatin1Char('b')),
                                                          "1,2,3,4,5,6,7,8,9,a,b,c",
                                                          QString(320, QLatin1Char('n')));
    QCOMPARE(chosen.cipherKey, QByteArray(32, char(0xAA)));
    QCOMPARE(chosen.scrambler.fdgKeyMask, 0xCu);
    QCOMPARE(chosen.notice, QByteArray(320, 'n'));
    // a divisor of 0 would break the phz variant
    QCOMPARE(ZelDlpSecrets::fromTexts(key, key, "1,2,3,4,5,6,0,8,9,a,b,c", "").scrambler.phzKeyDivisor,
             d.scrambler.phzKeyDivisor);
}

QTEST_APPLESS_MAIN(TestSettingsCipher)
#include "tst_SettingsCipher.moc"
