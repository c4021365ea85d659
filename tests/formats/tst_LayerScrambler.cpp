#include <QTest>

#include "formats/LayerScrambler.h"

using LayerScrambler::scrambleLayerData;

class TestLayerScrambler : public QObject
{
    Q_OBJECT
private slots:
    void keyZeroLeavesData();
    void twiceRestores_data();
    void twiceRestores();
    void layerIndexEntersStream();
    void partialLastWordUsesLowByte();
    void variantsDiffer();
};

namespace {
const ZelDlpSecrets::ScramblerWords& words()
{
    static const ZelDlpSecrets s = ZelDlpSecrets::defaults();
    return s.scrambler;
}

QByteArray sample(int size)
{
    QByteArray b(size + 4, '\0');
    for (int i = 0; i < size; ++i)
        b[i] = char(i * 37 + 11);
    return b;
}

uint8_t* raw(QByteArray& b) { return reinterpret_cast<uint8_t*>(b.data()); }
} // namespace

void TestLayerScrambler::keyZeroLeavesData()
{
    QByteArray b = sample(64);
    const QByteArray before = b;
    scrambleLayerData(raw(b), 64, 0, 3, 0x7, words());
    QCOMPARE(b, before);
}

void TestLayerScrambler::twiceRestores_data()
{
    QTest::addColumn<uint32_t>("flags");
    QTest::newRow("vxr") << 0x7u;
    QTest::newRow("phz") << 0x14u;
    QTest::newRow("fdg") << 0x44u;
}

void TestLayerScrambler::twiceRestores()
{
    QFETCH(uint32_t, flags);
    QByteArray b = sample(101);
    const QByteArray before = b;
    scrambleLayerData(raw(b), 101, 0x1234567u, 9, flags, words());
    QVERIFY(b.left(101) != before.left(101));
    scrambleLayerData(raw(b), 101, 0x1234567u, 9, flags, words());
    QCOMPARE(b, before);
}

void TestLayerScrambler::layerIndexEntersStream()
{
    QByteArray a = sample(32), b = sample(32);
    scrambleLayerData(raw(a), 32, 99, 3, 0x7, words());
    scrambleLayerData(raw(b), 32, 99, 4, 0x7, words());
    QVERIFY(a != b);
}

void TestLayerScrambler::partialLastWordUsesLowByte()
{
    // 5 bytes are two words; the fifth byte is XORed with the low byte of the
    // second key-stream word: the stream is (A + j) x B, found from zero data.
    QByteArray zeros(8, '\0');
    scrambleLayerData(raw(zeros), 8, 77, 2, 0x7, words());
    QByteArray b = sample(5);
    const QByteArray before = b;
    scrambleLayerData(raw(b), 5, 77, 2, 0x7, words());
    QCOMPARE(uint8_t(b[4]), uint8_t(before[4] ^ zeros[4]));
    // the key stream grows by B per word
    auto word = [&](int j) {
        const auto* p = reinterpret_cast<const uint8_t*>(zeros.constData()) + 4 * j;
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    };
    QByteArray z3(12, '\0');
    scrambleLayerData(raw(z3), 12, 77, 2, 0x7, words());
    const auto* q = reinterpret_cast<const uint8_t*>(z3.constData()) + 8;
    const uint32_t third = uint32_t(q[0]) | uint32_t(q[1]) << 8 | uint32_t(q[2]) << 16 | uint32_t(q[3]) << 24;
    QCOMPARE(third - word(1), word(1) - word(0));
}

void TestLayerScrambler::variantsDiffer()
{
    QByteArray v = sample(16), p = sample(16), f = sample(16);
    scrambleLayerData(raw(v), 16, 5, 1, 0x7, words());
    scrambleLayerData(raw(p), 16, 5, 1, 0x14, words());
    scrambleLayerData(raw(f), 16, 5, 1, 0x44, words());
    QVERIFY(v != p && p != f && v != f);
}

QTEST_APPLESS_MAIN(TestLayerScrambler)
#include "tst_LayerScrambler.moc"
